/*
 * Checks the table's card rules as plain functions over Card records, with no scene running: who
 * takes a trick, which cards may go, what a computer seat plays, hand order and layout, and
 * scoring. Many tests are tables of rows. Short card names go through cardsOf or trickOf into
 * records, the rule runs on them, and the answer is turned back into a name or a digit string so
 * that a failing row reads as cards. Rules that pick a card return an index into the hand they
 * were given, so the hand must stay unchanged until nameAt has read it. One Random seed and the
 * trump stored in a Mindi object are the state a test has to set up first.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/random.h"
#include "table/card.h"
#include "table/deck_codes.h"
#include "table/mindi.h"
#include "table/rules.h"

namespace {

using Names = std::vector<std::string>;

// "H10" style names into records; "H13/1" names the king of hearts of pack 1.
std::vector<Card> cardsOf(const Names& names) {
    std::vector<Card> out;
    for (const std::string& name : names) {
        const auto slash = name.find('/');
        // A name without a slash belongs to pack 0. With "H13/1" the slash is at 3, so the text
        // from 4 on, "1", is the pack number.
        const int pack = slash == std::string::npos ? 0 : std::stoi(name.substr(slash + 1));
        // When there is no slash the npos length makes substr return the whole name.
        auto card = rules::cardFromName(name.substr(0, slash), pack);
        EXPECT_TRUE(card.has_value()) << name;
        // An unknown name still adds a blank card after the failed check, so the positions of the
        // later cards keep matching the names in the row.
        out.push_back(card.value_or(Card{}));
    }
    return out;
}

// A trick's cards in play order, each marked with the seat that played it.
std::vector<Card> trickOf(int leader, const Names& names) {
    std::vector<Card> out = cardsOf(names);
    // Seats wrap round the table of four: with leader 3 the cards belong to seats 3, 0, 1 and 2.
    for (std::size_t k = 0; k < out.size(); ++k) out[k].mPlayerID = (leader + int(k)) % 4;
    return out;
}

// Turns a picker's answer into text that can be compared with a table row. An absent index becomes
// "none"; a present one must lie inside this same hand, because the access is unchecked.
std::string nameAt(const std::vector<Card>& hand, std::optional<std::size_t> index) {
    return index ? hand[*index].toString() : std::string("none");
}

// Short suit names for the rows below. NONE in a trump column stands for a trump that has not been
// fixed yet.
constexpr CardSymbols D = CardSymbols::Diamond, C = CardSymbols::Club, H = CardSymbols::Heart,
                      S = CardSymbols::Spade, NONE = CardSymbols::None;

// ---- Trick rule ----

struct TrickCase {
    const char* what;
    // Only the leader is listed; trickOf derives the other three seats from the play order.
    int leader;
    Names cards;
    CardSymbols trump;
    std::size_t winner;  // position in play order
    // Tens among the four cards, counted whoever played them and whatever their suit.
    int mindis;
};

// A trump beats the led suit, otherwise the highest card of the led suit wins, and the ace,
// written 1, ranks above the king: in H13 H5 H1 H10 the winner is position 2. Off-suit cards that
// are not trumps cannot win, so H3 holds against two black aces.
TEST(RulesTrick, WinnerAndMindiCount) {
    const TrickCase table[] = {
        {"a low trump beats the led suit", rules::YOU, {"H7", "H10", "H13", "S2"}, S, 3, 1},
        {"no trump played: highest heart", rules::LEFT, {"H13", "H5", "H1", "H10"}, D, 2, 1},
        {"led suit is the trump suit", rules::TOP, {"C5", "C1", "D13", "C10"}, C, 1, 1},
        {"off-suit cards never win", rules::RIGHT, {"H3", "S1", "C1", "S10"}, D, 0, 1},
        {"highest of several trumps", rules::YOU, {"H1", "D2", "D9", "H13"}, D, 2, 0},
        {"two tens in one trick", rules::LEFT, {"D10", "D13", "C10", "D4"}, S, 1, 2},
        {"equal cards: the first played wins", rules::YOU, {"H13/0", "H13/1", "H2", "H9"}, S, 0, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const std::vector<Card> trick = trickOf(row.leader, row.cards);
        Mindi mindi;
        mindi.setTrumpSuite(row.trump);
        // Starts at a value no count can have, so a call that leaves it untouched fails even in
        // the rows that expect 0.
        int mindiCount = -1;
        const auto index = mindi.decideWinningIndex(trick, mindiCount);
        ASSERT_TRUE(index.has_value());
        EXPECT_EQ(*index, row.winner);
        EXPECT_EQ(mindiCount, row.mindis);

        int again = -1;
        // The same trick goes through the variant that returns the card itself. Both must agree,
        // and the card must still carry its seat: in the first row position 3 from leader 0 gives
        // seat 3.
        const Card winning = mindi.decideWinningCard(trick, again);
        EXPECT_EQ(winning.toString(), trick[row.winner].toString());
        EXPECT_EQ(winning.mPlayerID, (row.leader + int(row.winner)) % 4);
        // The row with two kings of hearts needs this check: both have the same suit and rank, so
        // the pack number shows that the first one played was returned.
        EXPECT_EQ(winning.mDeck, trick[row.winner].mDeck);
        EXPECT_EQ(again, row.mindis);
    }
}

TEST(RulesTrick, NewRuleStartsWithDiamondsAndEmptyTrickHasNoWinner) {
    Mindi mindi;
    EXPECT_EQ(mindi.mTrumpSymbol, CardSymbols::Diamond);
    // An empty trick must still write the count, setting it to 0, so callers need not initialise
    // it.
    int mindiCount = -1;
    EXPECT_FALSE(mindi.decideWinningIndex({}, mindiCount).has_value());
    EXPECT_EQ(mindiCount, 0);
    // The card variant has no optional to return, so an empty trick is recognised by a card whose
    // suit is None.
    EXPECT_EQ(mindi.decideWinningCard({}, mindiCount).mSymbol, CardSymbols::None);
}

// Joins the trick rule to the score through mPlayerID. From the left leader the seats run 1, 2, 3,
// 0, so S2 at position 3 belongs to seat 0, which is YOU, and the led H10 counts as one mindi for
// our side.
TEST(RulesTrick, TrumpWinCreditsTheWinnersSide) {
    // Led 7 of hearts by the left seat; the right seat's 2 of spades takes the trick and the ten.
    const std::vector<Card> trick = trickOf(rules::LEFT, {"H7", "H10", "H13", "S2"});
    Mindi mindi;
    mindi.setTrumpSuite(S);
    int mindiCount = 0;
    const Card winning = mindi.decideWinningCard(trick, mindiCount);
    rules::GameScore score;
    score.setScore(winning.mPlayerID, mindiCount);
    EXPECT_EQ(winning.mPlayerID, rules::YOU);
    EXPECT_EQ(score.mOurScore, 1);
    EXPECT_EQ(score.mOurMindiScore, 1);
    EXPECT_EQ(score.mTheirScore + score.mTheirMindiScore, 0);
    EXPECT_EQ(score.mNumOfHands, 1);
}

// ---- The human's turn ----

struct EligibleCase {
    const char* what;
    int mode;
    Names hand;
    Names table;
    CardSymbols hukum;
    // Marks a trump that was set just now, as opposed to one known from before. In hide mode this
    // decides whether a hand that cannot follow is held to its trumps.
    bool trumpSet;
    const char* playable;  // one digit per hand card, 1 = bright
    bool applyDimming;
    bool requestHiddenCard;
    // Tells the caller to reset its own flag; the rule takes the flag as an argument and reports
    // back instead of changing it.
    bool clearTrumpSet;
};

// The two hide rows with H5 C9 H2 against a led D7 show what the flag does. With trumpSet true the
// club is dimmed, giving "101" and a request to clear the flag; with it false the result is "111".
// That last row also shows that applyDimming can be true while no card ends up dimmed.
TEST(RulesEligible, CutAndHideModeCases) {
    const int CUT = rules::CUT_MODE, HIDE = rules::HIDE_MODE;
    const EligibleCase table[] = {
        {"cut: leading", CUT, {"S2", "H5", "D9"}, {}, NONE, false, "111", false, false, false},
        {"hide: leading", HIDE, {"S2", "H5", "D9"}, {}, NONE, false, "111", false, false, false},
        {"cut: two spades to follow", CUT, {"H5", "S2", "D9", "S13"}, {"S7"}, NONE, false, "0101", true, false,
         false},
        {"cut: no spade, no trump yet", CUT, {"H5", "D9", "C3"}, {"S7"}, NONE, false, "111", false, false, false},
        {"cut: only spades in hand", CUT, {"S5", "S9"}, {"S7"}, H, false, "11", false, false, false},
        {"cut: the check clears mTrumpSet", CUT, {"H5", "S2"}, {"S7", "D4"}, D, true, "01", true, false, true},
        {"hide: follow suit", HIDE, {"H5", "S2", "D9"}, {"D7"}, NONE, false, "001", true, false, false},
        {"hide: follower keeps mTrumpSet", HIDE, {"H5", "D9"}, {"D7"}, S, true, "01", true, false, false},
        {"hide: no follower, trump hidden", HIDE, {"H5", "C9"}, {"D7"}, NONE, false, "11", false, true, false},
        {"hide: after the reveal only trumps", HIDE, {"H5", "C9", "H2"}, {"D7"}, H, true, "101", true, false,
         true},
        {"hide: after the reveal, no trump held", HIDE, {"S5", "C9"}, {"D7"}, H, true, "11", false, false, true},
        {"hide: trump revealed earlier", HIDE, {"H5", "C9", "H2"}, {"D7"}, H, false, "111", true, false, false},
        {"hide: hider leads with nothing left", HIDE, {}, {}, NONE, false, "", false, true, false},
        {"hide: hider follows with nothing left", HIDE, {}, {"D7"}, NONE, false, "", false, true, false},
        {"other mode values play by hide rules", 0, {"H5", "C9"}, {"D7"}, NONE, false, "11", false, true, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const std::vector<Card> hand = cardsOf(row.hand);
        const std::vector<Card> thrown = cardsOf(row.table);
        const rules::EligibleCards result = rules::eligibleCards(hand, thrown, row.mode, row.hukum, row.trumpSet);
        std::string playable;
        // Positions follow the hand as passed in, so "0101" for H5 S2 D9 S13 leaves the two spades
        // bright. An empty hand gives an empty string.
        for (std::size_t i = 0; i < hand.size(); ++i) playable += result.isPlayable(i) ? '1' : '0';
        EXPECT_EQ(playable, row.playable);
        EXPECT_EQ(result.applyDimming, row.applyDimming);
        // The per-card flags must cover the hand when dimming applies; without dimming their
        // number is left open here.
        if (result.applyDimming) {
            EXPECT_EQ(result.dimmed.size(), hand.size());
        }
        EXPECT_EQ(result.requestHiddenCard, row.requestHiddenCard);
        EXPECT_EQ(result.clearTrumpSet, row.clearTrumpSet);
    }
}

// Three conditions must hold together: cut mode, no trump so far, and a card whose suit differs
// from the led one. A leader's card is itself the led card, so a lead can never fix the trump.
TEST(RulesEligible, OnlyACutModeOffSuitCardFixesTheTrump) {
    const Card heart = cardsOf({"H5"})[0], spade = cardsOf({"S7"})[0];
    EXPECT_TRUE(rules::fixesTrump(rules::CUT_MODE, NONE, heart, spade));
    EXPECT_FALSE(rules::fixesTrump(rules::CUT_MODE, NONE, spade, spade));  // leading or following
    EXPECT_FALSE(rules::fixesTrump(rules::CUT_MODE, D, heart, spade));     // already fixed
    EXPECT_FALSE(rules::fixesTrump(rules::HIDE_MODE, NONE, heart, spade)); // the reveal fixes it
}

// ---- Hand order and layout ----

TEST(RulesHand, OrderGroupsLargestFirstThenFirstDealt) {
    // Larger suit groups come first and equal groups keep the order in which their suits first
    // appeared. In the first row five clubs precede four hearts, then diamonds precede spades
    // because D12 was dealt before S9. Ranks rise inside a group with the ace last, as in H5 H8
    // H10 H1.
    struct Case {
        const char* what;
        Names dealt;
        const char* sorted;
    };
    const Case table[] = {
        {"4 hearts, 5 clubs, 2 spades, 2 diamonds",
         {"D12", "H5", "S9", "C7", "H1", "C2", "D4", "S3", "H10", "C13", "C5", "H8", "C11"},
         "C2 C5 C7 C11 C13 H5 H8 H10 H1 D4 D12 S3 S9"},
        {"equal groups keep first-occurrence order", {"S1", "H2", "S3", "H13"}, "S3 S1 H2 H13"},
        {"single card", {"D7"}, "D7"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        std::vector<Card> hand = cardsOf(row.dealt);
        rules::sortHand(hand);
        std::string names;
        // The separator goes in front of each name except the first, so the text has no trailing
        // space to upset the comparison.
        for (const Card& c : hand) names += (names.empty() ? "" : " ") + c.toString();
        EXPECT_EQ(names, row.sorted);
    }
    EXPECT_TRUE(rules::sortOrder({}).empty());
}

// The order is a list of indexes into the unsorted hand. Three hearts outnumber one club, so 0, 2
// and 3 come before 1, and the equal fives stay as dealt although their packs read 2, 0, 1.
TEST(RulesHand, OrderKeepsEqualRanksInPlace) {
    const std::vector<Card> hand = cardsOf({"H5/2", "C3", "H5/0", "H5/1"});
    const std::vector<std::size_t> order = rules::sortOrder(hand);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 2, 3, 1}));
}

TEST(RulesHand, LayoutPositions) {
    struct Case {
        int n, i;
        float x;
    };
    // Cards stand 70 units apart and each card fewer than 13 moves the first one 30 to the right:
    // seven cards start at 60 + 6 * 30 = 240, so index 3 stands at 240 + 210 = 450.
    const Case table[] = {{13, 0, 60}, {13, 12, 900}, {12, 0, 90}, {12, 11, 860}, {1, 0, 420}, {7, 3, 450}};
    for (const auto& row : table) {
        // The third argument is a base height and the card rests 75 above it: -310 becomes -235,
        // just as 10 becomes 85 in the deal check below.
        const rules::HandPosition p = rules::handCardPosition(row.n, row.i, -310.0f);
        EXPECT_FLOAT_EQ(p.x, row.x) << row.n << "," << row.i;
        EXPECT_FLOAT_EQ(p.y, -235.0f);
    }
    // While dealing there is no hand size to pass, so the slots are those of a full hand of 13,
    // from 60 to 900.
    EXPECT_FLOAT_EQ(rules::dealCardPosition(0, 10.0f).x, 60.0f);
    EXPECT_FLOAT_EQ(rules::dealCardPosition(12, 10.0f).x, 900.0f);
    EXPECT_FLOAT_EQ(rules::dealCardPosition(12, 10.0f).y, 85.0f);
}

// ---- Computer players ----

struct ChoiceCase {
    const char* what;
    int mode;
    Names hand;
    Names table;
    CardSymbols hukum;
    const char* card;  // "none" when absent
    bool requestHiddenCard;
    // True when playing this card also makes its suit the trump, which the caller then has to
    // record.
    bool setsTrump;
};

// Follows the choice through leading, following, trumping and asking for the reveal. A ten is
// given up only where it looks like winning: the fourth player puts C10 on C5 C7 C9, but C2 once a
// queen lies there. In the cut row hearts, spades and diamonds occur in that order, so diamonds
// become trump and the lowest, D4, is played.
TEST(RulesComputer, WholeTurnChoice) {
    const int CUT = rules::CUT_MODE, HIDE = rules::HIDE_MODE;
    const ChoiceCase table[] = {
        {"lead without trump: the ace", CUT, {"H7", "S1", "D3"}, {}, NONE, "S1", false, false},
        {"lead without trump, best a ten: the lowest", CUT, {"H10", "C4", "S2", "D7"}, {}, NONE, "S2", false, false},
        {"lead, best non-trump a ten: lowest of all", CUT, {"H10", "D6", "C4", "S13", "S2"}, {}, S, "S2", false,
         false},
        {"lead, best non-trump a court card", CUT, {"S1", "H12", "D9"}, {}, S, "H12", false, false},
        {"lead with only trumps: the lowest trump", HIDE, {"S9", "S13", "S4"}, {}, S, "S4", false, false},
        {"follow a led ten with the king", CUT, {"H13", "H8", "C1", "H3"}, {"H10"}, NONE, "H13", false, false},
        {"follow a led ten without a court card", CUT, {"H9", "S1", "H8"}, {"H10"}, NONE, "H8", false, false},
        {"a discarded ten also draws the king", HIDE, {"H2", "H13"}, {"H4", "D10"}, S, "H13", false, false},
        {"fourth over three small: the ten", CUT, {"C2", "C10"}, {"C5", "C7", "C9"}, NONE, "C10", false, false},
        {"fourth over a trumped trick: the ten still", CUT, {"C10", "C2"}, {"C5", "C7", "S9"}, S, "C10", false,
         false},
        {"fourth over a queen: the lowest", CUT, {"C10", "C2"}, {"C5", "C7", "C12"}, NONE, "C2", false, false},
        {"second over a small card: the lowest", CUT, {"C10", "C2"}, {"C5"}, NONE, "C2", false, false},
        {"cut: the last suit to occur fixes the trump", CUT, {"H5", "S9", "H2", "D13", "D4", "S3"}, {"C7"}, NONE,
         "D4", false, true},
        {"cut: trump known, lowest trump", CUT, {"H5", "D13", "D4", "S3"}, {"C7", "D2"}, D, "D4", false, false},
        {"cut: trump known, no trump: lowest card", CUT, {"H5", "S9", "S3"}, {"C7"}, D, "S3", false, false},
        {"hide: cannot follow, trump hidden: reveal", HIDE, {"H5", "S9"}, {"C7"}, NONE, "none", true, false},
        {"hide: hider leads with nothing left: reveal", HIDE, {}, {}, NONE, "none", true, false},
        {"hide: cannot follow, trump known", HIDE, {"H5", "S9", "S2"}, {"C7"}, S, "S2", false, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const std::vector<Card> hand = cardsOf(row.hand);
        const std::vector<Card> thrown = cardsOf(row.table);
        // The trump comes before the mode here, while eligibleCards takes the mode first.
        const rules::ComputerChoice choice = rules::chooseComputerCard(hand, thrown, row.hukum, row.mode);
        EXPECT_EQ(nameAt(hand, choice.card), row.card);
        EXPECT_EQ(choice.requestHiddenCard, row.requestHiddenCard);
        EXPECT_EQ(choice.setsTrump, row.setsTrump);
    }
}

// Covers the second decision of a seat that asked for the hidden card. With hearts as trump it
// plays its lowest heart, H2 rather than H5; without a trump it falls back on the lowest card of
// the hand.
TEST(RulesComputer, AfterTheRevealTheSeatTrumpsIfItCan) {
    const std::vector<Card> thrown = cardsOf({"C7"});
    const std::vector<Card> withTrumps = cardsOf({"H5", "S9", "H2", "S4"});
    EXPECT_EQ(nameAt(withTrumps, rules::chooseAfterReveal(withTrumps, thrown, H)), "H2");
    EXPECT_EQ(nameAt(withTrumps, rules::chooseAfterReveal(withTrumps, thrown, D)), "H2");  // lowest card
    const std::vector<Card> noTrumps = cardsOf({"H5", "S9", "S4"});
    EXPECT_EQ(nameAt(noTrumps, rules::chooseAfterReveal(noTrumps, thrown, D)), "S4");
    // The hider whose returned card is all it holds leads it.
    const std::vector<Card> returned = cardsOf({"D6"});
    EXPECT_EQ(nameAt(returned, rules::chooseAfterReveal(returned, {}, D)), "D6");
    EXPECT_EQ(nameAt(returned, rules::chooseAfterReveal(returned, thrown, D)), "D6");
}

// With spades excluded as trump the best card is H10, and since a ten is held back the answer
// drops to the lowest non-trump, C4. Without a trump S13 is simply the highest. The whole-turn
// table expects S2 for this hand with spades as trump, so a lead is not just this function's
// result.
TEST(RulesComputer, HighestCardKeepsATenBack) {
    const std::vector<Card> hand = cardsOf({"H10", "D6", "C4", "S13", "S2"});
    EXPECT_EQ(nameAt(hand, rules::getHighestCard(hand, S)), "C4");
    EXPECT_EQ(nameAt(hand, rules::getHighestCard(hand, NONE)), "S13");
    EXPECT_EQ(nameAt(hand, rules::getLowestCard(hand)), "S2");
}

TEST(RulesComputer, FollowerAndTrumpPickersOnTheirOwn) {
    const std::vector<Card> led = cardsOf({"H10"});
    const std::vector<Card> hearts = cardsOf({"H3", "H13", "H8"});
    EXPECT_EQ(nameAt(hearts, rules::getLeadingCardsFollower(hearts, led)), "H13");
    const std::vector<Card> hand = cardsOf({"S4", "H3", "C9"});
    EXPECT_EQ(nameAt(hand, rules::pickFollowingCard(hand, led)), "H3");
    // No diamond in the hand, and on the next line no led card at all: both are reported as an
    // absent choice.
    EXPECT_FALSE(rules::pickFollowingCard(hand, cardsOf({"D2"})).has_value());
    EXPECT_FALSE(rules::pickFollowingCard(hand, {}).has_value());

    const std::vector<Card> dealt = cardsOf({"H5", "S9", "H2", "D13", "D4", "S3"});
    EXPECT_EQ(nameAt(dealt, rules::getTrumpCard(dealt)), "D4");
    EXPECT_EQ(nameAt(dealt, rules::pickTrumpCard(dealt, NONE)), "D4");
    // Once a trump is fixed this picker declines, which keeps a second off-suit card from choosing
    // a new one.
    EXPECT_FALSE(rules::pickTrumpCard(dealt, S).has_value());
    EXPECT_EQ(nameAt(dealt, rules::pickHukumCard(dealt, S)), "S3");
    // No club is held, so the lowest card of the whole hand is returned instead of nothing.
    EXPECT_EQ(nameAt(dealt, rules::getHukumCard(dealt, C)), "H2");
}

// An absent value matters here because any index, even 0, would point outside an empty hand.
TEST(RulesComputer, EveryChoiceIsAbsentForAnEmptyHand) {
    const std::vector<Card> empty;
    const std::vector<Card> led = cardsOf({"H10"});
    EXPECT_FALSE(rules::getHighestCard(empty, NONE).has_value());
    EXPECT_FALSE(rules::getHighestCard(empty, S).has_value());
    EXPECT_FALSE(rules::getLowestCard(empty).has_value());
    EXPECT_FALSE(rules::pickLeadingCard(empty, S).has_value());
    EXPECT_FALSE(rules::getLeadingCardsFollower(empty, led).has_value());
    EXPECT_FALSE(rules::pickFollowingCard(empty, led).has_value());
    EXPECT_FALSE(rules::getTrumpCard(empty).has_value());
    EXPECT_FALSE(rules::getHukumCard(empty, S).has_value());
    EXPECT_FALSE(rules::chooseComputerCard(empty, {}, S, rules::CUT_MODE).card.has_value());
    EXPECT_FALSE(rules::chooseAfterReveal(empty, led, S).has_value());
}

// ---- Hide mode helpers and the first-turn draw ----

TEST(RulesHide, HiddenCardDrawCoversTheWholeHand) {
    // A fixed seed makes the 2000 draws the same on each run, so the coverage check below cannot
    // fail by chance.
    engine::Random::seed(3);
    EXPECT_FALSE(rules::drawHiddenCardIndex(0).has_value());
    std::set<std::size_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const auto pick = rules::drawHiddenCardIndex(13);
        ASSERT_TRUE(pick.has_value());
        ASSERT_LT(*pick, 13u);
        seen.insert(*pick);
    }
    // Thirteen different values, each below 13, mean that both the first and the last card of the
    // hand can be hidden.
    EXPECT_EQ(seen.size(), 13u);
}

// The flags are indexed by seat and searched from seat 0 upwards, so left is found before right.
// With no hidden card the answer is -1, which must not be used as a seat.
TEST(RulesHide, RevealTakesTheFirstSeatHoldingAHiddenCard) {
    const bool onlyTop[] = {false, false, true, false};
    const bool leftAndRight[] = {false, true, false, true};
    const bool none[] = {false, false, false, false};
    EXPECT_EQ(rules::firstSeatWithHiddenCard(onlyTop), rules::TOP);
    EXPECT_EQ(rules::firstSeatWithHiddenCard(leftAndRight), rules::LEFT);
    EXPECT_EQ(rules::firstSeatWithHiddenCard(none), -1);
}

TEST(RulesDraw, HighestDrawCardTakesTheFirstTurn) {
    struct Case {
        Names draw;
        int seat;
    };
    // The rank decides whatever the suit, with the ace above the king, and the position in the
    // draw is the seat: in the third row C10 is the best card and stands at position 3, the right
    // seat.
    const Case table[] = {
        {{"S1", "H13", "D5", "C9"}, rules::YOU},
        {{"S13", "H1", "D5", "C9"}, rules::LEFT},
        {{"S2", "H3", "D4", "C10"}, rules::RIGHT},
        {{"S2", "H12", "D11", "C10"}, rules::LEFT},
    };
    for (const auto& row : table) EXPECT_EQ(rules::firstTurnSeat(cardsOf(row.draw)), row.seat);
    EXPECT_EQ(rules::firstTurnSeat({}), -1);

    const std::vector<Card> picked = cardsOf({"S1", "H9"});
    // Only the rank counts as a repeat: D1 clashes with S1 although the suits differ. Refusing
    // repeats is what keeps the highest draw card unique.
    EXPECT_TRUE(rules::repeatsDrawnFace(picked, cardsOf({"D1"})[0]));
    EXPECT_FALSE(rules::repeatsDrawnFace(picked, cardsOf({"D13"})[0]));
}

// ---- Seats and scoring ----

TEST(RulesSeats, TeamsPartnersAndTurnOrder) {
    // Play passes from YOU to left, top and right and back to YOU, so the partner is always two
    // turns away and the sides alternate.
    const struct {
        int seat;
        bool ours;
        int partner, next;
    } table[] = {{rules::YOU, true, rules::TOP, rules::LEFT},
                 {rules::LEFT, false, rules::RIGHT, rules::TOP},
                 {rules::TOP, true, rules::YOU, rules::RIGHT},
                 {rules::RIGHT, false, rules::LEFT, rules::YOU}};
    for (const auto& row : table) {
        EXPECT_EQ(rules::isOurTeam(row.seat), row.ours) << row.seat;
        EXPECT_EQ(rules::partnerOf(row.seat), row.partner) << row.seat;
        EXPECT_EQ(rules::nextSeat(row.seat), row.next) << row.seat;
    }
}

// TOP and YOU add up on one side, 2 + 1 mindis in two tricks, and LEFT and RIGHT on the other, 0 +
// 1. A trick without a ten still counts as a hand won.
TEST(RulesScore, SetScoreCreditsTheWinnersTeam) {
    rules::GameScore score;
    score.setScore(rules::TOP, 2);
    score.setScore(rules::LEFT, 0);
    score.setScore(rules::RIGHT, 1);
    score.setScore(rules::YOU, 1);
    EXPECT_EQ(score.mNumOfHands, 4);
    EXPECT_EQ(score.mOurScore, 2);
    EXPECT_EQ(score.mOurMindiScore, 3);
    EXPECT_EQ(score.mTheirScore, 2);
    EXPECT_EQ(score.mTheirMindiScore, 1);
    EXPECT_FALSE(score.isGameOver());
}

// The mindis must be on one side: 3 and 1 after twelve tricks does not end the game although the
// four tens are gone. A count above four ends it as well.
TEST(RulesScore, GameEndsAfterThirteenTricksOrAllMindis) {
    const struct {
        int hands, ourMindis, theirMindis;
        bool over;
    } table[] = {{13, 2, 2, true}, {12, 3, 1, false}, {9, 4, 0, true},
                 {5, 0, 4, true},  {6, 5, 0, true},   {0, 0, 0, false}};
    for (const auto& row : table)
        EXPECT_EQ(rules::isGameOver(row.hands, row.ourMindis, row.theirMindis), row.over)
            << row.hands << " " << row.ourMindis << " " << row.theirMindis;
    EXPECT_TRUE(rules::holdsAllMindis(4));
    EXPECT_FALSE(rules::holdsAllMindis(3));
}

// Tricks matter only when the mindis are equal: 3 to 1 wins with 4 tricks against 9, while 2 to 2
// loses with 6 against 7. Equal on both counts goes to our side.
TEST(RulesScore, MindisDecideThenHandsAndATieIsOurs) {
    const struct {
        int ourMindis, theirMindis, ourHands, theirHands;
        bool won;
    } table[] = {{3, 1, 4, 9, true}, {2, 2, 7, 6, true}, {2, 2, 6, 7, false}, {4, 0, 2, 7, true},
                 {1, 3, 9, 4, false}, {0, 0, 2, 2, true}, {2, 2, 3, 3, true}};
    for (const auto& row : table) {
        // The values are filled in by position: tricks of both sides, then mindis of both sides,
        // then the number of hands played.
        rules::GameScore score{row.ourHands, row.theirHands, row.ourMindis, row.theirMindis,
                               row.ourHands + row.theirHands};
        EXPECT_EQ(score.isWon(), row.won) << row.ourMindis << "-" << row.theirMindis << ", " << row.ourHands
                                          << "-" << row.theirHands;
    }
}

// Only indexes 0 to 6 carry a prize. Anything outside, negative values included, gives 0 instead
// of reading past a table.
TEST(RulesScore, PrizeByTableIndex) {
    const std::pair<int, int> table[] = {{0, 500},    {1, 1000},   {2, 2000}, {3, 5000}, {4, 10000},
                                         {5, 20000},  {6, 100000}, {7, 0},    {50, 0},   {-1, 0}};
    for (const auto& [index, prize] : table) EXPECT_EQ(rules::prizeForTable(index), prize) << index;
}

} // namespace
