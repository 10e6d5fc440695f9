#include "presentation/turn_timer.h"

#include <gtest/gtest.h>

#include "support/headless.h"

using engine::Node;

namespace {

// The ring on the human's seat and the two panels over the table, as the table lays them out.
class TurnTimerTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The stage is static and outlives the scene, so a test that ended at stage 2 would
        // otherwise pass it on to the next.
        On_Eneble::i = 1;
        eng().registerScene("Timer", [this](Node& root) {
            Node& seat = root.addChild("Seat");
            Node& overlay = root.addChild("Overlay");
            // Counts taps on the leave button, so a test can tell one call from two.
            buildTurnTimer(seat, overlay, [this] { ++leaves; });
        });
        load("Timer");
        timer = node("Seat/TurnTimer");
        timer->setActive(true);  // the human's turn begins
        ring = timer->get<engine::Image>();
    }
    void TearDown() override {
        On_Eneble::i = 1;
        HeadlessTest::TearDown();
    }
    // What the table does after a computer card.
    void computerCard() { On_Eneble::resetStage(node("Overlay/Timeout")); }
    bool timeoutShown() { return shown("Overlay/Timeout"); }
    bool gameOverShown() { return shown("Overlay/GameOver"); }

    Node* timer = nullptr;
    engine::Image* ring = nullptr;
    int leaves = 0;
};

// Twelve seconds make a full ring: after 3 the fill is 1 - 3/12 = 0.75, after 9 it is 0.25.
TEST_F(TurnTimerTest, TheRingEmptiesOverTwelveSeconds) {
    EXPECT_FLOAT_EQ(ring->fillAmount(), 1.f);
    advance(3);
    EXPECT_NEAR(ring->fillAmount(), 0.75f, 0.01f);
    advance(6);
    EXPECT_NEAR(ring->fillAmount(), 0.25f, 0.01f);
}

// A window rests while only the ring changes, and the frame after a rest is one frame period
// long: the ring still follows the clock across the rest.
TEST_F(TurnTimerTest, TheRingFollowsTheClockAcrossARest) {
    advance(3);
    eng().passRest(3);
    eng().frame(1.0 / 30);
    EXPECT_NEAR(ring->fillAmount(), 0.5f - 1.f / 360, 0.01f);
}

// 11.9 + 0.2 = 12.1 s crosses the first limit, and the new ring has lost about 0.1/12. Another
// 11.7 makes 23.8 s, still short of the second limit; 0.3 more crosses it.
TEST_F(TurnTimerTest, FirstTimeOutShowsTheNoticeAndTheSecondTheGameOverPanel) {
    advance(11.9);
    EXPECT_FALSE(timeoutShown());
    advance(0.2);
    EXPECT_TRUE(timeoutShown());
    EXPECT_EQ(On_Eneble::i, 2);
    EXPECT_GT(ring->fillAmount(), 0.95f) << "a second period starts full";
    EXPECT_FALSE(gameOverShown());

    advance(11.7);
    EXPECT_FALSE(gameOverShown());
    EXPECT_EQ(loggedCount("Turn timer: time out"), 1u);
    EXPECT_FALSE(logged("Turn timer: game over"));
    advance(0.3);
    EXPECT_TRUE(gameOverShown());
    advance(2);
    EXPECT_EQ(loggedCount("Turn timer: game over"), 1u) << "written when it happens, not every frame";
    EXPECT_EQ(loggedCount("Turn timer: time out"), 1u);
}

// The card comes 20.1 s in, about 8 s into the second period. Only the stage goes back, so the
// ring empties again near 24 s, within the 4.2 s advance.
TEST_F(TurnTimerTest, AComputerCardStartsTheCountAgainFromTheFirstTimeOut) {
    advance(12.1);
    ASSERT_TRUE(timeoutShown());
    advance(8);
    computerCard();
    EXPECT_FALSE(timeoutShown());
    EXPECT_EQ(On_Eneble::i, 1);

    // The ring runs on; when it empties next it is the notice again, not the end.
    advance(4.2);
    EXPECT_TRUE(timeoutShown());
    EXPECT_FALSE(gameOverShown());
    advance(11.7);
    EXPECT_FALSE(gameOverShown());
    EXPECT_EQ(loggedCount("Turn timer: time out"), 2u);
    EXPECT_FALSE(logged("Turn timer: game over"));
    advance(0.3);
    EXPECT_TRUE(gameOverShown());
}

// The 5 s already used are dropped when the timer goes off, so a whole new period must pass before
// the end. The stage stays 2, and that period therefore ends in game over rather than a second
// notice.
TEST_F(TurnTimerTest, SwitchingTheTimerOffRefillsItButKeepsTheStage) {
    advance(12.1);
    ASSERT_EQ(On_Eneble::i, 2);
    advance(5);
    timer->setActive(false);
    EXPECT_FLOAT_EQ(ring->fillAmount(), 1.f);
    advance(30);
    EXPECT_FALSE(gameOverShown()) << "a switched-off timer does not run";
    timer->setActive(true);
    EXPECT_EQ(On_Eneble::i, 2);
    advance(12.1);
    EXPECT_TRUE(gameOverShown());
}

// 24.2 s runs through both periods in one go.
TEST_F(TurnTimerTest, TheGameOverPanelOffersOnlyTheWayOut) {
    advance(24.2);
    ASSERT_TRUE(gameOverShown());
    ASSERT_TRUE(tap("Overlay/GameOver/Panel/LeaveButton"));
    step();
    EXPECT_EQ(leaves, 1);
    // The dimmed cover takes every other tap.
    EXPECT_EQ(eng().hitTest({-600, 300}), node("Overlay/GameOver"));
}

// 30 s would pass both limits on a running clock. The scale is global, so it is put back before
// the checks.
TEST_F(TurnTimerTest, AFrozenClockFreezesTheTimer) {
    engine::Time::setTimeScale(0);
    advance(30);
    engine::Time::setTimeScale(1);
    EXPECT_FLOAT_EQ(ring->fillAmount(), 1.f);
    EXPECT_FALSE(timeoutShown());
}

} // namespace

// Off in the settings the ring still runs round the turn, but nothing is forfeited; on, the
// first turn of the install says what the timer does, once, until the turn ends.
TEST_F(TurnTimerTest, OffTheRingOnlyShowsTheTurnAndOnTheFirstTurnSaysWhatItDoes) {
    auto& t = *timer->get<On_Eneble>();
    EXPECT_TRUE(shown("Overlay/TimerTip")) << "the first turn says it";
    EXPECT_EQ(engine::Store::instance().getInt("opt_turn_timer_told", 0), 1);
    advance(12.1);
    EXPECT_FALSE(shown("Overlay/TimerTip")) << "the time-out notice takes its place";
    EXPECT_TRUE(timeoutShown());
    timer->setActive(false);
    computerCard();
    timer->setActive(true);
    EXPECT_FALSE(shown("Overlay/TimerTip")) << "only once";

    timer->setActive(false);
    t.forfeits = false;
    engine::Store::instance().setInt("opt_turn_timer_told", 0);
    timer->setActive(true);
    EXPECT_FALSE(shown("Overlay/TimerTip")) << "nothing to warn of";
    advance(30);
    EXPECT_FALSE(timeoutShown());
    EXPECT_FALSE(gameOverShown());
    EXPECT_EQ(leaves, 0);
    EXPECT_FALSE(logged("Turn timer: game over"));
    advance(3);
    EXPECT_NEAR(ring->fillAmount(), 1.f - 9.f / 12, 0.02f) << "the ring goes round again and again";
}
