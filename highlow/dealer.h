#pragma once
// The dealer (its deck set, its hand and its deal) and the player's two guess buttons.
#include <optional>
#include <vector>

#include "highlow/cards.h"
#include "platform/event.h"
#include "platform/node.h"
#include "platform/routine.h"

class CardPool;
class HandUI;
class UIManager;
class Feedback;

// The cards dealt in the current level, and the two that the next guess is judged on.
struct DealerHand {
    std::vector<CardNew> cards;
    std::optional<CardNew> _prevCard;
    std::optional<CardNew> _currentCard;

    void AddCard(const CardNew& card);
    Result CheckResult() const { return compareCards(_prevCard, _currentCard); }
    // Empties the cards only: the first card of a level is never judged, so the two stay.
    void Reset() { cards.clear(); }
};

class Dealer : public engine::ComponentOf<Dealer>, public DealerDecks {
public:
    // A dealt card has landed in the hand on screen.
    static inline engine::Event<> Done;

    DealerHand dealerHand;
    CardPool* pool = nullptr;
    HandUI* hand = nullptr;
    UIManager* ui = nullptr;
    Feedback* feedback = nullptr;

    Dealer() = default;
    Dealer(const Dealer& o) : ComponentOf<Dealer>(o), DealerDecks() {}

    void ResetHand() { dealerHand.Reset(); }
    void AddCardToHand(const CardNew& card);

    void awake() override;
    void update() override;
    void onDestroy() override;
    ~Dealer() override;

private:
    void OnDealersTurn();
    // Whether the screens let a card be dealt now.
    bool mayDeal() const;
    engine::Routine Deal();
    void* eventSender() override { return this; }
    bool _dealPending = false;
    engine::Routines routines;  // last
};

struct PlayerInput {
    Result playerInput = Result::None;
};

class PlayerNew : public engine::ComponentOf<PlayerNew> {
public:
    // A guess button was pressed while guesses are allowed.
    static inline engine::Event<PlayerInput> Done;

    bool _allowInputs = false;

    PlayerNew() : ComponentOf(false) {}
    PlayerNew(const PlayerNew& o) : ComponentOf<PlayerNew>(o) {}

    void Higher();
    void Lower();

    void awake() override;
    void onDestroy() override;
    ~PlayerNew() override;
};
