#pragma once
#include "platform/node.h"
#include "platform/routine.h"

class GameManager;

// Plays the human seat as a patient player would, for demos, soak runs and benchmarks: once the
// turn has settled it waits a moment and taps the first bright card in hand order; asked to
// hide a card, it taps a random one. Active while GameManager::sAutoplay is set.
class Autoplay : public engine::ComponentOf<Autoplay> {
public:
    static constexpr double kThinkSeconds = 0.5;

    GameManager* mGameManager = nullptr;

    void update() override;

    // Taps a card as a finger would when some point of it is uncovered; otherwise hands the
    // tap to the table directly so a covered card never stalls a game.
    static void tapCard(GameManager& table, engine::Node& card);

private:
    engine::Routine actAfterThinking();
    bool mPending = false;
    engine::Routines routines;  // last
};
