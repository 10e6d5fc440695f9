/*
 * Picks a card by sampling deals that agree with what a seat has seen and playing each one out.
 * choose asks for the fixed choice first and keeps it unless there are at least two cards to
 * weigh. scoreCards then calls readKnowledge once, draws worlds with sampleWorld, and runs a copy
 * of one Playout for each card, adding up wins, mindis and tricks. ranksOf and cardKind share one
 * bit layout and must change together. The generator is a member that runs on between calls, so
 * results depend on the order of calls.
 */
#include "table/expert_player.h"

#include <algorithm>
#include <bit>
#include <span>
#include <tuple>

#include "table/computer_player.h"
#include "table/deck_codes.h"
#include "table/mindi.h"

namespace rules {
namespace {

constexpr int SUITS = 4;
constexpr int KINDS_PER_SUIT = 13;
constexpr int ACE = 14;
constexpr int MAX_BINS = 5;  // three other hands, the hidden card, the rest of the shoe

int cardId(const Card& card) { return card.mDeck * CARDS_PER_PACK + cardKind(card); }

// A suit outside 0 to 3 gives no bit, so it can neither mark a void nor match one.
std::uint8_t suitBit(CardSymbols suit) {
    const int s = int(suit);
    return s >= 0 && s < SUITS ? std::uint8_t(1u << s) : 0;
}

// Kinds of one suit from rank lo to hi.
std::uint64_t ranksOf(CardSymbols suit, int lo, int hi) {
    const int s = int(suit);
    if (s < 0 || s >= SUITS) return 0;
    // Clamping keeps the bits inside the suit's own 13. A range with lo above hi, such as 2 to r -
    // 1 for r = 2, gives an empty set. Rank 10 of suit 1 is bit 13 + 8 = 21, as in cardKind.
    lo = std::max(lo, 2);
    hi = std::min(hi, ACE);
    std::uint64_t bits = 0;
    for (int r = lo; r <= hi; ++r) bits |= std::uint64_t(1) << (s * KINDS_PER_SUIT + r - 2);
    return bits;
}

std::uint64_t ranksOfAll(int lo, int hi) {
    std::uint64_t bits = 0;
    for (int s = 0; s < SUITS; ++s) bits |= ranksOf(CardSymbols(s), lo, hi);
    return bits;
}

std::uint64_t ranksOfOthers(CardSymbols trump, int lo, int hi) {
    return ranksOfAll(lo, hi) & ~ranksOf(trump, 2, ACE);
}

// The kinds the fixed choice could not have held when it played `played` onto `table` with
// `trump` known (None: not yet), having called for the hidden card this turn when `revealed`.
// Only strict rank comparisons: they hold whatever order the hand was in.
std::uint64_t fixedChoiceRulesOut(std::span<const Card> table, CardSymbols trump, const Card& played,
                                  bool revealed) {
    const int r = played.mRank;
    const CardSymbols suit = played.mSymbol;
    if (table.empty()) {
        if (revealed) return 0;  // the hider's last card, led because nothing else was left
        // With no trump known, a court led is the highest rank held in any suit, while a smaller
        // lead means no court at all and nothing lower. A led 5 rules out 2 to 4 and every rank
        // above MINDI_RANK, but not MINDI_RANK itself.
        if (trump == CardSymbols::None)
            return r > MINDI_RANK ? ranksOfAll(r + 1, ACE) : ranksOfAll(MINDI_RANK + 1, ACE) | ranksOfAll(2, r - 1);
        // Once the trump is known, a court of another suit says nothing about the trumps held. A
        // small lead says that no court outside trumps was held, and no lower card of any suit,
        // trumps included.
        if (suit != trump && r > MINDI_RANK) return ranksOfOthers(trump, r + 1, ACE);
        if (r <= MINDI_RANK) return ranksOfOthers(trump, MINDI_RANK + 1, ACE) | ranksOfAll(2, r - 1);
        // A court trump led: the hand held trumps only.
        return ranksOfOthers(trump, 2, ACE) | ranksOf(trump, 2, r - 1);
    }
    const CardSymbols led = table[0].mSymbol;
    if (suit == led && !revealed) {
        // Following onto a mindi, a court is the highest held of the suit; a smaller card means
        // there was no court of it and nothing lower.
        if (std::any_of(table.begin(), table.end(), isMindi))
            return r > MINDI_RANK ? ranksOf(led, r + 1, ACE)
                                  : ranksOf(led, MINDI_RANK + 1, ACE) | ranksOf(led, 2, r - 1);
        // Playing last over three small cards, the choice puts down the led suit's mindi if it
        // holds one. Any other card therefore rules out that mindi as well as the lower ranks.
        const bool threeSmall = table.size() == 3 && std::all_of(table.begin(), table.end(), [](const Card& c) {
                                    return c.mRank < MINDI_RANK;
                                });
        if (threeSmall) return r == MINDI_RANK ? 0 : ranksOf(led, MINDI_RANK, MINDI_RANK) | ranksOf(led, 2, r - 1);
        return ranksOf(led, 2, r - 1);
    }
    // From here on the seat did not follow or had just called for the hidden card, so it held
    // nothing of the led suit. A trump played is the lowest one held; a discard means no trump and
    // no lower rank in any suit.
    const std::uint64_t noFollower = ranksOf(led, 2, ACE);
    if (trump == CardSymbols::None) return noFollower | ranksOf(suit, 2, r - 1);  // cut: fixes the trump
    if (suit == trump) return noFollower | ranksOf(trump, 2, r - 1);
    return noFollower | ranksOf(trump, 2, ACE) | ranksOfAll(2, r - 1);
}

// The tricks of the game so far, the one on the table last.
template <class F>
void forEachTrick(const SeatView& view, F f) {
    // The trick on the table gets the index tricks.size(), the same numbering as view.trumpTrick,
    // so callers can compare the two.
    for (std::size_t i = 0; i < view.tricks.size(); ++i) f(int(i), view.tricks[i]);
    f(int(view.tricks.size()), view.current);
}

int positionOf(const Trick& trick, int seat) {
    for (int p = 0; p < trick.count; ++p)
        if (trick.cards[std::size_t(p)].mPlayerID == seat) return p;
    return trick.count;  // not played yet
}

// A hand that never allocates: the playouts copy it for every card they try.
struct SmallHand {
    // The slot beyond NUM_OF_CARDS leaves room for the hidden card that finish puts back. push
    // relies on its caller for room.
    std::array<Card, NUM_OF_CARDS + 1> cards{};
    std::size_t size = 0;

    std::span<const Card> view() const { return {cards.data(), size}; }
    void push(const Card& card) { cards[size++] = card; }
    Card take(std::size_t i) {
        const Card card = cards[i];
        // Closes the gap without reordering, since the fixed choice is given the hand as it lies.
        std::copy(cards.begin() + std::ptrdiff_t(i) + 1, cards.begin() + std::ptrdiff_t(size),
                  cards.begin() + std::ptrdiff_t(i));
        --size;
        return card;
    }
};

// The rest of a game with the fixed choice in every seat, the same moves the table game makes
// for its computer seats (table/computer_player.cpp), without its record of moves and events.
struct Playout {
    int gameMode = CUT_MODE;
    std::array<SmallHand, NUM_OF_PLAYERS> hands{};
    std::array<Card, NUM_OF_PLAYERS> table{};
    std::size_t count = 0;
    int leader = YOU;
    CardSymbols trump = CardSymbols::None;
    std::optional<Card> hidden;
    int hider = NO_SEAT;
    Mindi mindi;
    GameScore score;
    bool over = false;

    Playout(const SeatView& view, const World& world) {
        gameMode = view.gameMode;
        for (std::size_t s = 0; s < hands.size(); ++s)
            for (const Card& card : world.hands[s])
                if (hands[s].size < hands[s].cards.size()) hands[s].push(card);
        for (const Card& card : view.current.played()) table[count++] = card;
        leader = view.current.leader;
        trump = view.trump;
        hidden = view.trumpHidden ? world.hidden : std::nullopt;
        hider = view.hider;
        mindi.setTrumpSuite(trump);
        // Counting goes on from the view's score, so a finished playout holds the result of the
        // whole game, not just of the rest.
        score = view.score;
        over = view.phase == Phase::Over;
    }

    int toMove() const { return (leader + int(count)) % NUM_OF_PLAYERS; }

    void play(int seat, std::size_t at) {
        Card card = hands[std::size_t(seat)].take(at);
        card.mPlayerID = seat;
        // The trump has to be settled before the trick is judged: a cutting card played fourth is
        // judged under the trump it has just set. mindi must be told at each change, here and in
        // finish.
        if (count > 0 && fixesTrump(gameMode, trump, card, table[0])) {
            trump = card.mSymbol;
            mindi.setTrumpSuite(trump);
        }
        table[count++] = card;
        if (count < table.size()) return;
        int mindiCount = 0;
        // The winner is found through the mPlayerID stamped above and leads the next trick.
        // Without a winning index the player of the first card leads again.
        const auto win = mindi.decideWinningIndex(std::span<const Card>(table.data(), count), mindiCount);
        leader = table[win ? *win : 0].mPlayerID;
        score.setScore(leader, mindiCount);
        count = 0;
        over = score.isGameOver();
    }

    bool playFirst(int seat, const Card& first) {
        const SmallHand& hand = hands[std::size_t(seat)];
        for (std::size_t i = 0; i < hand.size; ++i)
            if (sameCard(hand.cards[i], first)) {
                play(seat, i);
                return true;
            }
        return false;
    }

    void finish() {
        while (!over) {
            const int seat = toMove();
            SmallHand& hand = hands[std::size_t(seat)];
            const std::span<const Card> onTable(table.data(), count);
            const ComputerChoice choice = chooseComputerCard(hand.view(), onTable, trump, gameMode);
            std::optional<std::size_t> at = choice.card;
            if (choice.requestHiddenCard) {
                if (!hidden) return;
                // The call and the card after it are one turn here. The trump is set and the
                // hidden card returned before hand.view() is taken again, because the caller may
                // be the hider and its hand has then just grown.
                trump = hidden->mSymbol;
                mindi.setTrumpSuite(trump);
                hands[std::size_t(hider)].push(*hidden);
                hidden.reset();
                at = chooseAfterReveal(hand.view(), onTable, trump);
            }
            if (!at) return;  // a seat with nothing to play: a deal that cannot be
            play(seat, *at);
        }
    }
};

// One unseen card per entry; bins are the places an unseen card can be.
struct Bins {
    int count = 0;
    std::array<int, MAX_BINS> capacity{};
    std::array<int, MAX_BINS> seat{};  // a seat, or NO_SEAT for the hidden card and the shoe
    int hiddenBin = -1;
};

// Each subset of bins must have room for every card that can go nowhere else (Hall's rule).
bool fits(const std::array<int, 1 << MAX_BINS>& cardsOfMask, const Bins& bins) {
    const int subsets = 1 << bins.count;
    std::array<int, 1 << MAX_BINS> within{};
    for (int m = 0; m < subsets; ++m) within[std::size_t(m)] = cardsOfMask[std::size_t(m)];
    if (within[0] > 0) return false;
    // Turns counts per exact mask into counts of cards whose mask lies within m. The bin loop must
    // stay outermost, or cards are counted more than once. With room for 2 and 1, three cards that
    // can only go in the first bin give within[1] = 3 against a room of 2, so no deal exists.
    for (int b = 0; b < bins.count; ++b)
        for (int m = 0; m < subsets; ++m)
            if (m & (1 << b)) within[std::size_t(m)] += within[std::size_t(m ^ (1 << b))];
    for (int m = 1; m < subsets; ++m) {
        int room = 0;
        for (int b = 0; b < bins.count; ++b)
            if (m & (1 << b)) room += bins.capacity[std::size_t(b)];
        if (within[std::size_t(m)] > room) return false;
    }
    return true;
}

} // namespace

std::uint64_t mixSeed(std::uint64_t x) {
    // The addition moves 0 off 0, where the shifts and multiplications would leave it. Each step
    // can be undone modulo 2^64, the factors being odd, so different inputs give different
    // results.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

int cardKind(const Card& card) { return int(card.mSymbol) * KINDS_PER_SUIT + card.mRank - 2; }

// Compared field by field: 30 wins with -5 mindis rank above 29 wins with 20.
bool CardScore::operator<(const CardScore& o) const {
    return std::tie(wins, mindis, tricks) < std::tie(o.wins, o.mindis, o.tricks);
}

HandKnowledge readKnowledge(const SeatView& view, const std::array<bool, NUM_OF_PLAYERS>& fixedChoiceSeats) {
    HandKnowledge known;
    const int me = view.seat;
    const int packs = std::max(view.numOfDeck, 1);

    // ---- The unseen cards: the shoe less every card this seat has seen ----
    std::vector<int> seen(std::size_t(packs) * CARDS_PER_PACK, 0);
    auto mark = [&](const Card& card) {
        const int id = cardId(card);
        if (id >= 0 && id < int(seen.size())) ++seen[std::size_t(id)];
    };
    for (const Card& card : view.hand) mark(card);
    forEachTrick(view, [&](int, const Trick& trick) {
        for (const Card& card : trick.played()) mark(card);
    });
    if (view.ownHiddenCard) mark(*view.ownHiddenCard);
    // Until it is played, the revealed card is known to be in the hider's hand; afterwards the
    // tricks already account for it.
    if (view.revealedCard && view.hider != me && view.hider != NO_SEAT) {
        bool played = false;
        forEachTrick(view, [&](int, const Trick& trick) {
            for (const Card& card : trick.played()) played = played || sameCard(card, *view.revealedCard);
        });
        if (!played) {
            known.revealedInHand = *view.revealedCard;
            mark(*view.revealedCard);
        }
    }
    // A seen card uses up its count and is skipped. What remains includes cards that were never
    // dealt.
    for (int i = 0; i < packs * CARDS_PER_PACK; ++i) {
        const Card card = cardAtShoeIndex(i);
        int& n = seen[std::size_t(cardId(card))];
        if (n > 0) --n;
        else known.unseen.push_back(card);
    }
    for (int s = 0; s < NUM_OF_PLAYERS; ++s) {
        if (s == me) continue;
        // The revealed card's place is known, so it leaves the count: a hider holding 6 cards, one
        // of them revealed, has 5 unseen ones.
        known.unseenInHand[std::size_t(s)] =
            view.handSizes[std::size_t(s)] - (s == view.hider && known.revealedInHand ? 1 : 0);
    }
    known.hiddenUnseen = view.trumpHidden && view.hider != me;

    // ---- Voids: a card off the led suit ----
    forEachTrick(view, [&](int, const Trick& trick) {
        // A void stays true because hands only shrink. The one card that comes back, the revealed
        // one, is placed separately by sampleWorld and not tested against voids.
        for (int p = 1; p < trick.count; ++p) {
            const Card& card = trick.cards[std::size_t(p)];
            if (card.mSymbol != trick.cards[0].mSymbol)
                known.voids[std::size_t(card.mPlayerID)] |= suitBit(trick.cards[0].mSymbol);
        }
    });
    // Hide mode: who called for the hidden card could not follow, and then had to trump if able.
    const int revealer = view.revealedBy;
    if (view.gameMode != CUT_MODE && revealer != NO_SEAT && view.trumpTrick >= 0) {
        const Trick& trick =
            view.trumpTrick < int(view.tricks.size()) ? view.tricks[std::size_t(view.trumpTrick)] : view.current;
        // The call alone proves the void in the led suit, even before the revealer has played.
        // Only when p is below trick.count is there a card after the call to read for trumps.
        const int p = positionOf(trick, revealer);
        if (trick.count > 0 && trick.leader != revealer)
            known.voids[std::size_t(revealer)] |= suitBit(trick.cards[0].mSymbol);
        if (p < trick.count && revealer != view.hider && trick.cards[std::size_t(p)].mSymbol != view.trump)
            known.voids[std::size_t(revealer)] |= suitBit(view.trump);
    }

    // ---- What the fixed choice would have played instead ----
    std::array<bool, NUM_OF_PLAYERS> contradicted{};
    forEachTrick(view, [&](int i, const Trick& trick) {
        int fixer = NO_SEAT;
        if (view.trumpTrick == i) fixer = positionOf(trick, view.trumpFixedBy);
        for (int p = 0; p < trick.count; ++p) {
            const Card& card = trick.cards[std::size_t(p)];
            const int s = card.mPlayerID;
            if (s == me || s < 0 || s >= NUM_OF_PLAYERS || !fixedChoiceSeats[std::size_t(s)]) continue;
            // The trump as the player knew it when choosing. A cutting card was itself chosen
            // without one, while a revealer plays after seeing it. With the trump fixed at
            // position 2, cut mode applies it to position 3 only, hide mode to 2 and 3.
            CardSymbols trumpThen = CardSymbols::None;
            bool revealedNow = false;
            if (view.trumpTrick >= 0 && i > view.trumpTrick) trumpThen = view.trump;
            if (i == view.trumpTrick) {
                const bool cut = view.gameMode == CUT_MODE;
                if (cut ? p > fixer : p >= fixer) trumpThen = view.trump;
                revealedNow = !cut && p == fixer;
            }
            // Only the first p cards are passed, as they lay on the table at that moment. What is
            // ruled out then is still ruled out now, as the hand has only lost cards since, the
            // revealed card aside.
            const std::uint64_t out =
                fixedChoiceRulesOut(std::span<const Card>(trick.cards.data(), std::size_t(p)), trumpThen, card,
                                    revealedNow);
            known.excluded[std::size_t(s)] |= out;
            // The seat's later cards were in its hand then: none may be ruled out.
            forEachTrick(view, [&](int j, const Trick& later) {
                if (j <= i) return;
                // The revealed card is exempt: it lay hidden and joined the hand later, so it need
                // not have been there when out was worked out.
                for (const Card& c : later.played())
                    if (c.mPlayerID == s && (out >> cardKind(c) & 1) &&
                        !(view.revealedCard && sameCard(c, *view.revealedCard)))
                        contradicted[std::size_t(s)] = true;
            });
        }
    });
    // One contradiction drops all of the seat's exclusions, not only that trick's. Its voids stay.
    for (int s = 0; s < NUM_OF_PLAYERS; ++s)
        if (contradicted[std::size_t(s)]) known.excluded[std::size_t(s)] = 0;
    return known;
}

bool sampleWorld(const SeatView& view, const HandKnowledge& known, std::mt19937_64& rng, World& world) {
    const int me = view.seat;
    Bins bins;
    int inHands = 0;
    for (int s = 0; s < NUM_OF_PLAYERS; ++s) {
        const int n = known.unseenInHand[std::size_t(s)];
        if (s == me || n <= 0) continue;
        bins.capacity[std::size_t(bins.count)] = n;
        bins.seat[std::size_t(bins.count++)] = s;
        inHands += n;
    }
    if (known.hiddenUnseen) {
        bins.hiddenBin = bins.count;
        bins.capacity[std::size_t(bins.count)] = 1;
        bins.seat[std::size_t(bins.count++)] = NO_SEAT;
        ++inHands;
    }
    // This makes the capacities add up to exactly the unseen cards: 20 cards with hands of 6, 6
    // and 5 and one hidden leave 2. A negative rest means the view asks for more cards than there
    // are.
    const int rest = int(known.unseen.size()) - inHands;
    if (rest < 0) return false;
    if (rest > 0) {
        bins.capacity[std::size_t(bins.count)] = rest;
        bins.seat[std::size_t(bins.count++)] = NO_SEAT;
    }

    const std::size_t n = known.unseen.size();
    std::vector<int> masks(n);
    std::vector<std::size_t> order(n);
    std::vector<int> binOf(n);
    // Strictest reading first: voids and exclusions, then voids alone, then nothing.
    for (int level = 0; level < 3; ++level) {
        std::array<int, 1 << MAX_BINS> cardsOfMask{};
        for (std::size_t i = 0; i < n; ++i) {
            const Card& card = known.unseen[i];
            int mask = 0;
            for (int b = 0; b < bins.count; ++b) {
                const int s = bins.seat[std::size_t(b)];
                bool allowed = true;
                if (s != NO_SEAT) {
                    if (level < 2 && (known.voids[std::size_t(s)] & suitBit(card.mSymbol))) allowed = false;
                    if (level < 1 && (known.excluded[std::size_t(s)] >> cardKind(card) & 1)) allowed = false;
                }
                if (allowed) mask |= 1 << b;
            }
            masks[i] = mask;
            ++cardsOfMask[std::size_t(mask)];
        }
        // At the last level every card may go anywhere and the capacities add up to n, so neither
        // this test nor the draw below can fail there. The only false result comes from a negative
        // rest.
        if (!fits(cardsOfMask, bins)) continue;

        for (std::size_t i = 0; i < n; ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), rng);
        Bins left = bins;
        bool stuck = false;
        const int everywhere = (1 << bins.count) - 1;
        const bool unconstrained =
            std::all_of(masks.begin(), masks.end(), [&](int m) { return m == everywhere; });
        for (std::size_t k = 0; k < n && !stuck; ++k) {
            const std::size_t i = order[k];
            int candidates = masks[i];
            // The card leaves the count before it is placed, so fits judges only the cards still
            // to come.
            --cardsOfMask[std::size_t(masks[i])];
            for (;;) {
                int total = 0;
                for (int b = 0; b < bins.count; ++b)
                    if (candidates & (1 << b)) total += left.capacity[std::size_t(b)];
                if (total == 0) {
                    stuck = true;
                    break;
                }
                // Bins are drawn in proportion to their room: with 5 and 1 places left the first
                // is taken 5 times in 6, and a full bin never. Without constraints this makes all
                // deals equally likely.
                int pick = std::uniform_int_distribution<int>(0, total - 1)(rng);
                int b = 0;
                for (; b < bins.count; ++b) {
                    if (!(candidates & (1 << b))) continue;
                    if (pick < left.capacity[std::size_t(b)]) break;
                    pick -= left.capacity[std::size_t(b)];
                }
                --left.capacity[std::size_t(b)];
                // Looks ahead: a place that would leave the remaining cards without a deal is
                // given back and struck off, then another is drawn. When every card can go
                // anywhere, no place can do that, so the check is skipped.
                if (unconstrained || fits(cardsOfMask, left)) {
                    binOf[i] = b;
                    break;
                }
                ++left.capacity[std::size_t(b)];
                candidates &= ~(1 << b);
            }
        }
        if (stuck) continue;

        for (int s = 0; s < NUM_OF_PLAYERS; ++s) world.hands[std::size_t(s)].clear();
        world.hands[std::size_t(me)] = view.hand;
        world.hidden.reset();
        if (view.trumpHidden && view.ownHiddenCard) world.hidden = view.ownHiddenCard;
        // Cards are handed out in shuffled order, so an imagined hand does not lie in shoe order.
        // Those in the rest bin go nowhere.
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = order[k];
            const int b = binOf[i];
            const int s = bins.seat[std::size_t(b)];
            if (s != NO_SEAT) world.hands[std::size_t(s)].push_back(known.unseen[i]);
            else if (b == bins.hiddenBin) world.hidden = known.unseen[i];
        }
        if (known.revealedInHand && view.hider != NO_SEAT)
            world.hands[std::size_t(view.hider)].push_back(*known.revealedInHand);
        return true;
    }
    return false;
}

std::vector<Card> playableCards(const SeatView& view) {
    std::vector<Card> cards;
    if (view.phase != Phase::Play || view.toMove != view.seat) return cards;
    const EligibleCards can =
        eligibleCards(view.hand, view.current.played(), view.gameMode, view.trump, view.mustTrump);
    // The empty list is the callers' only sign that no card can be chosen: firstBrightCard turns
    // it into a call while the trump is hidden, scoreCards into no scores.
    if (can.requestHiddenCard && view.trumpHidden) return cards;
    for (std::size_t i = 0; i < view.hand.size(); ++i)
        if (can.isPlayable(i)) cards.push_back(view.hand[i]);
    return cards;
}

GameScore playOutFixedChoice(const SeatView& view, const World& world, const Card& first) {
    Playout playout(view, world);
    // If the world's hand lacks the card, nothing is played and the view's own score comes back.
    if (playout.playFirst(view.seat, first)) playout.finish();
    return playout.score;
}

ExpertPlayer::ExpertPlayer(std::uint64_t seed, ExpertOptions options) : options_(options), rng_(seed) {}

std::vector<CardScore> ExpertPlayer::scoreCards(const SeatView& view) {
    std::vector<CardScore> scores;
    const std::vector<Card> cards = playableCards(view);
    if (cards.size() < 2) return scores;
    for (const Card& card : cards) scores.push_back({card});

    const HandKnowledge known = readKnowledge(view, options_.fixedChoiceSeats);
    const bool ours = isOurTeam(view.seat);
    for (int w = 0; w < options_.worlds; ++w) {
        if (!sampleWorld(view, known, rng_, world_)) break;
        // All cards are tried on the same worlds, so their totals differ by the card and not by
        // the luck of the draw. start is built once per world and copied, because a playout uses
        // up its hands.
        const Playout start(view, world_);
        for (CardScore& score : scores) {
            Playout playout = start;
            if (!playout.playFirst(view.seat, score.card)) continue;
            playout.finish();
            const GameScore& g = playout.score;
            // The score is kept from the side of the team isOurTeam names, so the other team's
            // seats turn it round: isWon being false is their win, and a margin of -3 counts as 3.
            const bool won = g.isWon() == ours;
            const int mindis = g.mOurMindiScore - g.mTheirMindiScore;
            const int tricks = g.mOurScore - g.mTheirScore;
            score.wins += won ? 1 : 0;
            score.mindis += ours ? mindis : -mindis;
            score.tricks += ours ? tricks : -tricks;
        }
    }
    return scores;
}

Move ExpertPlayer::choose(const SeatView& view) {
    const Move fixed = computerMove(view);
    // Hides and calls for the hidden card are returned as the fixed choice made them; only a card
    // play is weighed.
    if (view.phase != Phase::Play || fixed.kind != MoveKind::Play) return fixed;
    const std::vector<CardScore> scores = scoreCards(view);
    if (scores.empty()) return fixed;
    // Ties go to the card the fixed choice plays.
    const CardScore* best = &scores.front();
    // The strict comparison below moves best only for a better total. If no world could be
    // sampled, all totals are zero and the fixed choice's card stands.
    for (const CardScore& s : scores)
        if (sameCard(s.card, fixed.card)) best = &s;
    for (const CardScore& s : scores)
        if (*best < s) best = &s;
    return Move::play(view.seat, best->card);
}

} // namespace rules
