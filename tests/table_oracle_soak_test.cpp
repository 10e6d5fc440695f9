// The live table played against an independent reading of its rules (support/mindi_oracle.h):
// seeded games with the human seat tapping random bright cards, and at every card the oracle's
// answer compared with the table's: each computer card, each set of cards left bright for the
// human, each trick's winner (the seat given the lead) and each score card.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/random.h"
#include "state/scene_values.h"
#include "support/headless.h"
#include "support/mindi_oracle.h"
#include "table/autoplay.h"
#include "table/card_object.h"
#include "table/deck.h"
#include "table/game_manager.h"
#include "table/loss_dialog.h"
#include "table/online_game_scene.h"
#include "table/win_dialog.h"
#include "tests/support/table_statics.h"

using engine::Node;
using oracle::OCard;

namespace oracle {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in OCard's own namespace
// for failed comparisons to show card names.
void PrintTo(const OCard& c, std::ostream* os) { *os << nameOf(c); }
} // namespace oracle

namespace {

// Read from the card's rank name, not from the table's own rank field.
OCard toOCard(const Card& c) {
    // An ace has face value 1 but becomes 14, so it ranks above a king at 13. Other face values
    // pass through unchanged, and the pack number keeps equal cards from different packs apart.
    return {int(c.mSymbol), c.mFaceValue == 1 ? 14 : c.mFaceValue, c.mDeck};
}
std::vector<OCard> toOCards(const std::vector<Card>& cards) {
    std::vector<OCard> out;
    for (const Card& c : cards) out.push_back(toOCard(c));
    return out;
}
// Takes its argument by value, so the caller's order is untouched. The pack is part of the key, so
// equal faces from several packs still sort into one fixed order and two equal hands compare
// equal.
std::vector<OCard> sortedCards(std::vector<OCard> cards) {
    std::sort(cards.begin(), cards.end(), [](const OCard& a, const OCard& b) {
        return std::tie(a.suit, a.rank, a.pack) < std::tie(b.suit, b.rank, b.pack);
    });
    return cards;
}
// The loop stops at the shorter of the two lists, so a flag list of the wrong length can still be
// printed in a failure message.
std::string brightNames(const std::vector<OCard>& hand, const std::vector<bool>& bright) {
    std::vector<OCard> cards;
    for (size_t i = 0; i < hand.size() && i < bright.size(); ++i)
        if (bright[i]) cards.push_back(hand[i]);
    return oracle::namesOf(cards);
}
// A suit number is an index into "DCHS": 0 is diamonds, 1 clubs, 2 hearts, 3 spades. No trump is
// tested first because it is not such an index.
std::string trumpName(int suit) { return suit == oracle::kNoSuit ? "none" : std::string(1, "DCHS"[suit]); }
std::string trickNames(const std::vector<oracle::Play>& trick) {
    std::string s = "[";
    for (const oracle::Play& p : trick) {
        // The string already holds "[", so a length above 1 means a play came before this one and
        // needs a space after it.
        if (s.size() > 1) s += ' ';
        s += std::to_string(p.seat);
        s += ':';
        s += oracle::nameOf(p.card);
    }
    return s + "]";
}

// Follows the table card by card with an oracle game of its own, fed only the deal, the hidden
// card and the cards actually played.
class OracleChecker {
public:
    explicit OracleChecker(GameManager& table) : gm(table) {}

    // Must be called while the played card is still in the seat's hand: the hands are compared
    // first, and only g.play at the end takes the card out on the oracle's side. A finished trick
    // is settled before anything else, because the turn, the counts and the trump checks all
    // depend on it.
    void onCard(const Player& seat, const Card& played) {
        // The oracle game is created at the first card of each game. startGame can give up on a
        // failed assertion and leave it empty, hence the second test.
        if (!game) startGame();
        if (!game) return;
        oracle::Game& g = *game;
        const OCard card = toOCard(played);
        const int mover = seat.mPlayerPosition;

        if (g.trickComplete()) {
            // The card that leads the next trick names the last trick's winner.
            const std::vector<int>& winners = g.candidates();
            // With several packs equal cards can tie, so more than one seat may be a valid winner.
            // The oracle then settles on the table's choice, which keeps the two games in step.
            EXPECT_TRUE(std::find(winners.begin(), winners.end(), mover) != winners.end())
                << where() << "trick " << trickNames(g.trick()) << " trump " << trumpName(g.trump())
                << " was taken by seat " << mover;
            g.settle(mover);
            EXPECT_FALSE(g.over()) << where() << "the table played on after the end of the game";
            checkCounts();
        }
        EXPECT_EQ(mover, g.toMove()) << where() << "out of turn";
        // Past this point the card would be judged as the wrong seat's move and only add
        // misleading failures.
        if (mover != g.toMove()) return;

        g.beginTurn();
        checkHands();
        // Asked before g.play, while the oracle's trump is still the one in force ahead of this
        // card.
        const bool fixes = g.fixesTrump(card);
        // A computer fixing the cut-mode trump names it before its card goes down; the human's
        // card names it on the table.
        const int trumpNow = fixes && mover != oracle::kHuman ? card.suit : g.trump();
        // Compares plain numbers, so the table's suit enum and the oracle's suit constants have to
        // agree, including the value for no trump.
        EXPECT_EQ(int(gm.mHukumSuite), trumpNow) << where() << "trump";

        if (mover == oracle::kHuman) {
            const std::vector<Card> records = seat.handRecords();
            const std::vector<OCard> hand = toOCards(records);
            std::vector<bool> shown;
            // mSelected marks a dimmed card, so bright is its opposite. The flags follow hand
            // order and are compared as a whole set: a card wrongly dimmed fails just as one
            // wrongly left bright does.
            for (const Card& c : records) shown.push_back(!c.mSelected);
            const std::vector<bool> expected = g.humanOptions(hand);
            EXPECT_EQ(shown, expected) << where() << "hand " << oracle::namesOf(hand) << ", table "
                                       << trickNames(g.trick()) << ", trump " << trumpName(g.trump()) << ": bright "
                                       << brightNames(hand, shown) << ", rules " << brightNames(hand, expected);
        } else {
            // The rules may leave a computer several equally good cards, for example H2 and D2 as
            // the lowest lead, so a match with one of them is enough.
            const std::vector<OCard> options = g.computerOptions();
            const bool allowed = std::any_of(options.begin(), options.end(),
                                             [&](const OCard& c) { return oracle::sameFace(c, card); });
            EXPECT_TRUE(allowed) << where() << "seat " << mover << " hand " << oracle::namesOf(g.hand(mover))
                                 << ", table " << trickNames(g.trick()) << ", trump " << trumpName(g.trump())
                                 << ": played " << oracle::nameOf(card) << ", rules " << oracle::namesOf(options);
        }
        // The conditional picks one of the two counters and the increment applies to that one. The
        // test reads both at the end to prove that both branches ran.
        ++(mover == oracle::kHuman ? humanCards : computerCards);
        EXPECT_TRUE(g.play(card)) << where() << oracle::nameOf(card) << " is not in seat " << mover << "'s hand";
    }

    void onGameOver() {
        // Counted before the early return, so the loop waiting for this game to end is released
        // even when no card was played.
        ++games;
        if (!game) {
            // startGame normally advances the number, but it did not run for this game.
            ++gameNo;
            ADD_FAILURE() << where() << "a game ended before any card";
            return;
        }
        oracle::Game& g = *game;
        EXPECT_TRUE(g.trickComplete()) << where() << "a game ended inside a trick";
        if (g.trickComplete()) {
            // No lead follows the last trick: its winner holds the turn as the game ends.
            const std::vector<int>& winners = g.candidates();
            const int winner = gm.mTurn ? gm.mTurn->mPlayerPosition : -1;
            const bool allowed = std::find(winners.begin(), winners.end(), winner) != winners.end();
            EXPECT_TRUE(allowed) << where() << "last trick " << trickNames(g.trick()) << " trump "
                                 << trumpName(g.trump()) << " was taken by seat " << winner;
            // If the table's winner is not a valid one, the oracle takes its own first candidate,
            // so it can still finish the score. A missing turn gives -1, which is never a
            // candidate.
            g.settle(allowed ? winner : winners.front());
        }
        EXPECT_TRUE(g.over()) << where() << "the table ended the game early";
        checkCounts();
        const oracle::Score& s = g.score();
        // Chips, wins and streak are copied here, before the table settles them, because
        // checkScoreCard works out the expected values from these starting figures.
        scoreCard = ScoreCard{oracle::won(s), s, GameManager::mChips, gm.mTotalWins, gm.mWinStreak};
        // An empty game makes the next card start a new one.
        game.reset();
    }

    bool scoreCardShown() const {
        return (gm.scene.mWinDialog && gm.scene.mWinDialog->isShowing) || (gm.scene.mLossDialog && gm.scene.mLossDialog->isShowing);
    }

    // The result dialog as the rules decide it, with the prize and the statistics settled.
    void checkScoreCard() {
        // Needs the snapshot taken by onGameOver. It is cleared at the end, so each snapshot is
        // checked once.
        ASSERT_TRUE(scoreCard.has_value());
        const ScoreCard& e = *scoreCard;
        ASSERT_TRUE(gm.scene.mWinDialog && gm.scene.mLossDialog);
        // Both dialogs are checked, so showing the two together fails as well as showing the wrong
        // one.
        EXPECT_EQ(gm.scene.mWinDialog->isShowing, e.won) << where() << "win dialog";
        EXPECT_EQ(gm.scene.mLossDialog->isShowing, !e.won) << where() << "loss dialog";
        const ResultDialog& d = e.won ? static_cast<const ResultDialog&>(*gm.scene.mWinDialog) : *gm.scene.mLossDialog;
        EXPECT_EQ(d.mOurScore, e.score.ourHands) << where();
        EXPECT_EQ(d.mTheirScore, e.score.theirHands) << where();
        EXPECT_EQ(d.mOurMindi, e.score.ourMindis) << where();
        EXPECT_EQ(d.mTheirMindi, e.score.theirMindis) << where();
        // A loss pays nothing, so the chips must then equal the snapshot exactly.
        const int prize = e.won ? oracle::prize(Level_ManagerValues::lvlcount) : 0;
        EXPECT_EQ(GameManager::mChips, e.chips + prize) << where() << "prize";
        EXPECT_EQ(gm.mTotalWins, e.totalWins + (e.won ? 1 : 0)) << where();
        // From a streak of 2, a win must give 3 and a loss 0, while the win total stays put on a
        // loss.
        EXPECT_EQ(gm.mWinStreak, e.won ? e.winStreak + 1 : 0) << where();
        ++scoreCards;
        scoreCard.reset();
    }

    GameManager& gm;
    int games = 0, humanCards = 0, computerCards = 0, scoreCards = 0;

private:
    // The oracle's result beside the table's own chips and statistics from before the prize.
    struct ScoreCard {
        bool won;
        oracle::Score score;
        int chips, totalWins, winStreak;
    };

    // Runs from the first onCard of a game, before a card has left a hand, so the hands copied
    // here are the full deal.
    void startGame() {
        ++gameNo;
        ASSERT_TRUE(gm.mFirstTurn);
        const int first = gm.mFirstTurn->mPlayerPosition;
        // The first game has no predecessor and may begin at whichever seat the table chose. After
        // that the first lead must move on one seat per game.
        if (lastFirst >= 0) {
            EXPECT_EQ(first, oracle::nextSeat(lastFirst)) << where() << "first lead";
        }
        lastFirst = first;
        const bool cut = gm.mGameMode == GameManager::CUT_MODE;
        std::array<std::vector<OCard>, oracle::kSeats> hands;
        std::optional<OCard> hidden;
        for (const Player& p : gm.mPlayers) {
            // Checks the table's own rank field against the rank derived from the face value, so
            // an ace must carry 14 there too.
            for (const Card& c : p.handRecords()) EXPECT_EQ(c.mRank, toOCard(c).rank) << where() << c.toString();
            hands[size_t(p.mPlayerPosition)] = toOCards(p.handRecords());
            // Only the hider gets past this line. The two checks below then require hide mode and
            // the first player's seat.
            if (!p.mHiddenCard) continue;
            EXPECT_FALSE(cut) << where() << "a hidden card in cut mode";
            EXPECT_EQ(p.mPlayerPosition, first) << where() << "only the first player hides";
            hidden = toOCard(p.mHiddenCard->get<CardObject>()->card);
        }
        if (!cut) {
            EXPECT_TRUE(hidden.has_value()) << where() << "hide mode without a hidden card";
        }
        EXPECT_EQ(gm.mHukumSuite, CardSymbols::None) << where() << "a new game starts without trump";
        game.emplace(cut ? oracle::Mode::Cut : oracle::Mode::Hide, first, std::move(hands), hidden);
    }

    // Every hand as the rules have it: computer hands in their order (the cut-mode trump card
    // depends on it), the human's sorted as the table likes.
    void checkHands() {
        // Compares suit, rank and pack, so swapping equal cards from different packs is noticed.
        for (const Player& p : gm.mPlayers) {
            const int s = p.mPlayerPosition;
            std::vector<OCard> table = toOCards(p.handRecords());
            std::vector<OCard> rules = game->hand(s);
            if (s == oracle::kHuman) {
                table = sortedCards(table);
                rules = sortedCards(rules);
            }
            EXPECT_EQ(table, rules) << where() << "seat " << s << " holds " << oracle::namesOf(table) << ", rules "
                                    << oracle::namesOf(rules);
            // Both sides are booleans, so a hidden card that is revealed too early fails, and so
            // does one that stays hidden too long.
            EXPECT_EQ(p.mHiddenCard != nullptr, game->hidden().has_value() && game->hider() == s)
                << where() << "seat " << s << " hidden card";
        }
    }

    // Meant for right after settle, when the oracle has added the finished trick to its score.
    void checkCounts() {
        const oracle::Score& s = game->score();
        EXPECT_EQ(gm.mNumOfHands, s.tricks) << where();
        EXPECT_EQ(gm.mOurScore, s.ourHands) << where();
        EXPECT_EQ(gm.mTheirScore, s.theirHands) << where();
        EXPECT_EQ(gm.mOurMindiScore, s.ourMindis) << where();
        EXPECT_EQ(gm.mTheirMindiScore, s.theirMindis) << where();
    }

    std::string where() const {
        std::ostringstream o;
        o << "game " << gameNo;
        // The score counts settled tricks only, so with 4 settled the text reads "trick 5". A
        // check made just after settle therefore names the following trick.
        if (game) o << ", trick " << game->score().tricks + 1;
        o << ": ";
        return o.str();
    }

    // Holds a value only from a game's first card to its end. scoreCard is filled at that end and
    // emptied once the dialog has been checked.
    std::optional<oracle::Game> game;
    std::optional<ScoreCard> scoreCard;
    int lastFirst = -1;
    int gameNo = 0;
};

// The oracle's reading pinned to the worked examples of the rules text, so that the soak's
// agreement cannot come from both sides drifting the same way.
OCard oc(const char* name) {
    // The first letter is the suit and the rest the rank: "H10" gives suit 2, rank 10, and "HA"
    // gives suit 2, rank 14. The pack is always 0, so expected and actual cards compare equal.
    const std::string n(name);
    const int suit = int(std::string("DCHS").find(n[0]));
    const std::string r = n.substr(1);
    const int rank = r == "J" ? 11 : r == "Q" ? 12 : r == "K" ? 13 : r == "A" ? 14 : std::stoi(r);
    return {suit, rank, 0};
}
std::vector<OCard> ocs(std::initializer_list<const char*> names) {
    std::vector<OCard> out;
    for (const char* n : names) out.push_back(oc(n));
    return out;
}
std::vector<oracle::Play> tableOf(std::initializer_list<const char*> names) {
    std::vector<oracle::Play> out;
    // Seats start at 1, so three cards belong to seats 1, 2 and 3 and the next to play is seat 0.
    int seat = 1;
    for (const char* n : names) out.push_back({seat++ % oracle::kSeats, oc(n)});
    return out;
}

TEST(MindiOracle, ReadsTheRulesTextsExamples) {
    using oracle::Mode;
    // An empty table means the hand is leading. Expected may hold several equal choices, or none.
    struct Choice {
        std::vector<OCard> hand;
        std::vector<oracle::Play> table;
        int trump;
        Mode mode;
        std::vector<OCard> expected;
    };
    // With H10 on the table, HK wins and is played, but H9 and H8 cannot win, so the lower goes.
    // C10 is played over C9 as the fourth card, yet held back for C2 when only one card is down.
    // Without the led suit or a trump, cut mode gives the lowest card, D3, and hide mode an empty
    // list.
    const Choice choices[] = {
        {ocs({"HA", "C7", "S3"}), {}, oracle::kNoSuit, Mode::Cut, ocs({"HA"})},
        {ocs({"H10", "C7", "S3"}), {}, oracle::kNoSuit, Mode::Cut, ocs({"S3"})},
        {ocs({"H10", "C6", "D4", "SK", "S2"}), {}, oracle::kSpade, Mode::Cut, ocs({"S2"})},
        {ocs({"SK", "SA"}), {}, oracle::kSpade, Mode::Cut, ocs({"SK"})},
        {ocs({"HK", "H8", "H3", "S2"}), tableOf({"H10"}), oracle::kNoSuit, Mode::Cut, ocs({"HK"})},
        {ocs({"H9", "H8", "SA"}), tableOf({"H10"}), oracle::kNoSuit, Mode::Cut, ocs({"H8"})},
        {ocs({"C10", "C2"}), tableOf({"C5", "C7", "C9"}), oracle::kNoSuit, Mode::Cut, ocs({"C10"})},
        {ocs({"C10", "C2"}), tableOf({"C5"}), oracle::kNoSuit, Mode::Cut, ocs({"C2"})},
        {ocs({"H5", "S9", "HK", "D7", "D3"}), tableOf({"C5"}), oracle::kNoSuit, Mode::Cut, ocs({"D3"})},
        {ocs({"H5", "S9", "HK", "D7", "D3"}), tableOf({"C5"}), oracle::kNoSuit, Mode::Hide, {}},
        {ocs({"H5", "S9", "HK", "D7"}), tableOf({"C5"}), oracle::kSpade, Mode::Hide, ocs({"S9"})},
        {ocs({"H5", "HK", "D7"}), tableOf({"C5"}), oracle::kSpade, Mode::Hide, ocs({"H5"})},
        {ocs({"H2", "D2", "SA"}), {}, oracle::kNoSuit, Mode::Cut, ocs({"SA"})},
        {ocs({"H2", "D2", "S9"}), {}, oracle::kNoSuit, Mode::Cut, ocs({"H2", "D2"})},
    };
    for (const Choice& c : choices) {
        // Vector equality also fixes the order of tied cards, which is hand order: H2 before D2.
        EXPECT_EQ(oracle::computerCards(c.hand, c.table, c.trump, c.mode), c.expected) << oracle::namesOf(c.hand);
    }

    const auto trick = [](std::initializer_list<const char*> names) {
        std::vector<oracle::Play> t;
        // Seats start at 0 here, unlike in tableOf, so the winner's number is also the card's
        // place in the list.
        int seat = 0;
        for (const char* n : names) t.push_back({seat++, oc(n)});
        return t;
    };
    // The trump S2 beats HK, so seat 3 wins, and the H10 counts as the one mindi.
    EXPECT_EQ(oracle::trickWinners(trick({"H7", "H10", "HK", "S2"}), oracle::kSpade), std::vector<int>{3});
    EXPECT_EQ(oracle::mindisIn(trick({"H7", "H10", "HK", "S2"})), 1);
    EXPECT_EQ(oracle::trickWinners(trick({"HK", "H2", "HA", "H9"}), oracle::kNoSuit), std::vector<int>{2});
    EXPECT_EQ(oracle::trickWinners(trick({"S9", "SQ", "H10", "S10"}), oracle::kSpade), std::vector<int>{1});
    // Hearts are trump but none was played, and the two aces are not of the led suit, so D9 wins
    // for seat 0.
    EXPECT_EQ(oracle::trickWinners(trick({"D9", "CA", "D2", "SA"}), oracle::kHeart), std::vector<int>{0});

    using B = std::vector<bool>;
    EXPECT_EQ(oracle::humanBright(ocs({"S2", "H3", "S9"}), {}, oracle::kNoSuit, Mode::Cut, false), B({1, 1, 1}));
    // Spades were led, so only S2 and S9 stay bright.
    EXPECT_EQ(oracle::humanBright(ocs({"S2", "H3", "S9"}), tableOf({"SK"}), oracle::kNoSuit, Mode::Cut, false),
              B({1, 0, 1}));
    EXPECT_EQ(oracle::humanBright(ocs({"D2", "H3"}), tableOf({"SK"}), oracle::kNoSuit, Mode::Cut, false), B({1, 1}));
    // No spade in hand and the last argument true: only the hearts, the trump suit, stay bright.
    // The next two lines show every card bright when no heart is held or when that argument is
    // false.
    EXPECT_EQ(oracle::humanBright(ocs({"D2", "H3", "HA"}), tableOf({"SK"}), oracle::kHeart, Mode::Hide, true),
              B({0, 1, 1}));
    EXPECT_EQ(oracle::humanBright(ocs({"D2", "C3"}), tableOf({"SK"}), oracle::kHeart, Mode::Hide, true), B({1, 1}));
    EXPECT_EQ(oracle::humanBright(ocs({"D2", "H3"}), tableOf({"SK"}), oracle::kHeart, Mode::Hide, false), B({1, 1}));

    // Three mindis to one win the game despite 4 hands to 9. At two each the hands decide, so 7 to
    // 6 wins and 6 to 7 loses.
    EXPECT_TRUE(oracle::won({4, 9, 3, 1, 13}));
    EXPECT_TRUE(oracle::won({7, 6, 2, 2, 13}));
    EXPECT_FALSE(oracle::won({6, 7, 2, 2, 13}));
    // Four mindis on one side end the game after 9 tricks, while three to one leaves it open.
    EXPECT_TRUE(oracle::gameOver({5, 4, 4, 0, 9}));
    EXPECT_FALSE(oracle::gameOver({5, 4, 3, 1, 9}));
}

struct OracleCase {
    const char* name;
    int mode;
    int numOfDeck;
    int games;
    unsigned seed;       // the engine's stream: shuffles, the hidden card
    unsigned tapSeed;    // the human's bright-card taps
};

void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }

class TableOracleSoak : public HeadlessTest, public ::testing::WithParamInterface<OracleCase> {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Level_ManagerValues::lvlcount = 0;
        ConstantsNew::IS_GUEST = true;
        GameManager::sAutoplay = true;
        GameManager::sQuitAfterGames = 0;
        engine::Log::setCapture(false);
        registerTableScenes();
    }
    void TearDown() override {
        HeadlessTest::TearDown();
        // Puts the autoplay back to its first-card choice, so a later test in the same process
        // does not inherit the random taps.
        Autoplay::tapFirstBrightCards();
    }
    // As a member it is constructed before SetUp changes the statics and destroyed after TearDown
    // has finished.
    SavedTableStatics saved;
};

constexpr double kSoakStep = 1.0;
// Upper limits for the waits below, so a stuck table fails the test instead of hanging it.
constexpr double kSecondsPerGame = 300;
constexpr double kScoreCardSeconds = 5;

TEST_P(TableOracleSoak, EveryCardAgreesWithTheRules) {
    const OracleCase c = GetParam();
    // Both random streams and the mode are set before the scene loads, so the whole visit can be
    // repeated from the case's two seeds.
    engine::Random::seed(c.seed);
    Autoplay::tapRandomBrightCards(c.tapSeed);
    GameManager::mGameMode = c.mode;
    load("OnlineGame");
    GameManager& gm = *node("Table")->get<GameManager>();
    // The deck node exists only once the scene is loaded, and the pack count has to be in place
    // before time advances.
    node("Table/Deck")->get<Deck>()->NUM_OF_DECK = c.numOfDeck;

    OracleChecker checker(gm);
    // The callbacks hold the checker by reference and are attached before the first advance, so no
    // card is missed.
    gm.onCardPlayed = [&](const Player& seat, const Card& card) { checker.onCard(seat, card); };
    gm.onGameOver = [&] { checker.onGameOver(); };

    while (checker.games < c.games) {
        const int before = checker.games;
        ASSERT_TRUE(eng().advanceUntil([&] { return checker.games > before; }, kSecondsPerGame, kSoakStep))
            << "game " << before + 1 << " did not end";
        // The game-over callback comes before the dialog, so the score card is waited for
        // separately.
        ASSERT_TRUE(eng().advanceUntil([&] { return checker.scoreCardShown(); }, kScoreCardSeconds, kSoakStep))
            << "game " << before + 1 << " showed no score card";
        checker.checkScoreCard();
        // Once the oracle and the table disagree, further games would mostly repeat the same
        // failure.
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(checker.games, c.games);
    EXPECT_EQ(checker.scoreCards, c.games);
    // Both kinds of check ran, many times over.
    EXPECT_GT(checker.humanCards, c.games);
    // Three computers play for each human, so for 300 games this asks for more than 900 computer
    // cards.
    EXPECT_GT(checker.computerCards, 3 * c.games);
}

// The last argument turns each case's name into the test's name, so names must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    TableModes, TableOracleSoak,
    ::testing::Values(OracleCase{"Cut", GameManager::CUT_MODE, 1, 300, 201, 301},
                      OracleCase{"Hide", GameManager::HIDE_MODE, 1, 300, 202, 302},
                      // Equal cards meet: either may take a trick, the rest must still agree.
                      OracleCase{"CutThreePacks", GameManager::CUT_MODE, 3, 40, 203, 303},
                      OracleCase{"HideThreePacks", GameManager::HIDE_MODE, 3, 40, 204, 304}),
    [](const ::testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

} // namespace
