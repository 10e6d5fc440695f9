#pragma once
// The spine of a High-Low run: game state and turn, judging each guess, level ends, the end of
// the run. What the other parts follow of it is in highlow/run_events.h.
#include "highlow/cards.h"
#include "highlow/run_events.h"
#include "platform/event.h"
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/ui.h"

class Dealer;
class UIManager;
class HandUI;
class LivesManager;
class Feedback;
class GamePrefs;
class GameServicesManager;
struct PlayerInput;

class GameManagerNew : public engine::ComponentOf<GameManagerNew>, public HighLowRun {
public:
    static inline GameManagerNew* instance = nullptr;

    bool devCheats = false;
    Result _playerInput = Result::None;
    bool _deckRanOut = false;

    engine::Text* counttxt = nullptr;
    engine::Text* recivetxt = nullptr;
    engine::Text* counttxtnew = nullptr;
    engine::Node* btntryagain = nullptr;
    engine::Node* btncollect = nullptr;
    engine::Node* btndubblecollect = nullptr;

    // The scene's other parts.
    Dealer* dealer = nullptr;
    UIManager* ui = nullptr;
    HandUI* hand = nullptr;
    LivesManager* lives = nullptr;
    Feedback* feedback = nullptr;
    // Held here, not found through their instances: a scene closed in play is scored while the
    // controllers beside it are going too.
    GamePrefs* prefs = nullptr;
    GameServicesManager* services = nullptr;

    void SetState(GameState state);
    void SetTurn(GameTurn turn);
    void ResetOnInit();
    void ResetOnRetry() { ResetOnInit(); }
    void ResetOnExit();
    void RetryGame();
    void QuitGame();
    void CheckSavedSettings();
    void CheckAnswer(Result playerInput);
    void LevelComplete();

    // Leaving the game-over screen: the run's winnings, paid at its game over, are paid `times`
    // in all (the double video's 2), and winnings still pending are paid. False when the run won
    // nothing.
    bool collectWinnings(int times);
    // Pending winnings paid when High-Low is left without collecting them.
    static void creditPendingWinnings();
    // The run's score against the best and to the leaderboard, once per run however it ends.
    void ScoreRun(bool show = true);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    ~GameManagerNew() override;

private:
    void unsubscribe();
    void ResetOnLvlUp();
    void logLevel() const;
    void Player_Done(const PlayerInput& input);
    engine::Routine Dealer_Done_Routine(void* sender);
    engine::Routine GameOverRoutine();
    bool _runOver = false;  // the run's game over is logged once
    bool _runScored = true;  // no run yet
    bool _registered = false;
    engine::Routines routines;  // last
};
