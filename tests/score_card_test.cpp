/*
 * Checks how a finished game is scored and paid, which dialog the back key acts on, and how the
 * bet chips travel onto the table. decide turns hands and mindis into a result, and settle applies
 * that result to the caller's chips, wins and streak, so the scoring tests need no engine. The
 * chip tests build a small scene, start the routine on a Holder and step the clock by hand. The
 * Holder's flag outlives a run, so another start does nothing until the flag is cleared.
 */
#include "table/score_card.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "table/bet_chips.h"
#include "support/headless.h"

using engine::Node;
using score_card::BackKey;

namespace {

TEST(ScoreCardTest, MindisDecideThenHandsAndATieIsOurs) {
    struct Case {
        int ourMindi, theirMindi, ourHands, theirHands;
        bool won;
        const char* line;
    };
    const Case cases[] = {
        {3, 1, 4, 9, true, "Our team won with 4 hands  and 3 mindis"},
        {2, 2, 7, 6, true, "Our team won with 7 hands  and 2 mindis"},
        {2, 2, 6, 7, false, "You Lost. They won 2 mindis and 7 hands"},
        {4, 0, 3, 6, true, "Our team won with 3 hands  and 4 mindis"},   // all four after 9 tricks
        {0, 4, 9, 1, false, "You Lost. They won 4 mindis and 1 hands"},  // hands do not help
        {1, 3, 9, 4, false, "You Lost. They won 3 mindis and 4 hands"},
        {2, 2, 5, 5, true, "Our team won with 5 hands  and 2 mindis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // decide takes hands before mindis, the reverse of the Case order, and a swap would still
        // compile because all of them are int. The last argument is the table; table 0 pays 500
        // for a win.
        auto r = score_card::decide(c.ourHands, c.theirHands, c.ourMindi, c.theirMindi, 0);
        EXPECT_EQ(r.won, c.won);
        // The text is compared exactly, including the two spaces before "and" in the winning line.
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.prize, c.won ? 500 : 0);
    }
}

TEST(ScoreCardTest, AWinPaysTheTablesPrizeAndRaisesBothStatistics) {
    // Tables 0 to 6 carry a prize, while 7, 50 and -1 pay nothing. At table 6 the 750 chips become
    // 100750.
    const std::pair<int, int> prizes[] = {{0, 500},    {1, 1000},   {2, 2000}, {3, 5000}, {4, 10000},
                                          {5, 20000}, {6, 100000}, {50, 0},   {7, 0},    {-1, 0}};
    for (auto [table, prize] : prizes) {
        SCOPED_TRACE(table);
        int chips = 750, wins = 4, streak = 2;
        score_card::settle(score_card::decide(9, 4, 3, 1, table), chips, wins, streak);
        EXPECT_EQ(chips, 750 + prize);
        EXPECT_EQ(wins, 5) << "a win at no table still counts";
        EXPECT_EQ(streak, 3);
    }
}

TEST(ScoreCardTest, ALossZeroesTheStreakAndCostsNothing) {
    int chips = 750, wins = 4, streak = 6;
    // Table 6 has the largest prize, so a payment made by mistake on a loss would show in the
    // chips.
    score_card::settle(score_card::decide(4, 9, 1, 3, 6), chips, wins, streak);
    EXPECT_EQ(chips, 750);
    EXPECT_EQ(wins, 4);
    EXPECT_EQ(streak, 0);
}

TEST(ScoreCardTest, APrizeNeverWrapsTheBalance) {
    // Table 6 pays 100000 but only 1000 more chips fit in an int, so settle has to stop at
    // INT_MAX. Wins and streak start at the maximum and must stay there.
    int chips = INT_MAX - 1000, wins = INT_MAX, streak = INT_MAX;
    score_card::settle(score_card::decide(9, 4, 3, 1, 6), chips, wins, streak);
    EXPECT_EQ(chips, INT_MAX);
    EXPECT_EQ(wins, INT_MAX);
    EXPECT_EQ(streak, INT_MAX);
}

TEST(ScoreCardTest, TheBackKeyTakesTheFirstOpenDialogInOrder) {
    struct Case {
        bool win, loss, quit;
        BackKey action;
    };
    const Case cases[] = {
        {true, false, false, BackKey::CloseWinDialog},  {true, true, true, BackKey::CloseWinDialog},
        {false, true, false, BackKey::CloseLossDialog}, {false, true, true, BackKey::CloseLossDialog},
        {false, false, true, BackKey::HideQuitDialog},  {false, false, false, BackKey::ShowQuitDialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.win) + std::to_string(c.loss) + std::to_string(c.quit));
        EXPECT_EQ(score_card::backKeyAction(c.win, c.loss, c.quit), c.action);
    }
}

// ---- The chips going onto the table ----

class BetChipsTest : public HeadlessTest {
protected:
    static constexpr engine::Vec3 kStarts[4] = {{-500, -300, 0}, {-500, 300, 0}, {500, 300, 0}, {500, -300, 0}};
    static constexpr engine::Vec3 kBet{200, -120, 0};

    void SetUp() override {
        HeadlessTest::SetUp();
        eng().registerScene("Chips", [](Node& root) {
            for (int k = 0; k < 4; ++k) {
                Node& c = root.addChild("Chip" + std::to_string(k));
                c.setLocalPosition(kStarts[k]);
                // Chips and pile start hidden, so a node that is shown later was shown by the
                // routine.
                c.setActive(false);
            }
            Node& bet = root.addChild("Bet");
            bet.setLocalPosition(kBet);
            bet.setActive(false);
            root.addChild("Owner").add<Holder>();
        });
        load("Chips");
        // The nodes exist only after the scene is loaded, so the pointer is fetched last.
        holder = node("Owner")->get<Holder>();
    }

    // Owns the routine and the flag, as the table does.
    struct Holder : engine::ComponentOf<Holder> {
        bool mPlacedAlready = false;
        int sounds = 0;
        engine::Routines routines;
    };

    void place() {
        std::array<engine::NodeRef, 4> coins;
        for (int k = 0; k < 4; ++k) coins[size_t(k)] = node("Chip" + std::to_string(k))->ref();
        // The callback captures the Holder itself, which also owns the flag and the running
        // routine.
        Holder* h = holder;
        h->routines.start(bet_chips::placeYourChips(coins, node("Bet")->ref(), &h->mPlacedAlready,
                                                    [h] { ++h->sounds; }, [] { return 2500; }));
    }
    bool anyChipShown() {
        for (int k = 0; k < 4; ++k)
            if (shown("Chip" + std::to_string(k))) return true;
        return false;
    }

    Holder* holder = nullptr;
};

TEST_F(BetChipsTest, ChipsFlyToTheMiddleThenToTheBetSpotWhosePileStays) {
    // Short frames, so positions can be checked close to the moments they are due.
    auto advance = [this](double seconds) { eng().advance(seconds, 0.001); };
    place();
    // The flag is set by the start itself, before any time has passed, which is what blocks a
    // second call during the opening delay.
    EXPECT_TRUE(holder->mPlacedAlready);
    advance(0.25);
    EXPECT_FALSE(anyChipShown());
    EXPECT_EQ(holder->sounds, 0);
    advance(0.1);
    EXPECT_TRUE(anyChipShown());
    EXPECT_EQ(holder->sounds, 4) << "the four sounds start together";

    advance(0.35);  // 0.7 s: every chip is in the middle
    // Each chip starts about 583 units from the origin, so being within 3 means that it has
    // arrived.
    for (int k = 0; k < 4; ++k) EXPECT_LT(node("Chip" + std::to_string(k))->position().length(), 3.f);
    EXPECT_FALSE(shown("Bet"));

    advance(0.25);  // 0.95 s
    EXPECT_FALSE(shown("Bet"));
    advance(0.1);   // 1.05 s: arrived
    EXPECT_TRUE(shown("Bet"));
    EXPECT_FALSE(anyChipShown());
    // The log line is not written on arrival; it appears by 1.35 s, once the chips are back at
    // their starts.
    EXPECT_FALSE(logged("placeYourChips: "));

    advance(0.3);   // 1.35 s: put back where they started, still hidden
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(node("Chip" + std::to_string(k))->position(), kStarts[k]);
    }
    EXPECT_FALSE(anyChipShown());
    EXPECT_TRUE(shown("Bet"));
    EXPECT_TRUE(logged("placeYourChips: 2500"));
}

TEST_F(BetChipsTest, AskingTwiceInOneGamePlacesTheChipsOnce) {
    place();
    advance(0.1);
    // This call comes while the first run is still waiting, and the one after the next advance
    // comes when that run has ended. Both must be ignored.
    place();
    advance(2);
    place();
    advance(2);
    EXPECT_EQ(holder->sounds, 4);
    EXPECT_EQ(loggedCount("placeYourChips: "), 1u);

    // The deal's end clears the flag: the next game places again.
    holder->mPlacedAlready = false;
    // The pile is hidden again so that seeing it below proves the new run showed it.
    node("Bet")->setActive(false);
    place();
    advance(2);
    EXPECT_EQ(holder->sounds, 8);
    EXPECT_TRUE(shown("Bet"));
}

} // namespace
