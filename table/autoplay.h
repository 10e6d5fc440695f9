#pragma once
#include <optional>
#include <random>

#include "platform/node.h"
#include "platform/routine.h"

class GameManager;

// Plays the human seat as a patient player would, for demos, soak runs and benchmarks: once the
// turn has settled it waits a moment and taps the first bright card in hand order (or a random
// bright one, see tapRandomBrightCards); asked to hide a card, it taps a random one. A result
// dialog is closed, and the refill message's OK pressed, a second after it appears. Active
// while GameManager::sAutoplay is set.
class Autoplay : public engine::ComponentOf<Autoplay> {
public:
    static constexpr double kThinkSeconds = 0.5;
    static constexpr double kDialogSeconds = 1.0;

    GameManager* mGameManager = nullptr;

    void update() override;

    // Taps a card as a finger would when some point of it is uncovered; otherwise hands the
    // tap to the table directly so a covered card never stalls a game.
    static void tapCard(GameManager& table, engine::Node& card);

    // Soak runs: tap a bright card drawn from a stream of its own instead of the first, so a
    // card dimmed or left bright by mistake changes the game. Off by default; the engine's
    // random stream is not drawn from for it, so seeded runs without it play as before.
    static void tapRandomBrightCards(unsigned seed) { sBrightCardStream.emplace(seed); }
    static void tapFirstBrightCards() { sBrightCardStream.reset(); }

private:
    enum class Dialog { None, Win, Loss, Refill };
    // The dialog waiting for a tap, if any.
    Dialog openDialog() const;
    engine::Routine actAfterThinking();
    engine::Routine closeDialogLater(Dialog dialog);
    static inline std::optional<std::mt19937> sBrightCardStream;
    bool mPending = false;
    bool mDialogPending = false;
    engine::Routines routines;  // last
};
