#include "mindi_oracle.h"

#include <algorithm>

namespace oracle {

namespace {

using Cards = std::vector<OCard>;

int minRank(const Cards& cards) {
    int r = 99;
    for (const OCard& c : cards) r = std::min(r, c.rank);
    return r;
}
int maxRank(const Cards& cards) {
    int r = -99;
    for (const OCard& c : cards) r = std::max(r, c.rank);
    return r;
}
Cards withRank(const Cards& cards, int rank) {
    Cards out;
    for (const OCard& c : cards)
        if (c.rank == rank) out.push_back(c);
    return out;
}
// All the lowest (highest) cards: among equal ranks any may be taken.
Cards lowest(const Cards& cards) { return withRank(cards, minRank(cards)); }
Cards highest(const Cards& cards) { return withRank(cards, maxRank(cards)); }
Cards ofSuit(const Cards& cards, int suit) {
    Cards out;
    for (const OCard& c : cards)
        if (c.suit == suit) out.push_back(c);
    return out;
}
Cards notOfSuit(const Cards& cards, int suit) {
    Cards out;
    for (const OCard& c : cards)
        if (c.suit != suit) out.push_back(c);
    return out;
}
bool isCourtOrAce(int rank) { return rank > kTen; }

// Leading: a high card when the best card is a court card or an ace, else the lowest card. With
// a trump, the best card is looked for among the other suits, and a ten there counts as low.
Cards leadCards(const Cards& hand, int trump) {
    Cards h;
    if (trump == kNoSuit) {
        h = highest(hand);
    } else {
        const Cards others = notOfSuit(hand, trump);
        if (others.empty()) h = lowest(hand);
        else if (maxRank(others) == kTen) h = lowest(others);
        else h = highest(others);
    }
    if (isCourtOrAce(h.front().rank)) return h;
    return lowest(hand);
}

// Following suit: take a mindi on the table with a court card or an ace when holding one; as
// the fourth card over three low ones, play the ten of the led suit; otherwise play low.
Cards followCards(const Cards& followers, const std::vector<Play>& table) {
    const bool tenOnTable = std::any_of(table.begin(), table.end(), [](const Play& p) { return p.card.rank == kTen; });
    if (tenOnTable) {
        if (isCourtOrAce(maxRank(followers))) return highest(followers);
        return lowest(followers);
    }
    const bool threeLow = table.size() == 3 && std::all_of(table.begin(), table.end(), [](const Play& p) {
        return p.card.rank >= 2 && p.card.rank <= 9;
    });
    if (threeLow) {
        const Cards tens = withRank(followers, kTen);
        if (!tens.empty()) return tens;
    }
    return lowest(followers);
}

// Cut mode, cannot follow and no trump yet: the lowest card of the suit that first occurs last
// in the hand's order.
Cards trumpFixingCards(const Cards& hand) {
    std::vector<int> suitsInOrder;
    for (const OCard& c : hand)
        if (std::find(suitsInOrder.begin(), suitsInOrder.end(), c.suit) == suitsInOrder.end())
            suitsInOrder.push_back(c.suit);
    return lowest(ofSuit(hand, suitsInOrder.back()));
}

// Cannot follow and the trump known: the lowest trump, or the lowest card without one.
Cards lowestTrumpOrCard(const Cards& hand, int trump) {
    const Cards trumps = ofSuit(hand, trump);
    return lowest(trumps.empty() ? hand : trumps);
}

} // namespace

std::string nameOf(const OCard& c) {
    static const char* const kSuits = "DCHSN";
    static const char* const kCourts[] = {"J", "Q", "K", "A"};
    std::string s(1, kSuits[std::clamp(c.suit, 0, kNoSuit)]);
    if (c.rank > kTen && c.rank <= 14) s += kCourts[c.rank - 11];
    else s += std::to_string(c.rank);
    return s;
}

std::string namesOf(const std::vector<OCard>& cards) {
    std::string s = "[";
    for (const OCard& c : cards) {
        if (s.size() > 1) s += ' ';
        s += nameOf(c);
    }
    return s + "]";
}

std::vector<int> trickWinners(const std::vector<Play>& trick, int trump) {
    if (trick.empty()) return {};
    const int led = trick.front().card.suit;
    const bool trumped = trump != kNoSuit && std::any_of(trick.begin(), trick.end(), [trump](const Play& p) {
                             return p.card.suit == trump;
                         });
    const int suit = trumped ? trump : led;
    int best = -99;
    for (const Play& p : trick)
        if (p.card.suit == suit) best = std::max(best, p.card.rank);
    std::vector<int> seats;
    for (const Play& p : trick)
        if (p.card.suit == suit && p.card.rank == best) seats.push_back(p.seat);
    return seats;
}

int mindisIn(const std::vector<Play>& trick) {
    return int(std::count_if(trick.begin(), trick.end(), [](const Play& p) { return p.card.rank == kTen; }));
}

std::vector<OCard> computerCards(const std::vector<OCard>& hand, const std::vector<Play>& table, int trump,
                                 Mode mode) {
    if (table.empty()) {
        if (hand.empty()) return {};  // the hider with nothing left: the reveal comes first
        return leadCards(hand, trump);
    }
    const Cards followers = ofSuit(hand, table.front().card.suit);
    if (!followers.empty()) return followCards(followers, table);
    if (trump == kNoSuit) {
        if (mode == Mode::Hide) return {};
        return trumpFixingCards(hand);
    }
    if (hand.empty()) return {};
    return lowestTrumpOrCard(hand, trump);
}

std::vector<bool> humanBright(const std::vector<OCard>& hand, const std::vector<Play>& table, int trump, Mode mode,
                              bool revealedThisTurn) {
    std::vector<bool> bright(hand.size(), true);
    if (table.empty()) return bright;
    const int led = table.front().card.suit;
    const bool canFollow = std::any_of(hand.begin(), hand.end(), [led](const OCard& c) { return c.suit == led; });
    if (canFollow) {
        for (size_t i = 0; i < hand.size(); ++i) bright[i] = hand[i].suit == led;
        return bright;
    }
    if (mode == Mode::Cut) return bright;
    // Hide mode: nothing may be played before the hidden trump is out.
    if (trump == kNoSuit) return std::vector<bool>(hand.size(), false);
    // The player who brought the trump out must trump when able; later anyone may discard.
    const bool holdsTrump = std::any_of(hand.begin(), hand.end(), [trump](const OCard& c) { return c.suit == trump; });
    if (revealedThisTurn && holdsTrump)
        for (size_t i = 0; i < hand.size(); ++i) bright[i] = hand[i].suit == trump;
    return bright;
}

bool gameOver(const Score& s) { return s.tricks >= kTricks || s.ourMindis >= 4 || s.theirMindis >= 4; }

bool won(const Score& s) {
    const bool mindisLevel = s.ourMindis == s.theirMindis;
    const int ours = mindisLevel ? s.ourHands : s.ourMindis;
    const int theirs = mindisLevel ? s.theirHands : s.theirMindis;
    return !(ours < theirs);
}

int prize(int tableIndex) {
    static constexpr int kPrizes[] = {500, 1000, 2000, 5000, 10000, 20000, 100000};
    if (tableIndex < 0 || tableIndex >= int(std::size(kPrizes))) return 0;
    return kPrizes[tableIndex];
}

Game::Game(Mode mode, int firstSeat, std::array<std::vector<OCard>, kSeats> hands, std::optional<OCard> hidden)
    : mode_(mode), leader_(firstSeat), hider_(hidden ? firstSeat : -1), hands_(std::move(hands)), hidden_(hidden) {}

int Game::toMove() const { return trick_.empty() ? leader_ : nextSeat(trick_.back().seat); }

bool Game::beginTurn() {
    revealedThisTurn_ = false;
    if (mode_ != Mode::Hide || trump_ != kNoSuit || !hidden_) return false;
    const Cards& h = hand(toMove());
    const bool mustReveal = trick_.empty() ? h.empty() : ofSuit(h, trick_.front().card.suit).empty();
    if (!mustReveal) return false;
    trump_ = hidden_->suit;
    hands_[size_t(hider_)].push_back(*hidden_);
    hidden_.reset();
    revealedThisTurn_ = true;
    return true;
}

bool Game::fixesTrump(const OCard& card) const {
    return mode_ == Mode::Cut && trump_ == kNoSuit && !trick_.empty() && card.suit != trick_.front().card.suit;
}

bool Game::play(const OCard& card) {
    if (trickComplete()) return false;
    const int seat = toMove();
    Cards& h = hands_[size_t(seat)];
    auto it = std::find(h.begin(), h.end(), card);
    if (it == h.end()) it = std::find_if(h.begin(), h.end(), [&](const OCard& c) { return sameFace(c, card); });
    if (it == h.end()) return false;
    if (fixesTrump(card)) trump_ = card.suit;
    h.erase(it);
    trick_.push_back({seat, card});
    revealedThisTurn_ = false;
    if (trickComplete()) candidates_ = trickWinners(trick_, trump_);
    return true;
}

void Game::settle(int winner) {
    const int mindis = mindisIn(trick_);
    if (ourTeam(winner)) {
        ++score_.ourHands;
        score_.ourMindis += mindis;
    } else {
        ++score_.theirHands;
        score_.theirMindis += mindis;
    }
    ++score_.tricks;
    leader_ = winner;
    trick_.clear();
    candidates_.clear();
}

} // namespace oracle
