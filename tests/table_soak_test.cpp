// Many seeded games at the table scene with the human seat on autoplay, each checked as it is
// played: it ends, no card is played twice, every dealt card is played in a full game, every
// seat follows suit when it can and plays only in turn, and the counts add up.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <set>
#include <tuple>
#include <vector>

#include "lobby/level_manager.h"
#include "platform/random.h"
#include "platform/time.h"
#include "support/headless.h"
#include "table/card_object.h"
#include "table/deck.h"
#include "table/game_manager.h"
#include "table/mindi.h"
#include "table/online_game_scene.h"
#include "table/rules.h"
#include "table/table_game.h"
#include "tests/support/table_statics.h"

using engine::Node;

namespace {

// One parameter set for the soak test: the game mode, the number of packs given to the deck, how
// many games to finish and the random seed.
struct SoakCase {
    const char* name;
    int mode;
    int numOfDeck;
    int games;
    unsigned seed;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failure messages, where it would otherwise dump the struct's raw bytes.
void PrintTo(const SoakCase& c, std::ostream* os) { *os << c.name; }

using CardKey = std::tuple<int, int, int>;  // suit, face, pack
// The pack is part of the key because with several packs the same suit and face can be dealt more
// than once. Without it, a second equal card would look like one played twice.
CardKey keyOf(const Card& c) { return {int(c.mSymbol), c.mFaceValue, c.mDeck}; }

// Counts the node itself plus its whole subtree, so a node without children gives 1.
size_t countNodes(const Node& n) {
    size_t total = 1;
    for (const auto& c : n.children()) total += countNodes(*c);
    return total;
}

// Follows one table visit card by card.
class GameChecker {
public:
    explicit GameChecker(GameManager& table) : gm(table) {}

    void onCard(const Player& seat, const Card& card) {
        const std::vector<Card>& trick = gm.mThrownCards;
        if (newGame) startGame();
        if (trick.empty()) {
            if (!tricks.empty()) { closeTrick(); }
            const int leader = tricks.empty() ? gm.mFirstTurn->mPlayerPosition : winners.back();
            EXPECT_EQ(seat.mPlayerPosition, leader) << where() << "led out of turn";
            current.clear();
        } else {
            EXPECT_EQ(seat.mPlayerPosition, rules::nextSeat(trick.back().mPlayerID)) << where() << "out of turn";
            const CardSymbols led = trick.front().mSymbol;
            const std::vector<Card> hand = seat.handRecords();
            const bool couldFollow =
                std::any_of(hand.begin(), hand.end(), [&](const Card& c) { return c.mSymbol == led; });
            if (couldFollow) {
                EXPECT_EQ(card.mSymbol, led) << where() << card.toString() << " did not follow suit";
            }
        }
        ASSERT_TRUE(gm.mTurn != nullptr);
        EXPECT_EQ(gm.mTurn->mPlayerPosition, seat.mPlayerPosition) << where() << "played without the turn";
        EXPECT_TRUE(seat.holds(seat.getCardObject(card))) << where() << "not from the hand";
        EXPECT_TRUE(played.insert(keyOf(card)).second) << where() << card.toString() << " played twice";
        checkTableGame(seat, card);
        Card c = card;
        c.mPlayerID = seat.mPlayerPosition;
        current.push_back(c);
        if (current.size() == 4) tricks.push_back(current);
        if (tricks.size() > size_t(rules::NUM_OF_CARDS)) ADD_FAILURE() << where() << "more than 13 tricks";
    }

    // No lead follows the last trick, so it is closed here before the totals are compared. Until
    // then its winner and tens are missing from the checker's sums.
    void onGameOver() {
        closeTrick();
        ++games;
        const int hands = gm.mNumOfHands;
        EXPECT_EQ(int(tricks.size()), hands) << where();
        EXPECT_EQ(gm.mOurScore + gm.mTheirScore, hands) << where();
        EXPECT_EQ(gm.mOurMindiScore, ourMindis) << where();
        EXPECT_EQ(gm.mTheirMindiScore, theirMindis) << where();
        EXPECT_EQ(ourMindis + theirMindis, tensPlayed) << where() << "every ten played is credited";
        if (hands == rules::NUM_OF_CARDS) {
            EXPECT_EQ(played, dealt) << where() << "in a full game every dealt card is played";
        } else {
            EXPECT_TRUE(rules::holdsAllMindis(ourMindis) || rules::holdsAllMindis(theirMindis))
                << where() << "only four mindis end a game early";
            // std::includes needs both ranges sorted by the same order, which std::set provides.
            EXPECT_TRUE(std::includes(dealt.begin(), dealt.end(), played.begin(), played.end())) << where();
        }
        if (gm.mGameMode != rules::CUT_MODE && hands == rules::NUM_OF_CARDS) {
            EXPECT_NE(gm.mHukumSuite, CardSymbols::None) << where() << "a full hide-mode game reveals its trump";
        }
        // The reset waits for the next game's first card, because startGame reads the newly dealt
        // hands.
        newGame = true;
    }

    GameManager& gm;
    int games = 0;

private:
    void startGame() {
        newGame = false;
        tricks.clear();
        winners.clear();
        current.clear();
        played.clear();
        dealt.clear();
        ourMindis = theirMindis = tensPlayed = 0;
        for (const Player& p : gm.mPlayers) {
            EXPECT_EQ(p.mCards.size() + (p.mHiddenCard ? 1 : 0), size_t(rules::NUM_OF_CARDS)) << where();
            for (const Card& c : p.handRecords()) dealt.insert(keyOf(c));
            if (p.mHiddenCard) dealt.insert(keyOf(p.mHiddenCard->get<CardObject>()->card));
        }
        EXPECT_EQ(dealt.size(), size_t(4 * rules::NUM_OF_CARDS)) << where();
    }
    // The last complete trick's winner, by the rule and the game's trump as it is now (a
    // trump fixed by a trick's card is known by the time the next card comes).
    void closeTrick() {
        if (tricks.size() <= winners.size()) return;
        Mindi rule;
        rule.setTrumpSuite(gm.mHukumSuite == CardSymbols::None ? gm.mindi.mTrumpSymbol : gm.mHukumSuite);
        int mindis = 0;
        const auto win = rule.decideWinningIndex(tricks.back(), mindis);
        ASSERT_TRUE(win.has_value());
        const int winner = tricks.back()[*win].mPlayerID;
        winners.push_back(winner);
        tensPlayed += mindis;
        (rules::isOurTeam(winner) ? ourMindis : theirMindis) += mindis;
    }
    // The scene and the table game it drives hold the same cards: the card going down has
    // left the table game's hand already, every other card is where the scene shows it.
    void checkTableGame(const Player& seat, const Card& card) {
        const rules::TableGame& game = gm.tableGame();
        for (const Player& p : gm.mPlayers) {
            std::multiset<CardKey> scene, rules;
            for (const Card& c : p.handRecords()) scene.insert(keyOf(c));
            if (&p == &seat) scene.erase(scene.find(keyOf(card)));
            for (const Card& c : game.hand(p.mPlayerPosition)) rules.insert(keyOf(c));
            EXPECT_EQ(scene, rules) << where() << "seat " << p.mPlayerPosition << " holds other cards than the table game";
            EXPECT_EQ(p.mHiddenCard != nullptr, game.hiddenCard() && game.hider() == p.mPlayerPosition) << where();
        }
    }
    std::string where() const {
        return "game " + std::to_string(games + 1) + ", trick " + std::to_string(tricks.size() + 1) + ": ";
    }

    bool newGame = true;
    std::vector<std::vector<Card>> tricks;
    // Parallel to tricks: winners[i] is the seat that took tricks[i], and the newest trick may not
    // have its entry yet.
    std::vector<int> winners;
    std::vector<Card> current;
    std::set<CardKey> played, dealt;
    int ourMindis = 0, theirMindis = 0, tensPlayed = 0;
};

class TableSoak : public HeadlessTest, public ::testing::WithParamInterface<SoakCase> {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Level_Manager::lvlcount = 0;
        ConstantsNew::IS_GUEST = true;
        GameManager::sAutoplay = true;
        GameManager::sQuitAfterGames = 0;
        engine::Log::setCapture(false);  // thousands of games: nothing to read back
        registerTableScenes();
    }
    SavedTableStatics saved;
};

// Large headless frames: the engine still stops at every routine's deadline.
constexpr double kSoakStep = 1.0;
// The slowest game (13 tricks, every pause) takes under three minutes of game time.
constexpr double kSecondsPerGame = 300;

TEST_P(TableSoak, EveryGameEndsAndFollowsTheRules) {
    const SoakCase c = GetParam();
    // Seeding comes before the scene loads, so random draws made during loading also belong to the
    // seeded sequence.
    engine::Random::seed(c.seed);
    GameManager::mGameMode = c.mode;
    load("OnlineGame");
    GameManager& gm = *node("Table")->get<GameManager>();
    // The deck belongs to the loaded scene, so the pack count can be set only after load, and it
    // is set before the loop below advances any frames.
    node("Table/Deck")->get<Deck>()->NUM_OF_DECK = c.numOfDeck;

    GameChecker checker(gm);
    gm.onCardPlayed = [&](const Player& seat, const Card& card) { checker.onCard(seat, card); };
    // Both counts are sampled at game over. If the first game ends with 500 nodes, a later peak of
    // 560 passes and 561 fails.
    size_t nodesAfterFirstGame = 0, mostNodes = 0;
    gm.onGameOver = [&] {
        checker.onGameOver();
        const size_t nodes = countNodes(*eng().sceneRoot());
        if (checker.games == 1) nodesAfterFirstGame = nodes;
        mostNodes = std::max(mostNodes, nodes);
    };

    int lastGames = 0;
    while (checker.games < c.games) {
        // Each pass waits for one more finished game, and a game that stalls fails by timeout
        // instead of hanging the test.
        const bool ended = eng().advanceUntil([&] { return checker.games > lastGames; }, kSecondsPerGame, kSoakStep);
        ASSERT_TRUE(ended) << "game " << checker.games + 1 << " did not end";
        lastGames = checker.games;
        // Stops after the first game with a failure, so later games do not bury its messages.
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(checker.games, c.games);
    // The next games reuse the table: their cards are destroyed, nothing accumulates.
    EXPECT_LE(mostNodes, nodesAfterFirstGame + 60);
}

// The four cases add up to 450 games, each with its own seed. The lambda's names become test name
// suffixes, such as EveryGameEndsAndFollowsTheRules/Cut, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(TableModes, TableSoak,
                         ::testing::Values(SoakCase{"Cut", GameManager::CUT_MODE, 1, 200, 101},
                                           SoakCase{"Hide", GameManager::HIDE_MODE, 1, 200, 102},
                                           // Equal cards meet: every game must still end.
                                           SoakCase{"CutThreePacks", GameManager::CUT_MODE, 3, 25, 103},
                                           SoakCase{"HideThreePacks", GameManager::HIDE_MODE, 3, 25, 104}),
                         [](const ::testing::TestParamInfo<SoakCase>& info) { return std::string(info.param.name); });

} // namespace
