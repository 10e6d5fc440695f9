#pragma once
#include <cstdint>
#include <functional>

#include "platform/node.h"
#include "platform/ui.h"

// The human's turn timer: a ring that empties over waitTime. The first time it runs out it
// shows the time-out notice and starts again; the second time it shows the game-over panel,
// from which the player can only leave the table. Every computer card starts the count over.
class On_Eneble : public engine::ComponentOf<On_Eneble> {
public:
    engine::Image* cooldown = nullptr;   // its fill shows the time left
    float waitTime = 12;                 // seconds
    engine::Node* Timeouttxt = nullptr;  // the time-out notice
    engine::Node* Gameover = nullptr;    // the game-over panel
    // Which time-out comes next: 1 the notice, 2 the game-over panel.
    static inline int i = 1;
    // Off in the settings: the ring still empties over the turn and fills again, and nothing
    // is forfeited.
    bool forfeits = true;
    // "Play within 24 seconds or the game is lost": shown over the player's first turn of the
    // install, while the timer forfeits.
    engine::Node* tip = nullptr;

    void onEnable() override;
    void update() override;
    // Switching the timer off refills it; the stage counter stays.
    void onDisable() override;

    // What the table does after every computer card: back to the first time-out, notice off.
    static void resetStage(engine::Node* timeoutNotice);

private:
    bool gameOverLogged_ = false;  // without a panel to show, the line is still written once
    int64_t lastUs_ = -1;          // game clock at the last update; none since switched on
};

// The timer ring (a radial fill) on `seat`, the notice and the game-over panel on `overlay`.
// The panel's leave button calls `onLeave` (the table's leave operation). The ring starts off:
// the table switches it on for the human's turn.
struct TurnTimerNodes {
    engine::Node& timer;     // "TurnTimer" (the component and the ring)
    engine::Node& timeout;   // "Timeout"
    engine::Node& gameOver;  // "GameOver", with "GameOver/Panel/LeaveButton"
    engine::Node& tip;       // "TimerTip"
};
TurnTimerNodes buildTurnTimer(engine::Node& seat, engine::Node& overlay, std::function<void()> onLeave,
                              engine::Vec2 ringSize = {150, 150});
