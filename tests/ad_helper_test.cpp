/*
 * Checks the advert facade without a real ad network. A recording provider stands in for the
 * network, and the fixture's listeners count the static events the facade raises. The tests cover
 * the single instance under the persistent root, the forwarding of requests, the handling of
 * network reports, and handlers that unsubscribe while an event is being raised. Provider and
 * events are static, so the fixture resets both before and after each test.
 */
#include "ads/ad_helper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/iron_inter.h"
#include "support/headless.h"

using engine::Node;

namespace {

// Records what the facade asks of the ad network.
class FakeAds final : public AdProvider {
public:
    explicit FakeAds(std::vector<std::string>& calls) : calls_(calls) {}
    void requestBanner() override { calls_.push_back("requestBanner"); }
    void requestInterstitial() override { calls_.push_back("requestInterstitial"); }
    void requestRewardAd() override { calls_.push_back("requestRewardAd"); }
    void showInterstitial() override { calls_.push_back("showInterstitial"); }
    void showRewardAd() override { calls_.push_back("showRewardAd"); }

private:
    // The list belongs to the test and has to outlive every call made through this provider.
    std::vector<std::string>& calls_;
};

// Gives each test fresh static events and no provider, plus one scene that brings a facade and one
// that does not.
class AdHelperTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        AdHelper::resetEvents();
        AdHelper::setProvider(nullptr);
        eng().registerScene("WithFacade", [](Node& root) { root.addChild("Ads").add<AdHelper>(); });
        eng().registerScene("Other", [](Node& root) { root.addChild("Nothing"); });
    }
    void TearDown() override {
        AdHelper::resetEvents();
        AdHelper::setProvider(nullptr);
        HeadlessTest::TearDown();
    }
    // Counts every raise of the three events.
    void listen() {
        // The key pairs the fixture with a name. The lambdas capture the fixture, so TearDown has
        // to reset the events before it is destroyed.
        AdHelper::onRewardAdComplete.add({this, "complete"}, [this](void*) { ++completes; });
        AdHelper::onRewardAdLaoded.add({this, "loaded"}, [this](void*) { ++loads; });
        AdHelper::onRewardAdClosed.add({this, "closed"}, [this](void*) { ++closes; });
    }
    int completes = 0, loads = 0, closes = 0;
};

TEST_F(AdHelperTest, OneFacadeLivesAcrossSceneLoadsAndASecondDestroysItself) {
    load("WithFacade");
    AdHelper* first = AdHelper::myInstance;
    ASSERT_NE(first, nullptr);
    step();
    EXPECT_EQ(first->node().parent(), &eng().persistentRoot());

    load("WithFacade");  // the scene brings another one
    // A frame runs before the checks, so that the second facade can start and remove itself. A
    // child count of 1 shows it was not parked beside the first.
    step();
    EXPECT_EQ(AdHelper::myInstance, first);
    EXPECT_EQ(eng().persistentRoot().childCount(), 1u);
    EXPECT_EQ(eng().sceneRoot()->find("Ads"), nullptr) << "the newcomer is gone";

    load("Other");
    EXPECT_EQ(AdHelper::myInstance, first);
    EXPECT_EQ(&AdHelper::create(), first);
}

TEST_F(AdHelperTest, CreateMakesOneUnderThePersistentRoot) {
    AdHelper& a = AdHelper::create();
    EXPECT_EQ(AdHelper::myInstance, &a);
    EXPECT_EQ(&AdHelper::create(), &a);
    load("Other");
    EXPECT_EQ(AdHelper::myInstance, &a);
    // Resetting the engine destroys the facade, and the static pointer has to be cleared with it
    // rather than left dangling.
    eng().reset();
    EXPECT_EQ(AdHelper::myInstance, nullptr);
}

TEST_F(AdHelperTest, ShowsGoToTheNetworkAndRaiseNothing) {
    std::vector<std::string> calls;
    AdHelper::setProvider(std::make_unique<FakeAds>(calls));
    AdHelper& ads = AdHelper::create();
    listen();
    ads.RequestBanner();
    ads.RequestInterstitial();
    ads.RequestRewardAd();
    ads.ShowInterstitial();
    ads.ShowRewardAd();
    ads.ShowInterstitial();
    step(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"requestBanner", "requestInterstitial", "requestRewardAd",
                                                "showInterstitial", "showRewardAd", "showInterstitial"}));
    // RequestInterstitial ran once and ShowInterstitial twice, so a result of 2 means the counter
    // follows the shows.
    EXPECT_EQ(ads.interstitialRequests(), 2);
    EXPECT_EQ(ads.rewardAdRequests(), 1);
    EXPECT_FALSE(ads.rewardAdLoaded);
    EXPECT_EQ(completes + loads + closes, 0);
}

TEST_F(AdHelperTest, WithoutANetworkShowingDoesNothingVisible) {
    AdHelper& ads = AdHelper::create();
    listen();
    // Taken after the facade exists, so a later difference could only come from something the
    // shows added.
    const size_t nodesBefore = eng().persistentRoot().childCount();
    ads.ShowRewardAd();
    ads.ShowInterstitial();
    step(5);
    EXPECT_EQ(eng().persistentRoot().childCount(), nodesBefore);
    EXPECT_EQ(completes + loads + closes, 0);
    EXPECT_FALSE(ads.isIPad());
}

TEST_F(AdHelperTest, NetworkReportsSetTheFlagAndRaiseTheEvents) {
    AdHelper& ads = AdHelper::create();
    listen();
    // The report handlers are called directly, as a network would call them, so no provider is
    // needed.
    ads.onRewardAdLoaded(nullptr);
    EXPECT_TRUE(ads.rewardAdLoaded);
    EXPECT_EQ(loads, 1);
    ads.rewardAdClosed(nullptr);
    EXPECT_EQ(closes, 1);
    // Closing a video is not the same as earning its reward, so the complete event stays silent.
    EXPECT_EQ(completes, 0);

    ads.HandleInterstitialClosed(nullptr);
    ads.HandleAdLoaded(nullptr);
    EXPECT_TRUE(logged("HandleInterstitialClosed event received"));
    EXPECT_TRUE(logged("HandleAdLoaded event received"));
}

TEST_F(AdHelperTest, EventsStartWithAHandlerThatDoesNothing) {
    // After the reset in SetUp the event already holds one handler, and raising it without
    // listeners is harmless.
    EXPECT_EQ(AdHelper::onRewardAdComplete.size(), 1u);
    AdHelper::onRewardAdComplete.raise(nullptr);
    AdHelper::onRewardAdClosed.raise(nullptr);
    // The table's pattern: two subscriptions of one handler, one removed by the handler itself.
    int calls = 0;
    // Both subscriptions share one key, and each run removes one entry. The first raise gives
    // calls 1 and leaves one subscription, the second gives 2 and leaves none, and the third
    // changes nothing.
    for (int k = 0; k < 2; ++k)
        AdHelper::onRewardAdClosed.add({this, "onRewardAdClosed"}, [this, &calls](void*) {
            ++calls;
            AdHelper::onRewardAdClosed.removeOne({this, "onRewardAdClosed"});
        });
    AdHelper::onRewardAdClosed.raise(nullptr);
    EXPECT_EQ(calls, 1) << "the first call removed the second subscription before it ran";
    AdHelper::onRewardAdClosed.raise(nullptr);
    EXPECT_EQ(calls, 2);
    AdHelper::onRewardAdClosed.raise(nullptr);
    EXPECT_EQ(calls, 2);
}

TEST_F(AdHelperTest, InterstitialRequestsAreCountedAndLogged) {
    // The counter is static and may already have been raised by other tests, so the checks are
    // relative to this value.
    const int before = IronInter::requests();
    IronInter::ShowInst();
    IronInter::ShowInst();
    EXPECT_EQ(IronInter::requests(), before + 2);
    EXPECT_TRUE(logged("IronInter ShowInst: request " + std::to_string(before + 2)));
    EXPECT_EQ(loggedCount("IronInter ShowInst: request "), 2u);
}

} // namespace
