#pragma once
// Plays High-Low on its own for demos, soak runs and scripts: pays for a game when the main
// menu first opens, guesses by counting the level's undealt cards, then collects the winnings or
// retries. Can stop the program after a number of games.
#include "platform/node.h"
#include "platform/routine.h"

class UIManager;
class GameManagerNew;
class Dealer;
class PlayerNew;

class HighLowAutoplay : public engine::ComponentOf<HighLowAutoplay> {
public:
    static inline bool sAutoplay = false;
    static inline bool sDevCheats = false;
    static inline int sQuitAfterGames = 0;
    // Game overs seen in this process (across reloads of the scene).
    static inline int sGamesOver = 0;
    static constexpr double kThinkSeconds = 0.3;
    static constexpr double kScreenSeconds = 0.6;
    static constexpr int kCannotPayStatus = 3;

    UIManager* ui = nullptr;
    GameManagerNew* gm = nullptr;
    Dealer* dealer = nullptr;
    PlayerNew* player = nullptr;
    engine::Node* playButton = nullptr;
    engine::Node* higherButton = nullptr;
    engine::Node* lowerButton = nullptr;
    engine::Node* tryAgainButton = nullptr;
    engine::Node* collectButton = nullptr;

    HighLowAutoplay() = default;
    HighLowAutoplay(const HighLowAutoplay& o) : ComponentOf<HighLowAutoplay>(o) {}
    void awake() override;
    void update() override;
    void onDestroy() override;
    ~HighLowAutoplay() override { onDestroy(); }

private:
    static void press(engine::Node* button);
    bool cannotPay() const;
    engine::Routine guessLater();
    engine::Routine playLater();
    engine::Routine atGameOver();
    bool counted_ = false;
    bool acting_ = false;
    bool quitWhenPaid_ = false;
    engine::Routines routines;  // last
};
