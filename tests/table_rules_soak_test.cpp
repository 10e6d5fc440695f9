/*
 * Plays whole games between four computer seats on rules::TableGame, then judges each one again
 * from the dealt hands. A playout collects the game's events, recordOf joins them with the
 * finished tricks, and checkGame replays that record card by card, keeping its own trump and score
 * to compare at the end. A parameterized test does this for hundreds of random deals in both modes
 * with one and three packs, and two tests with fixed hands force special reveals. Deals and
 * choices draw on engine::Random, so it must be seeded before a game for the run to repeat.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/random.h"
#include "table/deck_codes.h"
#include "table/computer_player.h"
#include "table/rules.h"
#include "table/table_game.h"

namespace {

// With several packs two cards can have the same face, and compare alone takes them for equal. The
// pack number makes sure the replay removes the very copy that was played.
bool sameCard(const Card& a, const Card& b) { return a.compare(b) && a.mDeck == b.mDeck; }

// A game of four computer seats as its events tell it, checked below against the dealt hands.
struct PlayedTrick {
    int leader = rules::YOU;
    std::array<Card, 4> cards{};
    int winner = rules::YOU;
    int mindiCount = 0;
    int revealedBy = -1;    // hide mode: the seat whose turn brought the hidden card out
    int trumpFixedBy = -1;  // the seat whose turn fixed the trump in this trick
};

// The defaults of -1 and None mean that nothing was hidden or no trump was fixed. The dealt hands
// are those before hiding and play, so in hide mode the hider's still contains the hidden card.
struct PlayedGame {
    int gameMode = rules::CUT_MODE;
    int firstTurn = rules::YOU;
    std::array<std::vector<Card>, 4> dealt;
    int hider = -1;
    Card hiddenCard{};
    CardSymbols hukumSuite = CardSymbols::None;
    int trumpTrick = -1;
    std::vector<PlayedTrick> tricks;
    rules::GameScore score;
    bool won = false;
    bool stalled = false;  // a seat had no move: a rules fault
};

// The finished tricks give the cards, winners and tens; the events add what a trick does not hold:
// who hid a card, and in whose turn the trump was revealed or fixed.
PlayedGame recordOf(const rules::TableGame& game, const std::vector<rules::Event>& events) {
    PlayedGame record;
    record.gameMode = game.options().gameMode;
    record.firstTurn = game.firstTurn();
    record.dealt = game.dealtHands();
    for (const rules::Trick& t : game.tricks()) {
        PlayedTrick trick;
        trick.leader = t.leader;
        trick.cards = t.cards;
        trick.winner = t.winner;
        trick.mindiCount = t.mindiCount;
        record.tricks.push_back(trick);
    }
    // Events do not name their trick, so it is found by counting: whatever comes before the first
    // TrickWon belongs to trick 0, and each TrickWon moves on by one.
    std::size_t trick = 0;
    for (const rules::Event& e : events) {
        switch (e.kind) {
        case rules::EventKind::CardHidden:
            record.hider = e.seat;
            record.hiddenCard = e.card;
            break;
        case rules::EventKind::HiddenCardRevealed:
            // The counter can equal the number of finished tricks when the event belongs to a
            // trick that was never completed, as in a stalled game; the check keeps the index in
            // range.
            if (trick < record.tricks.size()) record.tricks[trick].revealedBy = e.seat;
            break;
        case rules::EventKind::TrumpFixed:
            if (trick < record.tricks.size()) record.tricks[trick].trumpFixedBy = e.seat;
            record.trumpTrick = int(trick);
            break;
        case rules::EventKind::TrickWon: ++trick; break;
        default: break;
        }
    }
    record.hukumSuite = game.trump();
    record.score = game.score();
    record.won = game.won();
    record.stalled = !game.isOver();
    return record;
}

// Both playout functions hand one event vector to the deal and to the moves that follow, because
// recordOf needs the events in a single unbroken order.
PlayedGame playOutGame(int gameMode, int firstTurn, const std::array<std::vector<Card>, 4>& hands) {
    rules::TableGame game({gameMode, 1, firstTurn});
    std::vector<rules::Event> events;
    game.apply(rules::Move::deal(hands), events);
    rules::playComputerMoves(game, &events);
    return recordOf(game, events);
}

PlayedGame playRandomGame(int gameMode, int numOfDeck, int firstTurn) {
    rules::TableGame game({gameMode, numOfDeck, firstTurn});
    std::vector<rules::Event> events;
    game.apply(rules::randomDeal(numOfDeck), events);
    rules::playComputerMoves(game, &events);
    return recordOf(game, events);
}

// Serves for the cards on the table as well as for a hand: checkGame also uses it to see whether a
// trick was trumped.
bool holdsSuit(const std::vector<Card>& hand, CardSymbols suit) {
    return std::any_of(hand.begin(), hand.end(), [&](const Card& c) { return c.mSymbol == suit; });
}

// Replays a recorded game against the dealt hands and checks it card by card.
void checkGame(const PlayedGame& game, int numOfDeck) {
    const bool cutMode = game.gameMode == rules::CUT_MODE;
    ASSERT_FALSE(game.stalled);

    std::array<std::vector<Card>, 4> hands = game.dealt;
    for (const auto& hand : hands) ASSERT_EQ(hand.size(), 13u);

    bool hidden = false;
    // In hide mode the seat with the first turn hides a card. It leaves the replayed hand, which
    // starts with 12 cards, until a reveal puts it back.
    if (!cutMode) {
        ASSERT_EQ(game.hider, game.firstTurn);
        auto& hiderHand = hands[std::size_t(game.hider)];
        auto it = std::find_if(hiderHand.begin(), hiderHand.end(),
                               [&](const Card& c) { return sameCard(c, game.hiddenCard); });
        // Erasing the end iterator is undefined, so a hidden card that was never dealt has to stop
        // the check here.
        ASSERT_NE(it, hiderHand.end());
        hiderHand.erase(it);
        hidden = true;
    } else {
        EXPECT_EQ(game.hider, -1);
    }

    // The trump, the leader and the score are worked out from the cards alone and compared with
    // the game's own values, so a wrong value in the game is not simply copied into the check.
    CardSymbols hukum = CardSymbols::None;
    int leader = game.firstTurn;
    rules::GameScore score;
    int tensPlayed = 0;

    for (std::size_t t = 0; t < game.tricks.size(); ++t) {
        SCOPED_TRACE("trick " + std::to_string(t));
        ASSERT_FALSE(score.isGameOver()) << "a trick was played after the game ended";
        const PlayedTrick& trick = game.tricks[t];
        EXPECT_EQ(trick.leader, leader);
        std::vector<Card> table;

        for (int k = 0; k < 4; ++k) {
            // The turn goes round from the leader: leader 3 gives the seats 3, 0, 1, 2.
            const int seat = (leader + k) % 4;
            const Card& card = trick.cards[std::size_t(k)];
            EXPECT_EQ(card.mPlayerID, seat);
            auto& hand = hands[std::size_t(seat)];
            // Starts false for each card, as it tells eligibleCards that this very turn brought
            // the trump out; later seats in the trick play under a trump already known.
            bool trumpSet = false;

            if (trick.revealedBy == seat) {
                // The reveal comes exactly when the seat cannot follow (or has nothing to lead).
                ASSERT_TRUE(hidden);
                ASSERT_EQ(hukum, CardSymbols::None);
                if (table.empty()) EXPECT_TRUE(hand.empty());
                else EXPECT_FALSE(holdsSuit(hand, table[0].mSymbol));
                const auto before = rules::eligibleCards(hand, table, game.gameMode, hukum, false);
                EXPECT_TRUE(before.requestHiddenCard);
                hukum = game.hiddenCard.mSymbol;
                // The card must be back before the played card is looked up below. When the hider
                // itself reveals, hand refers to this same vector, and on an empty hand the
                // returned card is the only one it can play.
                hands[std::size_t(game.hider)].push_back(game.hiddenCard);
                hidden = false;
                trumpSet = true;
            } else if (!cutMode && hidden && !table.empty()) {
                EXPECT_TRUE(holdsSuit(hand, table[0].mSymbol)) << "a seat without the led suit kept it hidden";
            }

            auto it = std::find_if(hand.begin(), hand.end(), [&](const Card& c) { return sameCard(c, card); });
            ASSERT_NE(it, hand.end()) << card.toString() << " was not in seat " << seat << "'s hand";

            // Whatever a computer plays, the human's rule would have let it play too.
            const auto eligible = rules::eligibleCards(hand, table, game.gameMode, hukum, trumpSet);
            EXPECT_TRUE(eligible.isPlayable(std::size_t(it - hand.begin()))) << card.toString();
            // Following suit is tested directly as well, so that a mistake in eligibleCards shared
            // by the game and this check would still show.
            if (!table.empty() && holdsSuit(hand, table[0].mSymbol)) {
                EXPECT_EQ(card.mSymbol, table[0].mSymbol) << "seat " << seat << " did not follow suit";
            }

            // In cut mode the first card off the led suit fixes the trump. If clubs are led and a
            // seat without clubs plays a heart, hearts are trump from that card on, and the same
            // heart already counts as a trump when the winner is checked. This comes after the
            // eligibility check, which must still see no trump.
            if (cutMode && hukum == CardSymbols::None && !table.empty() && card.mSymbol != table[0].mSymbol) {
                EXPECT_EQ(trick.trumpFixedBy, seat);
                EXPECT_EQ(game.trumpTrick, int(t));
                hukum = card.mSymbol;
            }
            // Card and table change only now: the checks above need the card still in the hand and
            // not yet on the table. The erase leaves card valid, as it refers to the recorded
            // trick and not to the hand.
            hand.erase(it);
            table.push_back(card);
        }

        // The winner holds the best trump, or the best card of the led suit when none was played.
        const Card& winning = *std::find_if(table.begin(), table.end(),
                                            [&](const Card& c) { return c.mPlayerID == trick.winner; });
        const bool trumped = hukum != CardSymbols::None && holdsSuit(table, hukum);
        EXPECT_EQ(winning.mSymbol, trumped ? hukum : table[0].mSymbol);
        // Equal ranks are allowed because the winning card is compared with itself, and because
        // with three packs another copy of it may lie in the same trick. Which of two equal cards
        // wins is not decided here.
        for (const Card& c : table) {
            if (c.mSymbol != winning.mSymbol) continue;
            EXPECT_LE(c.mRank, winning.mRank);
        }

        const int mindis = rules::countMindis(table);
        EXPECT_EQ(trick.mindiCount, mindis);
        tensPlayed += mindis;
        score.setScore(trick.winner, mindis);
        leader = trick.winner;
    }

    EXPECT_TRUE(score.isGameOver()) << "the game stopped before its end";
    EXPECT_EQ(game.score.mNumOfHands, int(game.tricks.size()));
    EXPECT_EQ(game.score.mOurScore + game.score.mTheirScore, game.score.mNumOfHands);
    EXPECT_EQ(game.score.mOurMindiScore + game.score.mTheirMindiScore, tensPlayed);
    // One trick count and one count of tens are enough: the sums above fix the other side's share.
    // If 9 tricks were played and we took 5, theirs must be 4.
    EXPECT_EQ(game.score.mOurScore, score.mOurScore);
    EXPECT_EQ(game.score.mTheirMindiScore, score.mTheirMindiScore);
    EXPECT_EQ(game.won, score.isWon());
    EXPECT_EQ(game.hukumSuite, hukum);
    // A game has two ends. After 13 tricks every hand is empty and the hidden card has come out; a
    // shorter game is right only if one side holds all the tens.
    if (game.tricks.size() == 13) {
        for (const auto& hand : hands) EXPECT_TRUE(hand.empty()) << "a card was never played";
        EXPECT_FALSE(hidden);
    } else {
        EXPECT_TRUE(rules::holdsAllMindis(score.mOurMindiScore) || rules::holdsAllMindis(score.mTheirMindiScore));
    }
    // One pack has a single ten in each of its four suits. With more packs this limit does not
    // hold, so it is not checked there.
    if (numOfDeck == 1) {
        EXPECT_LE(tensPlayed, 4);
    }
}

struct SoakCase {
    int mode;
    int packs;
    int games;
};

// GoogleTest finds this by its name and argument type and uses it to show the parameter in
// messages; otherwise it would print the struct as raw bytes.
void PrintTo(const SoakCase& c, std::ostream* os) {
    *os << "mode " << c.mode << ", " << c.packs << " packs, " << c.games << " games";
}

class RulesSoak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(RulesSoak, EveryGamePlaysToItsEnd) {
    const SoakCase c = GetParam();
    // Mode and packs go into the seed, so each parameter set repeats its own run and a failure
    // comes back under the same game number.
    engine::Random::seed(20240501u + uint64_t(c.mode) * 7 + uint64_t(c.packs));
    int thirteenTrickGames = 0, earlyEnds = 0, reveals = 0, lastTrickReveals = 0, emptyHandLeads = 0;
    int equalCardsMet = 0;
    for (int g = 0; g < c.games; ++g) {
        SCOPED_TRACE("game " + std::to_string(g));
        // The first turn passes round the table with the game number, so game 5 starts at seat 1
        // and all four seats get to lead and, in hide mode, to hide.
        const PlayedGame game = playRandomGame(c.mode, c.packs, g % 4);
        checkGame(game, c.packs);
        // A fatal failure in checkGame ends only that call. Stopping here keeps one broken game
        // from being followed by hundreds of further messages.
        if (::testing::Test::HasFatalFailure()) return;
        (game.tricks.size() == 13 ? thirteenTrickGames : earlyEnds)++;
        for (std::size_t t = 0; t < game.tricks.size(); ++t) {
            const auto& trick = game.tricks[t];
            // Compares the six pairs of a trick by face alone, without the pack number, so copies
            // from different packs count as equal.
            for (int a = 0; a < 4; ++a)
                for (int b = a + 1; b < 4; ++b)
                    if (trick.cards[std::size_t(a)].compare(trick.cards[std::size_t(b)])) ++equalCardsMet;
            if (trick.revealedBy < 0) continue;
            ++reveals;
            if (t == 12) ++lastTrickReveals;
            // A leader has no suit to follow, so its reveal means that it had nothing left in hand
            // except the hidden card.
            if (trick.revealedBy == trick.leader) ++emptyHandLeads;
        }
    }
    // The seeded run reaches both ends of a game.
    EXPECT_GT(thirteenTrickGames, 0);
    EXPECT_GT(earlyEnds, 0);
    if (c.mode != rules::CUT_MODE) {
        // There is at most one reveal in a game, so of 500 games more than 250 must have brought
        // the hidden card out. Otherwise the reveal branch of checkGame would hardly have been
        // tried.
        EXPECT_GT(reveals, c.games / 2);
    }
    if (c.packs > 1) {
        EXPECT_GT(equalCardsMet, 0) << "no trick held two equal cards";
    }
    // These counts go into the test report only. The last two are not required to be above zero,
    // and the fixed hands further down make sure of the rare reveal in the last trick.
    RecordProperty("thirteenTrickGames", thirteenTrickGames);
    RecordProperty("lastTrickReveals", lastTrickReveals);
    RecordProperty("emptyHandLeads", emptyHandLeads);
}

INSTANTIATE_TEST_SUITE_P(RulesModes, RulesSoak,
                         ::testing::Values(SoakCase{rules::CUT_MODE, 1, 500}, SoakCase{rules::HIDE_MODE, 1, 500},
                                           SoakCase{rules::CUT_MODE, 3, 300}, SoakCase{rules::HIDE_MODE, 3, 300}),
                         [](const auto& info) {
                             // Gives names such as "Cut1Packs" and "Hide3Packs". GoogleTest wants
                             // them unique and made of letters, digits or underscores, so a second
                             // case with the same mode and packs would need something more in its
                             // name.
                             return std::string(info.param.mode == rules::CUT_MODE ? "Cut" : "Hide") +
                                    std::to_string(info.param.packs) + "Packs";
                         });

// Seats are in index order, you first and then left, top and right. The result of cardFromName is
// dereferenced without a check, so each name in a deal has to be a valid one.
std::array<std::vector<Card>, 4> handsOf(const std::array<std::vector<const char*>, 4>& deal) {
    std::array<std::vector<Card>, 4> hands;
    for (std::size_t seat = 0; seat < 4; ++seat)
        for (const char* name : deal[seat]) hands[seat].push_back(*rules::cardFromName(name));
    return hands;
}

TEST(RulesPlayout, FirstSeatThatCannotFollowCallsForTheReveal) {
    // One suit per seat: nobody but the hider can ever follow.
    const auto hands = handsOf({{
        {"H1", "H2", "H3", "H4", "H5", "H6", "H7", "H8", "H9", "H10", "H11", "H12", "H13"},
        {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10", "S11", "S12", "S13"},
        {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10", "C11", "C12", "C13"},
        {"D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10", "D11", "D12", "D13"},
    }});
    // Whichever spade the seed makes the left seat hide, the result is the same: it leads another
    // spade, the top seat has only clubs and must call for the reveal, and spades become trump in
    // trick 0.
    engine::Random::seed(99);
    const PlayedGame game = playOutGame(rules::HIDE_MODE, rules::LEFT, hands);
    checkGame(game, 1);
    ASSERT_FALSE(game.tricks.empty());
    EXPECT_EQ(game.tricks[0].revealedBy, rules::TOP);
    EXPECT_EQ(game.trumpTrick, 0);
    EXPECT_EQ(game.hukumSuite, CardSymbols::Spade);
}

TEST(RulesPlayout, HiderLeftWithNothingLeadsItsHiddenCardLast) {
    // The hider holds the top of every suit and everybody can always follow, so the trump stays
    // hidden and the hider, winning every trick, must open the last one with its hidden ten.
    const auto hands = handsOf({{
        {"H1", "H13", "H12", "H10", "S1", "S13", "S12", "C1", "C13", "C12", "D1", "D13", "D12"},
        {"H2", "H3", "H4", "S2", "S3", "S4", "S5", "C2", "C3", "C4", "D2", "D3", "D4"},
        {"H5", "H6", "H7", "S6", "S7", "S8", "C5", "C6", "C7", "C8", "D5", "D6", "D7"},
        {"H8", "H9", "H11", "S9", "S10", "S11", "C9", "C10", "C11", "D8", "D9", "D10", "D11"},
    }});
    const Card hiddenTen = *rules::cardFromName("H10");
    // The computer picks the card to hide at random, so seeds are tried until it is the ten of
    // hearts. The games of the other seeds are not wasted, as each is checked in full before the
    // loop goes on.
    for (uint64_t seed = 1; seed < 400; ++seed) {
        engine::Random::seed(seed);
        const PlayedGame game = playOutGame(rules::HIDE_MODE, rules::YOU, hands);
        checkGame(game, 1);
        if (!game.hiddenCard.compare(hiddenTen)) continue;

        // The game cannot end early here: the hider keeps one of the four tens hidden until the
        // last trick, so no side can hold them all before it.
        ASSERT_EQ(game.tricks.size(), 13u);
        for (std::size_t t = 0; t < 12; ++t) EXPECT_EQ(game.tricks[t].winner, rules::YOU) << t;
        const PlayedTrick& last = game.tricks[12];
        EXPECT_EQ(last.leader, rules::YOU);
        EXPECT_EQ(last.revealedBy, rules::YOU);
        EXPECT_TRUE(last.cards[0].compare(hiddenTen));
        EXPECT_EQ(last.winner, rules::YOU);
        // The right seat holds the other three tens. Its three spades and three clubs all fall to
        // the hider's high cards, and its ten of diamonds falls either to one of the three diamond
        // leads or to the final ten of hearts, which is then the only trump left.
        EXPECT_EQ(game.score.mOurMindiScore, 4);
        return;
    }
    // Without this the test would pass although the case it is meant for had never come up.
    ADD_FAILURE() << "no seed hid the ten of hearts";
}

} // namespace
