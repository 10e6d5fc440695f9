#pragma once
#include "platform/node.h"
#include "platform/routine.h"

class GameManager;

// Plays the human seat as a patient player would, for demos, soak runs and benchmarks: once the
// turn has settled it waits a moment and taps the first bright card in hand order; asked to
// hide a card, it taps a random one. A result dialog is closed, and the refill message's OK
// pressed, a second after it appears. Active while GameManager::sAutoplay is set.
class Autoplay : public engine::ComponentOf<Autoplay> {
public:
    static constexpr double kThinkSeconds = 0.5;
    static constexpr double kDialogSeconds = 1.0;

    GameManager* mGameManager = nullptr;

    void update() override;

    // Taps a card as a finger would when some point of it is uncovered; otherwise hands the
    // tap to the table directly so a covered card never stalls a game.
    static void tapCard(GameManager& table, engine::Node& card);

private:
    enum class Dialog { None, Win, Loss, Refill };
    // The dialog waiting for a tap, if any.
    Dialog openDialog() const;
    engine::Routine actAfterThinking();
    engine::Routine closeDialogLater(Dialog dialog);
    bool mPending = false;
    bool mDialogPending = false;
    engine::Routines routines;  // last
};
