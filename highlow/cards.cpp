/*
 * Deals the cards of a level from one single-suit deck per suit. DealerDecks picks a deck at
 * random and that deck picks a card, moving it to its discard pile. A deck that runs out raises
 * the static EmptyDeck event; the dealer owning it drops it and raises DecksFinished once none are
 * left. The naming and comparing functions stand apart and keep no state.
 */
#include "highlow/cards.h"

#include <algorithm>

#include "platform/random.h"

const char* suitName(Suit s) {
    switch (s) {
    case Suit::Spades: return "Spades";
    case Suit::Hearts: return "Hearts";
    case Suit::Diamonds: return "Diamonds";
    case Suit::Clubs: return "Clubs";
    case Suit::None: break;
    }
    return "None";
}

const char* resultName(Result r) {
    switch (r) {
    case Result::Lower: return "Lower";
    case Result::Equal: return "Equal";
    case Result::Higher: return "Higher";
    case Result::None: break;
    }
    return "None";
}

// Gives the rank's number, not a word; CardUI looks up the rank picture by this text.
std::string rankName(Rank r) { return std::to_string(int(r)); }

// Tells how next stands to previous: a five after an eight is Lower. Suits play no part, and a
// missing card on either side gives None.
Result compareCards(const std::optional<CardNew>& previous, const std::optional<CardNew>& next) {
    if (!previous || !next) return Result::None;
    if (int(next->rank) > int(previous->rank)) return Result::Higher;
    if (int(next->rank) < int(previous->rank)) return Result::Lower;
    return Result::Equal;
}

DeckNew::DeckNew(const std::vector<Suit>& suits) {
    static constexpr Rank order[13] = {Rank::Ace,  Rank::Two,  Rank::Three, Rank::Four, Rank::Five,
                                       Rank::Six,  Rank::Seven, Rank::Eight, Rank::Nine, Rank::Ten,
                                       Rank::Jack, Rank::Queen, Rank::King};
    cardDeck.reserve(13 * suits.size());
    for (Suit s : suits)
        for (Rank r : order) cardDeck.emplace_back(s, r);
}

std::optional<CardNew> DeckNew::DrawCard() {
    if (cardDeck.empty()) return std::nullopt;
    const int i = engine::Random::range(0, int(cardDeck.size()));
    const CardNew card = cardDeck[size_t(i)];
    cardDeck.erase(cardDeck.begin() + i);
    // Discarded before the event, so a listener that resets the deck gets the last card back as
    // well.
    discardPile.push_back(card);
    // Listeners may drop this deck: nothing of it is touched after the event.
    if (cardDeck.empty()) EmptyDeck.raise(this);
    return card;
}

// The restored cards go in at the end in discard order; no shuffle is needed because DrawCard
// picks a random position.
void DeckNew::ResetDeck() {
    cardDeck.insert(cardDeck.end(), discardPile.begin(), discardPile.end());
    discardPile.clear();
}

DealerDecks::DealerDecks() {
    DeckNew::EmptyDeck.add({this, "EmptyDeck"}, [this](void* sender) { onEmptyDeck(sender); });
}

DealerDecks::~DealerDecks() { DeckNew::EmptyDeck.removeAll(this); }

void DealerDecks::AssembleDecks() {
    // Only the decks are dropped here. Suits still in usedSuits stay excluded from the new draw
    // unless they are cleared first, as ResetDecks does.
    decks.clear();
    if (onResetSuits) onResetSuits();
    for (int i = 0; i < _numberOfSuits; ++i) {
        const Suit s = GrabRandomSuit();
        decks.push_back(std::make_shared<DeckNew>(std::vector<Suit>{s}));
        if (onSuitAssembled) onSuitAssembled(s);
    }
}

Suit DealerDecks::GrabRandomSuit() {
    // At most four suits a level and the used list is emptied before each assembly; past four
    // the draw would never end, so a fifth deck repeats a suit instead.
    if (usedSuits.size() >= 4) return Suit(engine::Random::range(1, 5));
    for (;;) {
        // The range yields 1 to 4. With three suits used, only one value in four is accepted, so
        // the loop may turn several times.
        const Suit s = Suit(engine::Random::range(1, 5));
        if (std::find(usedSuits.begin(), usedSuits.end(), s) == usedSuits.end()) {
            usedSuits.push_back(s);
            return s;
        }
    }
}

// The deck is chosen before the card, so cards in small decks come up sooner: beside a deck of 13,
// a deck's single last card has a chance of 1 in 2, not 1 in 14.
std::optional<CardNew> DealerDecks::DrawCard() {
    if (decks.empty()) return std::nullopt;
    // Held here: the deck may leave `decks` while it deals its last card.
    std::shared_ptr<DeckNew> deck = decks[size_t(engine::Random::range(0, int(decks.size())))];
    return deck->DrawCard();
}

void DealerDecks::onEmptyDeck(void* sender) {
    auto it = std::find_if(decks.begin(), decks.end(), [sender](const auto& d) { return d.get() == sender; });
    if (it == decks.end()) return;  // another dealer's deck
    // Checked again because another listener may have refilled the deck before this one ran.
    if ((*it)->cardDeck.empty()) decks.erase(it);
    if (decks.empty()) DecksFinished.raise(eventSender());
}

// Refills only decks still in the list; those that ran out were removed and return only through
// AssembleDecks.
void DealerDecks::ResetDecks() {
    for (auto& d : decks) d->ResetDeck();
    usedSuits.clear();
}

int DealerDecks::CardsLeft() const {
    int n = 0;
    for (const auto& d : decks) n += int(d->cardDeck.size());
    return n;
}

// Copies the cards still to come, deck by deck and without discards; autoplay bases its guess on
// them.
std::vector<CardNew> DealerDecks::undealtCards() const {
    std::vector<CardNew> out;
    for (const auto& d : decks) out.insert(out.end(), d->cardDeck.begin(), d->cardDeck.end());
    return out;
}
