#pragma once
// High-Low's cards and its one-suit decks. Separate from the Mindi table's cards on purpose:
// the numbers differ (suits from 1, the ace only high) and both games stay independent.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event.h"

enum class Suit : int { None = 0, Spades = 1, Hearts = 2, Diamonds = 3, Clubs = 4 };
enum class Rank : int {
    None = -1, Two = 2, Three, Four, Five, Six, Seven, Eight, Nine, Ten, Jack, Queen, King, Ace
};
// Also the player's guess: only Lower and Higher are ever guessed.
enum class Result : int { None = 0, Lower = 1, Equal = 2, Higher = 3 };

const char* suitName(Suit s);      // "Spades" .. "Clubs", "None"
const char* resultName(Result r);  // "Higher", "Lower", "Equal", "None"
// The picture name of a rank's symbol: its value in decimal, the ace "14".
std::string rankName(Rank r);

struct CardNew {
    Suit suit = Suit::None;
    Rank rank = Rank::None;
    CardNew() = default;
    CardNew(Suit s, Rank r) : suit(s), rank(r) {}
    bool operator==(const CardNew&) const = default;
    // A card without suit or rank is shown face down.
    bool faceDown() const { return suit == Suit::None || rank == Rank::None; }
};

// The new card against the one before it; only ranks count.
Result compareCards(const std::optional<CardNew>& previous, const std::optional<CardNew>& next);

// One deck. Never shuffled: every draw takes a random remaining card.
class DeckNew {
public:
    // Raised with the deck as sender when its last card has been drawn.
    static inline engine::Event<> EmptyDeck;

    std::vector<CardNew> cardDeck;
    std::vector<CardNew> discardPile;

    // 13 cards a suit, in the order Ace, Two .. King.
    explicit DeckNew(const std::vector<Suit>& suits);
    std::optional<CardNew> DrawCard();
    // The drawn cards go back behind the undrawn ones, in drawing order.
    void ResetDeck();
};

// The deck set of a level: one deck per suit, the suits chosen at random.
class DealerDecks {
public:
    // Raised with the dealer as sender when the level's last deck has run out.
    static inline engine::Event<> DecksFinished;

    int _numberOfSuits = 1;
    std::vector<std::shared_ptr<DeckNew>> decks;
    std::vector<Suit> usedSuits;
    // Told which suits the new level is dealt from (the level intro).
    std::function<void()> onResetSuits;
    std::function<void(Suit)> onSuitAssembled;

    DealerDecks();
    virtual ~DealerDecks();
    DealerDecks(const DealerDecks&) = delete;
    DealerDecks& operator=(const DealerDecks&) = delete;

    void AssembleDecks();
    Suit GrabRandomSuit();
    std::optional<CardNew> DrawCard();
    void ResetDecks();
    void ResetDealer() { _numberOfSuits = 1; }
    int CardsLeft() const;
    // Every card of the level not yet dealt.
    std::vector<CardNew> undealtCards() const;

private:
    void onEmptyDeck(void* sender);
    // The sender of DecksFinished (the dealer component, or this set).
    virtual void* eventSender() { return this; }
};
