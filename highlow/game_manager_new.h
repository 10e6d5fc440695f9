#pragma once
// The spine of a High-Low run: game state and turn, judging each guess, level ends, the end of
// the run, and the process-wide events every other High-Low part follows.
#include "highlow/cards.h"
#include "platform/event.h"
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/ui.h"

enum class GameState : int { Inactive = 0, InGame = 1, GameOver = 2 };
enum class GameTurn : int { None = 0, Dealer = 1, Player = 2 };

class Dealer;
class UIManager;
class HandUI;
class LivesManager;
class Feedback;
class GamePrefs;
class GameServicesManager;
struct PlayerInput;

class GameManagerNew : public engine::ComponentOf<GameManagerNew> {
public:
    static inline GameManagerNew* instance = nullptr;

    // Process-wide events; values travel as the argument, the sender is the controller or nothing.
    static inline engine::Event<> DealersTurn;
    static inline engine::Event<> PlayersTurn;
    static inline engine::Event<Result> PlayerCorrectAnswer;
    static inline engine::Event<> PlayerWrongAnswer;
    static inline engine::Event<int> LvlCompleted;
    static inline engine::Event<> ResetLvlUp;
    static inline engine::Event<> ResetGameOnInit;
    static inline engine::Event<int> OnRetryGame;
    static inline engine::Event<> GameOver;

    // Chips won in the current run; carried into the next run until collected.
    static inline int coinhighcount = 0;
    // What the run that just ended won: credited and saved at its game over, so the game-over
    // screen only shows it (and the double video adds it once more).
    static inline int lastRunWinnings = 0;

    bool devCheats = false;
    GameState currentState = GameState::Inactive;
    GameState _previousState = GameState::Inactive;
    Result _playerInput = Result::None;
    GameTurn currentTurn = GameTurn::None;
    int _currentLvl = 1;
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

    int CurrentLvl() const { return _currentLvl; }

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

    // Pending winnings paid when High-Low is left without collecting them.
    static void creditPendingWinnings();
    // The run's score against the best and to the leaderboard, once per run however it ends.
    void ScoreRun();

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
