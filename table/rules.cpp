/*
 * Works out the Mindi rules from plain cards: what a seat may play, what a computer seat picks,
 * how a hand is sorted and placed, who starts, and how a game is scored and won. Apart from the
 * counts in GameScore nothing is remembered between calls; hand, thrown cards and trump suit come
 * in as arguments. Card choices come back as positions in the hand passed in, so they hold only
 * until that hand changes. A computer's turn starts at chooseComputerCard(); if that asks for the
 * hidden card, chooseAfterReveal() picks once the trump is known.
 */
#include "table/rules.h"

#include <algorithm>
#include <array>

#include "platform/random.h"

namespace rules {
namespace {

constexpr std::size_t SUIT_SLOTS = 5;  // the four suits and None

// A suit value of 5 or more shares the last slot, 4, so the result can index the per-suit arrays
// without a further check.
std::size_t slot(CardSymbols suit) {
    const auto s = static_cast<std::size_t>(suit);
    return s < SUIT_SLOTS ? s : SUIT_SLOTS - 1;
}

// Highest / lowest rank among the cards that pass, the earliest among equals.
template <class Pred>
std::optional<std::size_t> highestWhere(std::span<const Card> cards, Pred pass) {
    // The strict comparison keeps the earliest of equals: ranks 9, 12, 12 give position 1. Empty
    // when no card passes.
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (pass(cards[i]) && (!best || cards[i].mRank > cards[*best].mRank)) best = i;
    return best;
}

template <class Pred>
std::optional<std::size_t> lowestWhere(std::span<const Card> cards, Pred pass) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (pass(cards[i]) && (!best || cards[i].mRank < cards[*best].mRank)) best = i;
    return best;
}

constexpr auto anyCard = [](const Card&) { return true; };

auto ofSuit(CardSymbols suit) {
    return [suit](const Card& card) { return card.mSymbol == suit; };
}

auto notOfSuit(CardSymbols suit) {
    return [suit](const Card& card) { return card.mSymbol != suit; };
}

// The follow rule over the cards that pass (the seat's cards of the led suit).
template <class Pred>
std::optional<std::size_t> chooseFollower(std::span<const Card> cards, Pred isFollower,
                                          std::span<const Card> thrownCards) {
    // One pass: highest and lowest follower (earliest among equals) and a ten of the led suit.
    const CardSymbols led = thrownCards.empty() ? CardSymbols::None : thrownCards[0].mSymbol;
    std::optional<std::size_t> highest, lowest, ledTen;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Card& card = cards[i];
        if (!isFollower(card)) continue;
        if (!highest || card.mRank > cards[*highest].mRank) highest = i;
        if (!lowest || card.mRank < cards[*lowest].mRank) lowest = i;
        // The suit is compared as well because getLeadingCardsFollower() lets every card pass, and
        // a ten of another suit would not win the trick.
        if (!ledTen && isMindi(card) && card.mSymbol == led) ledTen = i;
    }
    // No follower is an ordinary outcome: chooseComputerCard() reads the empty result as the cue
    // to cut, to ask for the hidden card or to throw something else.
    if (!highest) return std::nullopt;

    // A mindi on the table: take it with a court card or an ace, else give the least.
    const bool mindiOnTable = std::any_of(thrownCards.begin(), thrownCards.end(), isMindi);
    // Holding a queen and a seven, the queen goes. Holding a ten and a seven, the seven goes,
    // since the ten is not above MINDI_RANK.
    if (mindiOnTable) return cards[*highest].mRank > MINDI_RANK ? highest : lowest;

    // Last to play over three small cards: the ten of the led suit wins the trick for itself.
    const bool threeSmall = thrownCards.size() == 3 &&
                            std::all_of(thrownCards.begin(), thrownCards.end(),
                                        [](const Card& card) { return card.mRank < MINDI_RANK; });
    if (threeSmall && ledTen) return ledTen;
    return lowest;
}

} // namespace

bool isOurTeam(int seat) { return seat == YOU || seat == TOP; }

// Partners sit two seats apart around the table: for seat 3, (3 + 2) % 4 = 1.
int partnerOf(int seat) { return (seat + 2) % NUM_OF_PLAYERS; }

int nextSeat(int seat) { return (seat + 1) % NUM_OF_PLAYERS; }

bool isMindi(const Card& card) { return card.mRank == MINDI_RANK; }

int countMindis(std::span<const Card> cards) {
    return int(std::count_if(cards.begin(), cards.end(), isMindi));
}

// Answers in three stages: leading a trick, following in cut mode, following with a hidden trump.
// A true entry in `dimmed` marks a card that may not be played; while applyDimming is false the
// whole hand is open. The other flags are requests which the caller carries out.
EligibleCards eligibleCards(std::span<const Card> hand, std::span<const Card> thrownCards, int gameMode,
                            CardSymbols hukumSuite, bool trumpSet) {
    EligibleCards result;
    const bool cutMode = gameMode == CUT_MODE;

    if (thrownCards.empty()) {
        // A hider left with nothing but its hidden card has to bring it out to lead.
        if (!cutMode && hand.empty() && hukumSuite == CardSymbols::None) result.requestHiddenCard = true;
        return result;
    }

    const CardSymbols led = thrownCards[0].mSymbol;
    const auto followers = std::size_t(std::count_if(hand.begin(), hand.end(), ofSuit(led)));
    const std::size_t others = hand.size() - followers;

    auto dimWhere = [&](auto dim) {
        result.applyDimming = true;
        // One entry per card in hand order, so the caller can match flags to cards by position.
        result.dimmed.resize(hand.size());
        for (std::size_t i = 0; i < hand.size(); ++i) result.dimmed[i] = dim(hand[i]);
    };

    // Only a mixed hand needs dimming here: with 3 followers and 5 others the 5 are dimmed, while
    // a hand with no follower or nothing but followers stays as it is.
    if (cutMode) {
        // Without the led suit any card may go, and that card may fix the trump.
        if (followers > 0 && others > 0) dimWhere(notOfSuit(led));
        result.clearTrumpSet = trumpSet;
        return result;
    }

    if (followers > 0) {
        dimWhere(notOfSuit(led));
        return result;
    }
    // The trump is still hidden and the seat cannot follow, so the hidden card is asked for before
    // any card is ruled out.
    if (hukumSuite == CardSymbols::None) {
        result.requestHiddenCard = true;
        return result;
    }
    if (!trumpSet) {
        // Dimming is applied with no card marked, which leaves every card playable.
        dimWhere([](const Card&) { return false; });
        return result;
    }
    // The human who brought the trump out must play one if able.
    if (std::any_of(hand.begin(), hand.end(), ofSuit(hukumSuite))) dimWhere(notOfSuit(hukumSuite));
    // Requested even when the hand holds no trump; in that case nothing is dimmed and any card may
    // go.
    result.clearTrumpSet = true;
    return result;
}

// Ask this before storing the new trump: once hukumSuite is set, the answer is false.
bool fixesTrump(int gameMode, CardSymbols hukumSuite, const Card& played, const Card& ledCard) {
    return gameMode == CUT_MODE && hukumSuite == CardSymbols::None && played.mSymbol != ledCard.mSymbol;
}

// Entry k of the result is the present position of the card that belongs at place k. Larger suits
// come first, equal ones in order of appearance, and ranks rise within a suit. For spade 9, heart
// king, heart 3, club 5 the result is 2, 1, 0, 3.
std::vector<std::size_t> sortOrder(std::span<const Card> hand) {
    struct Group {
        CardSymbols suit;
        std::size_t size;
    };
    std::array<Group, SUIT_SLOTS> groups{};
    std::size_t groupCount = 0;
    std::array<std::size_t, SUIT_SLOTS> groupOfSuit;
    // SUIT_SLOTS is no valid group number, so it marks a suit not met yet.
    groupOfSuit.fill(SUIT_SLOTS);
    for (const Card& card : hand) {
        std::size_t& g = groupOfSuit[slot(card.mSymbol)];
        if (g == SUIT_SLOTS) {
            g = groupCount;
            groups[groupCount++] = {card.mSymbol, 0};
        }
        ++groups[g].size;
    }
    // This reorders the groups, so the numbers in groupOfSuit no longer fit afterwards; they are
    // not used again.
    std::stable_sort(groups.begin(), groups.begin() + std::ptrdiff_t(groupCount),
                     [](const Group& a, const Group& b) { return a.size > b.size; });

    std::vector<std::size_t> order;
    order.reserve(hand.size());
    for (std::size_t g = 0; g < groupCount; ++g) {
        const auto first = order.size();
        for (std::size_t i = 0; i < hand.size(); ++i)
            if (hand[i].mSymbol == groups[g].suit) order.push_back(i);
        // Sorts just the suit appended in this round; the groups before `first` keep their places.
        std::stable_sort(order.begin() + std::ptrdiff_t(first), order.end(),
                         [&](std::size_t a, std::size_t b) { return hand[a].mRank < hand[b].mRank; });
    }
    return order;
}

void sortHand(std::vector<Card>& hand) {
    const std::vector<std::size_t> order = sortOrder(hand);
    std::vector<Card> sorted;
    sorted.reserve(hand.size());
    for (std::size_t from : order) sorted.push_back(hand[from]);
    hand = std::move(sorted);
}

// The hand starts 60 units in and each missing card moves it 30 units right, so it stays centred.
HandPosition handCardPosition(int handSize, int position, float targetLocalY) {
    // With three cards missing the hand starts at 60 + 30 * 3 = 150 instead of 60.
    const int x = 60 + 30 * (NUM_OF_CARDS - handSize) + CARD_DISTANCE * position;
    return {float(x), targetLocalY + float(CARD_DISTANCE + 5)};
}

// While dealing, the start stays at 60, so each card lands where handCardPosition() puts it in a
// full hand and need not move as others arrive.
HandPosition dealCardPosition(int cardsInHand, float targetLocalY) {
    const int x = 60 + CARD_DISTANCE * cardsInHand;
    return {float(x), targetLocalY + float(CARD_DISTANCE + 5)};
}

std::optional<std::size_t> getHighestCard(std::span<const Card> hand, CardSymbols hukumSuite) {
    if (hukumSuite == CardSymbols::None) return highestWhere(hand, anyCard);
    const auto best = highestWhere(hand, notOfSuit(hukumSuite));
    // Nothing but trumps left: the smallest goes and the high ones are saved. An empty hand gives
    // an empty result here too.
    if (!best) return lowestWhere(hand, anyCard);
    // A ten is kept back rather than led into a trump.
    if (isMindi(hand[*best])) return lowestWhere(hand, notOfSuit(hukumSuite));
    return best;
}

std::optional<std::size_t> getLowestCard(std::span<const Card> hand) { return lowestWhere(hand, anyCard); }

// Leads high only with a card above a ten, else with the lowest card of the whole hand, trumps
// included. With hearts as trump, a spade 9 and a heart 3, the 9 is too low to lead, so the heart
// 3 goes.
std::optional<std::size_t> pickLeadingCard(std::span<const Card> hand, CardSymbols hukumSuite) {
    const auto highest = getHighestCard(hand, hukumSuite);
    if (!highest) return std::nullopt;
    if (hand[*highest].mRank > MINDI_RANK) return highest;
    return getLowestCard(hand);
}

// Expects cards already narrowed down to those that may follow; each one counts as a follower.
std::optional<std::size_t> getLeadingCardsFollower(std::span<const Card> probableCards,
                                                   std::span<const Card> thrownCards) {
    return chooseFollower(probableCards, anyCard, thrownCards);
}

// Empty in two cases: nothing has been led, or the hand lacks the led suit.
std::optional<std::size_t> pickFollowingCard(std::span<const Card> hand, std::span<const Card> thrownCards) {
    if (thrownCards.empty()) return std::nullopt;
    return chooseFollower(hand, ofSuit(thrownCards[0].mSymbol), thrownCards);
}

std::optional<std::size_t> pickBestProbableCard(std::span<const Card> hand, std::span<const Card> thrownCards,
                                                CardSymbols hukumSuite) {
    if (thrownCards.empty()) return pickLeadingCard(hand, hukumSuite);
    return pickFollowingCard(hand, thrownCards);
}

// In a hand ordered by sortOrder() the last suit is the shortest, so trump is made from the suit
// with the fewest cards. For spade 9, heart 4, club king, club 6 the last new suit is clubs, and
// the club 6 at position 3 is chosen.
std::optional<std::size_t> getTrumpCard(std::span<const Card> hand) {
    // The last suit group is the suit whose first card comes latest in the hand.
    std::array<bool, SUIT_SLOTS> seen{};
    std::optional<CardSymbols> lastSuit;
    for (const Card& card : hand) {
        if (seen[slot(card.mSymbol)]) continue;
        seen[slot(card.mSymbol)] = true;
        lastSuit = card.mSymbol;
    }
    if (!lastSuit) return std::nullopt;
    return lowestWhere(hand, ofSuit(*lastSuit));
}

// Empty once a trump exists, so it cannot be fixed a second time.
std::optional<std::size_t> pickTrumpCard(std::span<const Card> hand, CardSymbols hukumSuite) {
    if (hukumSuite != CardSymbols::None) return std::nullopt;
    return getTrumpCard(hand);
}

// The lowest trump if the hand has one, otherwise the lowest card of all; empty only for an empty
// hand.
std::optional<std::size_t> getHukumCard(std::span<const Card> hand, CardSymbols hukumSuite) {
    if (hukumSuite != CardSymbols::None)
        if (auto trump = lowestWhere(hand, ofSuit(hukumSuite))) return trump;
    return lowestWhere(hand, anyCard);
}

std::optional<std::size_t> pickHukumCard(std::span<const Card> hand, CardSymbols hukumSuite) {
    return getHukumCard(hand, hukumSuite);
}

// Tries in order: lead or follow suit, then fix the trump in cut mode or ask for the hidden card
// in the other, then play a trump or the least card. At most one of fromBestProbable, setsTrump
// and requestHiddenCard is set, and it tells the caller which path was taken.
ComputerChoice chooseComputerCard(std::span<const Card> hand, std::span<const Card> thrownCards,
                                  CardSymbols hukumSuite, int gameMode) {
    ComputerChoice choice;
    choice.card = pickBestProbableCard(hand, thrownCards, hukumSuite);
    choice.fromBestProbable = choice.card.has_value();
    if (!choice.card && hukumSuite == CardSymbols::None) {
        // Returns without a card, because what to play depends on the suit about to be revealed.
        if (gameMode != CUT_MODE) {
            choice.requestHiddenCard = true;
            return choice;
        }
        choice.card = pickTrumpCard(hand, hukumSuite);
        choice.setsTrump = choice.card.has_value();
    }
    // Reached with a known trump and no follower. With an empty hand the choice stays empty.
    if (!choice.card) choice.card = pickHukumCard(hand, hukumSuite);
    return choice;
}

// The led suit is not looked for again: chooseComputerCard() asks for the reveal after finding no
// follower, so a trump or the least card is next.
std::optional<std::size_t> chooseAfterReveal(std::span<const Card> hand, std::span<const Card> thrownCards,
                                             CardSymbols hukumSuite) {
    if (thrownCards.empty()) return pickLeadingCard(hand, hukumSuite);
    return getHukumCard(hand, hukumSuite);
}

std::optional<std::size_t> drawHiddenCardIndex(std::size_t handSize) {
    if (handSize == 0) return std::nullopt;
    // The upper bound is exclusive: a hand of 5 gives 0 to 4.
    return std::size_t(engine::Random::range(0, int(handSize)));
}

int firstSeatWithHiddenCard(std::span<const bool> hasHiddenCard) {
    for (std::size_t seat = 0; seat < hasHiddenCard.size(); ++seat)
        if (hasHiddenCard[seat]) return int(seat);
    return -1;
}

// Suits are ignored: a seven of hearts repeats a seven of spades.
bool repeatsDrawnFace(std::span<const Card> picked, const Card& candidate) {
    return std::any_of(picked.begin(), picked.end(),
                       [&](const Card& card) { return card.mFaceValue == candidate.mFaceValue; });
}

// Position in drawCards is the seat number, so the cards must be in seat order. If several seats
// share the winning face number, the first of them starts; -1 means no cards were drawn.
int firstTurnSeat(std::span<const Card> drawCards) {
    const auto best = highestWhere(drawCards, anyCard);
    if (!best) return -1;
    for (std::size_t seat = 0; seat < drawCards.size(); ++seat)
        if (drawCards[seat].mFaceValue == drawCards[*best].mFaceValue) return int(seat);
    return -1;
}

// Call once per finished trick. If our side wins one holding two mindis, our hands grow by 1 and
// our mindis by 2.
void GameScore::setScore(int winnerSeat, int mindiCount) {
    ++mNumOfHands;
    if (isOurTeam(winnerSeat)) {
        ++mOurScore;
        mOurMindiScore += mindiCount;
    } else {
        ++mTheirScore;
        mTheirMindiScore += mindiCount;
    }
}

// The qualifier is needed: inside the class, the member's name hides the free function.
bool GameScore::isGameOver() const { return rules::isGameOver(mNumOfHands, mOurMindiScore, mTheirMindiScore); }

bool GameScore::isWon() const { return isGameWon(mOurScore, mTheirScore, mOurMindiScore, mTheirMindiScore); }

bool holdsAllMindis(int mindiScore) { return mindiScore >= ALL_MINDIS; }

// The game can end early: once one side has every mindi, the remaining hands cannot change the
// winner.
bool isGameOver(int numOfHands, int ourMindiScore, int theirMindiScore) {
    return numOfHands >= NUM_OF_CARDS || holdsAllMindis(ourMindiScore) || holdsAllMindis(theirMindiScore);
}

// Mindis decide first, hands only when mindis are level. 3 to 1 in mindis wins even at 5 to 8 in
// hands; 2 to 2 with 6 to 7 loses. A tie in both counts as won.
bool isGameWon(int ourScore, int theirScore, int ourMindiScore, int theirMindiScore) {
    const bool mindisLevel = ourMindiScore == theirMindiScore;
    const int ours = mindisLevel ? ourScore : ourMindiScore;
    const int theirs = mindisLevel ? theirScore : theirMindiScore;
    return !(ours < theirs);
}

// Table 3 pays 5000; an index outside 0 to 6 pays 0.
int prizeForTable(int lvlcount) {
    static constexpr std::array<int, 7> PRIZES = {500, 1000, 2000, 5000, 10000, 20000, 100000};
    if (lvlcount < 0 || lvlcount >= int(PRIZES.size())) return 0;
    return PRIZES[std::size_t(lvlcount)];
}

} // namespace rules
