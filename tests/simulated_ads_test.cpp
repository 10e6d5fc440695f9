// The simulated ad network: the SDK's events in their order, a frame after the call, the
// overlay's close button and countdown, and the scene held still beneath an advert.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ad_event_queue.h"
#include "ads/simulated_ad_network.h"
#include "platform/routine.h"
#include "platform/settings.h"
#include "platform/tween.h"
#include "presentation/turn_timer.h"
#include "support/headless.h"

using engine::Node;

namespace {

// The fixture subscribes to the ad events and keeps them as short words in the order they arrive,
// so a test can compare a whole sequence with one string. A test installs a network, lets frames
// pass with step() or advance(), then calls take() to see what was raised since the last look.
class SimulatedAdsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The events are static and shared by the whole process, so they are reset before record()
        // adds this test's handlers.
        AdEvents::reset();
        saved_ = engine::Settings::current();
        record();
    }
    void TearDown() override {
        // The network is taken out before the base fixture is torn down. The events are reset as
        // well, because the recorded handlers capture this and must not be called once the fixture
        // is gone.
        AdNetwork::set(nullptr);
        engine::Settings::setCurrent(saved_);
        HeadlessTest::TearDown();
        AdEvents::reset();
    }
    // Ownership passes to AdNetwork. The reference is taken before the move, since n is null
    // afterwards, and it is good only while this network stays installed.
    SimulatedAdNetwork& install(AdPlay play) {
        auto n = std::make_unique<SimulatedAdNetwork>(play);
        SimulatedAdNetwork& ref = *n;
        AdNetwork::set(std::move(n));
        return ref;
    }
    // The change is made on a copy, which is then set as a whole. It lasts until TearDown puts
    // saved_ back, so changes made in one test add up.
    void settings(const std::function<void(engine::Settings&)>& change) {
        engine::Settings s = engine::Settings::current();
        change(s);
        engine::Settings::setCurrent(s);
    }
    // Interstitials and videos share the words "opened", "closed" and "show failed", so the list
    // can't tell the two kinds apart. That is enough as long as a test shows only one kind.
    void record() {
        AdEvents::interstitialReady.add({this, "r"}, [this](void*) { events.push_back("ready"); });
        AdEvents::interstitialLoadFailed.add({this, "r"}, [this](void*, AdError) { events.push_back("load failed"); });
        AdEvents::interstitialShowSucceeded.add({this, "r"}, [this](void*) { events.push_back("show succeeded"); });
        AdEvents::interstitialShowFailed.add({this, "r"}, [this](void*, AdError) { events.push_back("show failed"); });
        AdEvents::interstitialOpened.add({this, "r"}, [this](void*) { events.push_back("opened"); });
        AdEvents::interstitialClosed.add({this, "r"}, [this](void*) { events.push_back("closed"); });
        AdEvents::rewardedOpened.add({this, "r"}, [this](void*) { events.push_back("opened"); });
        AdEvents::rewardedStarted.add({this, "r"}, [this](void*) { events.push_back("started"); });
        AdEvents::rewardedEnded.add({this, "r"}, [this](void*) { events.push_back("ended"); });
        AdEvents::rewardedRewarded.add({this, "r"}, [this](void*, AdPlacement p) {
            events.push_back("rewarded");
            placement = p.placementName;
        });
        AdEvents::rewardedClosed.add({this, "r"}, [this](void*) { events.push_back("closed"); });
        AdEvents::rewardedShowFailed.add({this, "r"}, [this](void*, AdError) { events.push_back("show failed"); });
        AdEvents::rewardedAvailabilityChanged.add(
            {this, "r"}, [this](void*, bool on) { events.push_back(on ? "available" : "unavailable"); });
    }
    // Joins the words with commas and empties the list: "opened" and "started" give "opened,
    // started", and a second call straight after gives "". An empty result therefore means that
    // nothing was raised since the last call.
    std::string take() {
        std::string out;
        for (const auto& e : events) out += (out.empty() ? "" : ", ") + e;
        events.clear();
        return out;
    }
    bool held() { return eng().sceneHolder() != nullptr; }

    std::vector<std::string> events;
    // Set only by a reward, and not cleared by take().
    std::string placement;

private:
    engine::Settings saved_;
};

TEST_F(SimulatedAdsTest, InterstitialLoadsThenShowsAndItsCloseButtonComesAfterThreeSeconds) {
    auto& net = install(AdPlay::Player);
    net.loadInterstitial();
    advance(2);
    EXPECT_EQ(take(), "") << "nothing loads before the network is initialised for interstitials";
    net.init("", {AdNetwork::kInterstitialUnit});
    net.loadInterstitial();
    EXPECT_FALSE(net.isInterstitialReady());
    // 0.9 s is too short for the load and 1.1 s in all is enough, which pins the load time to
    // about one second.
    advance(0.9);
    EXPECT_EQ(take(), "");
    advance(0.2);
    EXPECT_EQ(take(), "ready");
    ASSERT_TRUE(net.isInterstitialReady());

    net.showInterstitial();
    EXPECT_EQ(take(), "") << "events come in a later frame, never inside the call";
    // The overlay goes up inside the call, although the events wait for the next frame.
    EXPECT_TRUE(shown("AdOverlay/Interstitial"));
    step();
    EXPECT_EQ(take(), "show succeeded, opened");
    // Showing uses up the loaded advert, which is why the second show at the end of the test
    // fails.
    EXPECT_FALSE(net.isInterstitialReady());
    EXPECT_FALSE(shown("AdOverlay/Interstitial/CloseButton"));
    // This press comes before the button exists and must be dropped, not remembered: the overlay
    // is still up 2.5 s later.
    back();
    advance(2.5);
    EXPECT_TRUE(shown("AdOverlay/Interstitial")) << "the back key waits for the close button";
    // 2.5 s and 0.6 s make 3.1 s, just past the three seconds after which the button appears.
    advance(0.6);
    ASSERT_TRUE(shown("AdOverlay/Interstitial/CloseButton"));
    back();
    step();
    EXPECT_FALSE(shown("AdOverlay/Interstitial"));
    EXPECT_EQ(take(), "closed");
    EXPECT_FALSE(held());

    net.showInterstitial();  // nothing loaded any more
    step();
    EXPECT_EQ(take(), "show failed");
}

TEST_F(SimulatedAdsTest, AnEmptyFillRateFailsEveryLoad) {
    settings([](auto& s) { s.adFillRate = 0; });
    auto& net = install(AdPlay::Watch);
    net.init("", {AdNetwork::kInterstitialUnit, AdNetwork::kRewardedVideoUnit});
    net.loadInterstitial();
    advance(5);
    // Both units fail to fill, but only the interstitial reports it. The video's availability was
    // false and stays false, so there is no change to announce.
    EXPECT_EQ(take(), "load failed");
    EXPECT_FALSE(net.isRewardedVideoAvailable());
}

TEST_F(SimulatedAdsTest, ARewardedVideoWatchedToTheEnd) {
    auto& net = install(AdPlay::Player);
    net.init("", {AdNetwork::kRewardedVideoUnit});
    // No load call is needed here: initialising the rewarded unit starts the first load by itself.
    advance(1.1);
    EXPECT_EQ(take(), "available");
    net.showRewardedVideo("DefaultRewardedVideo");
    step();
    EXPECT_EQ(take(), "opened, started");
    EXPECT_TRUE(shown("AdOverlay/Rewarded/CloseButton")) << "shown from the start";
    EXPECT_EQ(node("AdOverlay/Rewarded/Countdown")->get<engine::Text>()->text(), "Reward in 15 s");
    // About 4.5 s of the 15 are left, and the label rounds up to 5.
    advance(10.5);
    EXPECT_EQ(node("AdOverlay/Rewarded/Countdown")->get<engine::Text>()->text(), "Reward in 5 s");
    // 10.5 s and 4.6 s make 15.1 s, so the video has just ended. The reward comes with the end,
    // while the overlay is still open.
    advance(4.6);
    EXPECT_EQ(node("AdOverlay/Rewarded/Countdown")->get<engine::Text>()->text(), "Reward earned");
    EXPECT_EQ(take(), "ended, rewarded");
    EXPECT_EQ(placement, "DefaultRewardedVideo");
    ASSERT_TRUE(tap("AdOverlay/Rewarded/CloseButton"));
    step();
    EXPECT_EQ(take(), "closed, unavailable");
    advance(1.1);
    EXPECT_EQ(take(), "available") << "a new video loads after each show";
}

// The video the interstitial pacing shows in place of an interstitial rewards nothing: its overlay
// says it is an advert and promises nothing, before, during and after.
TEST_F(SimulatedAdsTest, AVideoThatRewardsNothingPromisesNothing) {
    auto& net = install(AdPlay::Player);
    net.init("", {AdNetwork::kRewardedVideoUnit});
    advance(1.1);
    // Reads both labels afresh at each call, so one comparison covers the note and the countdown
    // together.
    auto says = [&] {
        return node("AdOverlay/Rewarded/Card/Subtitle")->get<engine::Text>()->text() + " | " +
               node("AdOverlay/Rewarded/Countdown")->get<engine::Text>()->text();
    };
    net.showRewardedVideo(AdNetwork::kNoRewardPlacement);
    step();
    EXPECT_EQ(says(), std::string(AdOverlay::kNoRewardNote) + " | Advert ends in 15 s");
    advance(15.1);
    EXPECT_EQ(says(), std::string(AdOverlay::kNoRewardNote) + " | Advert over");
    ASSERT_TRUE(tap("AdOverlay/Rewarded/CloseButton"));
    // Gives the next video time to load. Showing it with a paying placement proves that the
    // wording is chosen for each show and not left over from the last one.
    advance(1.1);
    net.showRewardedVideo(AdNetwork::kDefaultPlacement);
    step();
    EXPECT_EQ(says(), std::string(AdOverlay::kRewardPromise) + " | Reward in 15 s") << "a paying video still promises";
}

TEST_F(SimulatedAdsTest, EachWayAVideoEnds) {
    struct Case {
        const char* name;
        AdPlay play;
        // Seconds from the close to the reward; with -1 the reward comes before the close.
        double rewardAfterClose;
        bool showFails;
        const char* expected;
    };
    const Case cases[] = {
        {"watch", AdPlay::Watch, -1, false, "opened, started, ended, rewarded, closed, unavailable"},
        {"closed as it opens", AdPlay::Close, -1, false, "opened, started, closed, unavailable"},
        {"reward after the close", AdPlay::Watch, 2, false, "opened, started, ended, closed, unavailable, rewarded"},
        {"show fails", AdPlay::Watch, -1, true, "show failed"},
    };
    for (const auto& c : cases) {
        eng().reset();
        // Both fields are set in every round, since settings() would otherwise carry the last
        // case's values into the next.
        settings([&](auto& s) {
            s.adRewardAfterCloseSeconds = c.rewardAfterClose;
            s.adShowFails = c.showFails;
            s.adLoadSeconds = 30;  // keep the next load out of the way
        });
        auto& net = install(c.play);
        net.init("", {AdNetwork::kRewardedVideoUnit});
        // Just past the 30 s load. The take() that follows drops the "available" so that only the
        // show's own events are compared.
        advance(30.1);
        take();
        net.showRewardedVideo("DefaultRewardedVideo");
        // Long enough for a reward 2 s after the close, and far short of the 30 s reload, so no
        // new "available" joins the list.
        advance(3);
        EXPECT_EQ(take(), c.expected) << c.name;
        EXPECT_FALSE(held()) << c.name;
    }
}

TEST_F(SimulatedAdsTest, NoVideoLoadedMeansTheShowFails) {
    auto& net = install(AdPlay::Watch);
    net.init("", {AdNetwork::kRewardedVideoUnit});
    // Shown straight after init, before the load has had any time to finish. The failure too is
    // reported a frame later.
    net.showRewardedVideo("DefaultRewardedVideo");
    step();
    EXPECT_EQ(take(), "show failed");
}

// The scene beneath an advert: no frames, no input, no game time; routines and tweens wait.
TEST_F(SimulatedAdsTest, TheSceneStandsStillUnderAnAdvert) {
    int taps = 0, routineSteps = 0;
    engine::Routines* sceneRoutines = nullptr;
    eng().registerScene("Game", [&](Node& root) {
        Node& seat = root.addChild("Seat");
        Node& overlay = root.addChild("Overlay");
        buildTurnTimer(seat, overlay, [] {});
        Node& button = root.addChild("Button");
        button.setSize({200, 100});
        button.add<engine::Button>([&] { ++taps; });
    });
    load("Game");
    Node* timer = node("Seat/TurnTimer");
    timer->setActive(true);
    engine::Image* ring = timer->get<engine::Image>();
    engine::Routines routines;
    sceneRoutines = &routines;
    // The counter is passed as a parameter because parameters are copied into the coroutine's
    // frame, while captures would stay in the lambda object.
    auto ticker = [](int* n) -> engine::Routine {
        for (;;) {
            co_await engine::wait(0.5);
            ++*n;
        }
    };
    sceneRoutines->start(ticker(&routineSteps));
    Node* button = node("Button");
    // Twenty seconds keeps the button moving through the whole test, so a still position means it
    // was held and not that it had arrived.
    engine::Tweens::moveLocal(*button, {300, 0, 0}, 20);
    advance(1.0);

    auto& net = install(AdPlay::Player);
    net.init("", {AdNetwork::kRewardedVideoUnit});
    advance(1.1);
    net.showRewardedVideo("DefaultRewardedVideo");
    step();
    const float fillAtShow = ring->fillAmount();
    const int stepsAtShow = routineSteps;
    const float xAtShow = button->localPosition().x;
    const double timeAtShow = engine::Time::time();
    // Unheld, the ticker would count about 16 more steps in 8 s. The video runs 15 s, so the
    // advert is still up.
    advance(8);
    EXPECT_FLOAT_EQ(ring->fillAmount(), fillAtShow) << "the turn timer stands still";
    EXPECT_EQ(routineSteps, stepsAtShow);
    EXPECT_FLOAT_EQ(button->localPosition().x, xAtShow);
    EXPECT_DOUBLE_EQ(engine::Time::time(), timeAtShow);
    // The hold must not work by setting the time scale to zero, since that value belongs to the
    // game.
    EXPECT_EQ(engine::Time::timeScale(), 1.f) << "the time scale is the game's own";
    tap("Button");
    EXPECT_EQ(taps, 0) << "taps go to the advert";

    tap("AdOverlay/Rewarded/CloseButton");
    // One second covers two of the ticker's waits, enough to see all three moving again.
    advance(1.0);
    EXPECT_LT(ring->fillAmount(), fillAtShow);
    EXPECT_GT(routineSteps, stepsAtShow);
    EXPECT_GT(button->localPosition().x, xAtShow);
    tap("Button");
    EXPECT_EQ(taps, 1);
    // The ticker never ends by itself, so it is stopped while the counter it writes to still
    // exists.
    routines.stopAll();
}

} // namespace
