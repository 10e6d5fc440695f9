// The adverts: the pacing of interstitial requests, which show pays which placement, and the
// simulated network's events, timing and hold on the scene beneath.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ads/ad_event_queue.h"
#include "ads/ad_reward_manager.h"
#include "ads/ad_rules.h"
#include "ads/iron_inter.h"
#include "ads/simulated_ad_network.h"
#include "platform/http.h"
#include "platform/settings.h"
#include "presentation/turn_timer.h"
#include "support/fake_ad_network.h"
#include "support/headless.h"
#include "support/loopback_server.h"

#include <unistd.h>

using engine::Node;
using testsupport::FakeAdNetwork;

namespace {

// These spellings are the keys under which grants are registered and paid, so they must match the
// manager's letter for letter. A name added here also needs a branch in requestPlacement() if its
// own method is to be tested.
const std::vector<std::string> kPlacements = {"FreeCoin",          "FreeDiamond",    "SpinnerAd",     "ScratchAd",
                                              "PlayHighLow",       "DubbleCoinHighlow", "FreeCoinlvlSuc", "DubbleScratch"};

void requestPlacement(AdRewardManager& m, const std::string& p) {
    // Going through the named methods tests that each one asks for its own placement. A name
    // without a branch is passed to ShowVideoAds() as it stands, which would not show a mistake in
    // such a method.
    if (p == "FreeCoin") m.FreeCoin();
    else if (p == "FreeDiamond") m.FreeDiamond();
    else if (p == "SpinnerAd") m.SpinnerAd();
    else if (p == "ScratchAd") m.ScratchAd();
    else if (p == "PlayHighLow") m.PlayHighLow();
    else if (p == "DubbleCoinHighlow") m.DubbleCoinHighlow();
    else if (p == "FreeCoinlvlSuc") m.FreeCoinlvlSuc();
    else if (p == "DubbleScratch") m.DubbleScratch();
    else m.ShowVideoAds(p);
}

// Runs the real AdRewardManager against a fake network. A test asks for a video, raises the
// network's events by hand and then reads from paid which placements were granted, and how often.
class AdsTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        AdEvents::reset();
        AdRewardManager::clearGrants();
        // The settings are shared by the whole process, so they are kept here and put back in
        // TearDown().
        saved_ = engine::Settings::current();
        // The fake has to be in place before the manager is created, so that the initialisation on
        // the first step reaches it and can be counted.
        fake = &FakeAdNetwork::install();
        manager = &AdRewardManager::create();
        step();  // the manager starts and initialises the network
        for (const auto& p : kPlacements)
            handles_.push_back(AdRewardManager::registerGrant(p, [this, p] { ++paid[p]; }));
    }
    void TearDown() override {
        // The grants point back at this fixture, so they are dropped first, while paid still
        // exists.
        handles_.clear();
        AdRewardManager::clearGrants();
        AdNetwork::set(nullptr);
        engine::Settings::setCurrent(saved_);
        HeadlessTest::TearDown();
        AdEvents::reset();
    }
    int totalPaid() const {
        int n = 0;
        // Comparing this sum with the count of one placement shows a payment that went to the
        // wrong one. Reading paid[p] for an unpaid placement inserts a zero, which leaves the sum
        // unchanged.
        for (const auto& [p, c] : paid) n += c;
        return n;
    }

    FakeAdNetwork* fake = nullptr;
    AdRewardManager* manager = nullptr;
    std::map<std::string, int> paid;

private:
    std::vector<AdRewardManager::GrantHandle> handles_;
    engine::Settings saved_;
};

TEST_F(AdsTest, TheManagerInitialisesTheRewardedUnitOnceAndShowsTheDefaultPlacement) {
    EXPECT_EQ(fake->count("init rewardedVideo"), 1u);
    EXPECT_EQ(fake->count("debug on"), 1u);
    load("Other");  // no such scene: nothing changes
    fake->videoAvailable = true;
    manager->FreeCoin();
    // The network is given its default placement, while the manager itself remembers that the
    // reward is for FreeCoin. Payment therefore rests on the manager's own record of the request.
    EXPECT_EQ(fake->calls.back(), "showRewardedVideo DefaultRewardedVideo");
    EXPECT_EQ(manager->RewardType(), "FreeCoin");
    // Said when the network reports the video on screen, and never for a show that failed.
    EXPECT_FALSE(logged("Ad shown:"));
    FakeAdNetwork::opened();
    EXPECT_TRUE(logged("Ad shown: rewarded FreeCoin"));
    FakeAdNetwork::closed();
    // The first video was opened and closed, so this failure belongs to SpinnerAd alone. It must
    // leave a failure line in the log and no shown line.
    manager->SpinnerAd();
    FakeAdNetwork::showFailed();
    EXPECT_FALSE(logged("Ad shown: rewarded SpinnerAd"));
    EXPECT_TRUE(logged("AdRewardManager: show failed"));
}

// Each sequence of the SDK's events after one request, for every placement.
TEST_F(AdsTest, EverySequenceOfEventsPaysItsPlacementAtMostOnce) {
    // One row is a story: whether a video is available, the events raised after the request, in
    // order, and how many payments the requested placement should get.
    struct Case {
        const char* name;
        bool available;
        std::vector<void (*)()> events;
        int expected;
    };
    const std::vector<Case> cases = {
        {"watched", true,
         {FakeAdNetwork::opened, FakeAdNetwork::started, FakeAdNetwork::ended, FakeAdNetwork::rewarded,
          FakeAdNetwork::closed},
         1},
        {"closed early", true, {FakeAdNetwork::opened, FakeAdNetwork::started, FakeAdNetwork::closed}, 0},
        {"reward after the close", true,
         {FakeAdNetwork::opened, FakeAdNetwork::started, FakeAdNetwork::ended, FakeAdNetwork::closed,
          FakeAdNetwork::rewarded},
         1},
        {"reward repeated", true,
         {FakeAdNetwork::opened, FakeAdNetwork::rewarded, FakeAdNetwork::rewarded, FakeAdNetwork::closed,
          FakeAdNetwork::rewarded},
         1},
        {"reward without opened", true, {FakeAdNetwork::rewarded, FakeAdNetwork::rewarded}, 1},
        {"show failed", true, {FakeAdNetwork::showFailed, FakeAdNetwork::rewarded, FakeAdNetwork::closed}, 0},
        {"unavailable", false, {FakeAdNetwork::opened, FakeAdNetwork::rewarded, FakeAdNetwork::closed}, 0},
    };
    for (const auto& c : cases) {
        // Seven stories for eight placements make 56 requests to the same manager, so anything one
        // request leaves behind could show up in the next.
        for (const auto& p : kPlacements) {
            paid.clear();
            // Each case starts with no show in flight.
            FakeAdNetwork::closed();
            // A show closed without a reward may still be waiting for a late one, as after "closed
            // early". This reward uses it up, and the second clear forgets the payment that may
            // cause.
            FakeAdNetwork::rewarded();
            paid.clear();
            fake->videoAvailable = c.available;
            requestPlacement(*manager, p);
            for (auto ev : c.events) ev();
            EXPECT_EQ(paid[p], c.expected) << c.name << " / " << p;
            // The first check would miss a payment to another placement. In "reward repeated", for
            // example, both the placement's count and the sum must be 1 after three reward events.
            EXPECT_EQ(totalPaid(), c.expected) << c.name << " / " << p << ": no other placement is paid";
        }
    }
}

TEST_F(AdsTest, AFailedOrUnavailableShowIsNotPaidByALaterVideo) {
    fake->videoAvailable = true;
    manager->FreeCoin();
    // Neither request may stay pending: FreeCoin fails after being asked for, and SpinnerAd finds
    // no video. If either did, the reward of the unnamed video below would pay it and the total
    // would be 1 instead of 0.
    FakeAdNetwork::showFailed();
    fake->videoAvailable = false;
    manager->SpinnerAd();
    EXPECT_TRUE(logged("no video available for SpinnerAd"));
    // A video shown without a placement (the pacing's) is watched to the end.
    fake->videoAvailable = true;
    manager->ShowVideoAd();
    EXPECT_EQ(fake->calls.back(), "showRewardedVideo NoRewardVideo") << "a video that names no reward";
    FakeAdNetwork::opened();
    EXPECT_TRUE(logged("Ad shown: rewarded -"));
    FakeAdNetwork::rewarded();
    FakeAdNetwork::closed();
    EXPECT_EQ(totalPaid(), 0);
    EXPECT_EQ(manager->RewardType(), "") << "the last request named no placement";
}

TEST_F(AdsTest, ALateRewardPaysItsOwnShowNotTheNextOne) {
    fake->videoAvailable = true;
    // The reward event raised here names no placement, so the manager must tell from the order of
    // events whose it is. FreeDiamond has closed and SpinnerAd has not opened yet, so the reward
    // belongs to FreeDiamond. SpinnerAd then opens and closes without one and stays at 0.
    manager->FreeDiamond();
    FakeAdNetwork::opened();
    FakeAdNetwork::closed();
    manager->SpinnerAd();         // asked before the first video's late reward comes in
    FakeAdNetwork::rewarded();    // the first video's
    FakeAdNetwork::opened();
    FakeAdNetwork::closed();      // the second closed early
    EXPECT_EQ(paid["FreeDiamond"], 1);
    EXPECT_EQ(paid["SpinnerAd"], 0);
}

TEST_F(AdsTest, AGrantWithNoLiveOwnerIsSkipped) {
    // This removes the counters registered in SetUp(), so the video is watched and rewarded with
    // nobody to pay. The manager is expected to log that and carry on.
    AdRewardManager::clearGrants();
    fake->videoAvailable = true;
    manager->PlayHighLow();
    FakeAdNetwork::opened();
    FakeAdNetwork::rewarded();
    EXPECT_TRUE(logged("AdRewardManager: nothing here pays PlayHighLow"));
}

// ---- pacing ------------------------------------------------------------------------------

TEST(Pacing, EverySecondRequestIsAVideoAndStrayCountsStartAfresh) {
    struct Case {
        int stored;
        pacing::Turn turn;
        int next;
    };
    // A stored 0 gives an interstitial and stores 1, and a stored 1 gives a video and stores 0.
    // Other values are treated like 0: both 5 and -3 give an interstitial and store 1, so a
    // damaged count mends itself at the next request.
    const Case cases[] = {
        {0, pacing::Turn::Interstitial, 1}, {1, pacing::Turn::RewardedVideo, 0},
        {2, pacing::Turn::Interstitial, 1}, {5, pacing::Turn::Interstitial, 1},
        {-3, pacing::Turn::Interstitial, 1},
    };
    for (const auto& c : cases) {
        const auto s = pacing::next(c.stored);
        EXPECT_EQ(s.turn, c.turn) << c.stored;
        EXPECT_EQ(s.stored, c.next) << c.stored;
    }
}

// Adds a compact record of what a run of interstitial requests did, so that a whole alternation
// can be compared as one string.
class PacingTest : public AdsTest {
protected:
    // When false, the video stays open so that the test can raise its events itself.
    bool closeVideos = true;
    // What each request did: "I" interstitial shown, "L" load asked, "V" video shown.
    std::string requests(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            // The fake's call list keeps growing, so only the entries added after this point
            // belong to the current request.
            const size_t before = fake->calls.size();
            IronInter::ShowInst();
            std::string did;
            for (size_t k = before; k < fake->calls.size(); ++k) {
                if (fake->calls[k] == "showInterstitial") did += "I";
                else if (fake->calls[k] == "loadInterstitial") did += "L";
                else if (fake->calls[k].rfind("showRewardedVideo", 0) == 0) did += "V";
            }
            // Each request writes what it did and then the stored count. "I1V0" is an interstitial
            // that left 1, followed by a video that left 0. A dash means that none of the three
            // calls was made.
            out += did.empty() ? "-" : did;
            if (did == "V" && closeVideos) FakeAdNetwork::closed();
            // The count is read from the store, not from IronInter::adcount, so the string also
            // proves that each step was written there. A count that was never stored would read
            // -1.
            out += std::to_string(engine::Store::instance().getInt("Adcount", -1));
        }
        return out;
    }
};

TEST_F(PacingTest, AlternatesFromAFreshStoreAndFromAStrayStoredCount) {
    fake->interstitialReady = true;
    fake->videoAvailable = true;
    EXPECT_EQ(requests(4), "I1V0I1V0");
    // A stray 5 counts as a fresh start, so the three requests give interstitial, video,
    // interstitial and end with 1.
    engine::Store::instance().setInt("Adcount", 5);
    EXPECT_EQ(requests(3), "I1V0I1");
    EXPECT_EQ(IronInter::adcount, 1);
}

TEST_F(PacingTest, NoInterstitialReadyAsksForALoadAndNoVideoShowsNothingButStillCounts) {
    fake->interstitialReady = false;
    fake->videoAvailable = false;
    // The first request finds no interstitial, asks for a load and stores 1. The second is the
    // video's turn, shows nothing and stores 0. The third asks for a load again, so a turn that
    // shows nothing is not repeated.
    EXPECT_EQ(requests(3), "L1-0L1");
    EXPECT_TRUE(logged("no video available for -"));
}

TEST_F(PacingTest, TheAlternationCarriesAcrossAStoreReopen) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // store.
    const auto dir = std::filesystem::temp_directory_path() / ("mindi-pacing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "store.sqlite3").string();
    auto& store = engine::Store::instance();
    ASSERT_TRUE(store.open(file));
    fake->interstitialReady = true;
    fake->videoAvailable = true;
    EXPECT_EQ(requests(1), "I1");
    store.close();
    // Emptying the closed store makes sure that the 1 read after reopening comes from the file and
    // not from memory. The next request is then the video's turn.
    store.deleteAll();
    ASSERT_TRUE(store.open(file));
    EXPECT_EQ(store.getInt("Adcount", -1), 1);
    EXPECT_EQ(requests(1), "V0");
    // The store is shared, so it is closed and emptied before its folder is removed, and later
    // tests do not find this count.
    store.close();
    store.deleteAll();
    std::filesystem::remove_all(dir);
}

TEST_F(PacingTest, ThePacingsVideoPaysNothingEvenAfterAPaidPlacement) {
    fake->interstitialReady = true;
    fake->videoAvailable = true;
    manager->FreeCoin();
    FakeAdNetwork::opened();
    FakeAdNetwork::rewarded();
    FakeAdNetwork::closed();
    EXPECT_EQ(paid["FreeCoin"], 1);
    // The video is left open so that the test can reward it. If the pacing's request still carried
    // FreeCoin from the video before, that reward would raise its count to 2.
    closeVideos = false;
    EXPECT_EQ(requests(2), "I1V0");
    FakeAdNetwork::opened();
    FakeAdNetwork::rewarded();
    FakeAdNetwork::closed();
    EXPECT_EQ(paid["FreeCoin"], 1) << "the free-chips panel is not opened again";
    EXPECT_EQ(totalPaid(), 1);
}

TEST_F(PacingTest, OneInterstitialControllerForTheRunAndItsEventsReload) {
    IronInter& first = IronInter::create();
    // A second controller is added by hand. After one step its node must be gone and Instance must
    // still be the first one.
    Node& extra = eng().persistentRoot().addChild("Second");
    extra.add<IronInter>();
    step();
    EXPECT_EQ(IronInter::Instance, &first);
    EXPECT_EQ(eng().persistentRoot().find("Second"), nullptr);
}

TEST_F(PacingTest, EachSceneStartProbesUntilTheNetworkIsUsableThenInitialisesOnce) {
    using testsupport::LoopbackServer;
    // The probe is a real HTTP request, and its answer is only noticed when Http is polled, so
    // every frame has to do that.
    eng().addFrameHook([] { engine::Http::instance().poll(); });
    eng().registerScene("Any", [](Node& root) { root.addChild("Thing"); });
    // Nothing listens on an unused port, so the first probe fails quickly without leaving the
    // machine. The address is set before the scene is loaded because the load starts the probe.
    setProbeUrl("http://127.0.0.1:" + std::to_string(LoopbackServer::unusedPort()) + "/");
    IronInter& inter = IronInter::create();
    load("Any");
    // The answer arrives in real time, not in simulated frame time, so the test steps until the
    // log line appears instead of counting frames.
    ASSERT_TRUE(stepUntilReal([] { return engine::Log::contains("IronInter: no network"); }));
    EXPECT_FALSE(inter.initialised());
    EXPECT_EQ(fake->count("init interstitial"), 0u);

    LoopbackServer server([](const auto&) { return LoopbackServer::Reply{200, "ok"}; });
    setProbeUrl(server.url("/"));
    // A failed probe is not final: the next scene start tries again, and now the server answers.
    // Initialising then asks for the first interstitial, which makes one load.
    load("Any");
    ASSERT_TRUE(stepUntilReal([&] { return inter.initialised(); }));
    EXPECT_EQ(fake->count("init interstitial"), 1u);
    EXPECT_EQ(fake->count("loadInterstitial"), 1u);
    load("Any");
    step(3);
    EXPECT_EQ(fake->count("init interstitial"), 1u) << "initialised once";

    FakeAdNetwork::interstitialLoadFailed();
    AdEvents::interstitialShowFailed.raise(nullptr, AdError{520, "x"});
    FakeAdNetwork::interstitialClosed();
    AdEvents::interstitialReady.raise(nullptr);
    // The one load from initialising, and one more each for the failed load, the failed show and
    // the close, make 4. The ready event adds none, since an interstitial is then already waiting.
    EXPECT_EQ(fake->count("loadInterstitial"), 4u);

    // An interstitial is said shown when the network reports it showing, not when it is asked.
    fake->interstitialReady = true;
    // A stored 0 makes the next request an interstitial's turn, whatever count was left before.
    engine::Store::instance().setInt("Adcount", 0);
    IronInter::ShowInst();
    ASSERT_EQ(fake->calls.back(), "showInterstitial");
    AdEvents::interstitialShowFailed.raise(nullptr, AdError{520, "x"});
    EXPECT_FALSE(logged("Ad shown: interstitial")) << "a failed show was never shown";
    AdEvents::interstitialShowSucceeded.raise(nullptr);
    EXPECT_TRUE(logged("Ad shown: interstitial"));
    // Stops requests still under way before the local server goes out of scope.
    engine::Http::instance().cancelAll();
}

} // namespace
