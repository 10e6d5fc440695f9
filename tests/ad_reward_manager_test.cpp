/*
 * Checks the manager that pays out rewards for watched videos. Owners register a callback under a
 * placement name and keep a handle, and a grant by that name runs the callback only while a handle
 * holds it. The tests follow the manager's single instance, the lifetime of the handles and the
 * effect of Rate on the stored count.
 */
#include "ads/ad_reward_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings.h"
#include "state/scene_values.h"
#include "support/headless.h"

using engine::Node;

namespace {

class AdRewardManagerTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Registrations are static, so any left by another test would be found here.
        AdRewardManager::clearGrants();
        eng().registerScene("WithManager", [](Node& root) { root.addChild("Rewards").add<AdRewardManager>(); });
        eng().registerScene("Other", [](Node& root) { root.addChild("Nothing"); });
    }
    void TearDown() override {
        AdRewardManager::clearGrants();
        HeadlessTest::TearDown();
    }
};

TEST_F(AdRewardManagerTest, OnePerRunOnThePersistentRootAndASecondRemovesItself) {
    load("WithManager");
    AdRewardManager* first = AdRewardManager::Instance;
    ASSERT_NE(first, nullptr);
    step();
    EXPECT_EQ(first->node().parent(), &eng().persistentRoot());

    load("WithManager");
    // The newcomer gets a frame to start and remove itself before the scene is searched.
    step();
    EXPECT_EQ(AdRewardManager::Instance, first);
    EXPECT_EQ(eng().sceneRoot()->find("Rewards"), nullptr) << "the newcomer is gone";
    EXPECT_EQ(eng().persistentRoot().childCount(), 1u);

    load("Other");
    EXPECT_EQ(&AdRewardManager::create(), first);
    eng().reset();
    EXPECT_EQ(AdRewardManager::Instance, nullptr);
}

TEST_F(AdRewardManagerTest, GrantsAreCalledOnlyWhileTheirOwnerHoldsTheHandle) {
    std::vector<std::string> calls;
    EXPECT_FALSE(AdRewardManager::grant("SpinnerAd")) << "no owner: skipped";
    {
        // Two owners share one name and the newest is called. When its handle leaves the inner
        // scope, the older one takes over again.
        auto older = AdRewardManager::registerGrant("SpinnerAd", [&] { calls.push_back("older"); });
        {
            auto newer = AdRewardManager::registerGrant("SpinnerAd", [&] { calls.push_back("newer"); });
            EXPECT_TRUE(AdRewardManager::grant("SpinnerAd"));
        }
        EXPECT_TRUE(AdRewardManager::grant("SpinnerAd")) << "the older owner is still alive";
        AdRewardManager::GrantHandle moved = std::move(older);
        // The moved-from handle must be empty, or its destructor would end a registration that now
        // belongs to the other one.
        EXPECT_FALSE(older.registered());
        EXPECT_TRUE(AdRewardManager::grant("SpinnerAd")) << "moving the handle keeps the registration";
        moved.reset();
        EXPECT_FALSE(AdRewardManager::hasGrant("SpinnerAd"));
    }
    EXPECT_FALSE(AdRewardManager::grant("SpinnerAd"));
    EXPECT_FALSE(AdRewardManager::grant("")) << "a video under no placement pays nothing";
    // One call went to the newer owner, then one to the older before the move and one after it.
    // The refused grants added nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"newer", "older", "older"}));
}

TEST_F(AdRewardManagerTest, AGrantMayUnregisterItselfWhileItRuns) {
    int paid = 0;
    // Declared before the registration so that the callback can capture it by reference and end
    // its own entry in mid-call. The second grant then finds no owner, and paid stays at 1.
    AdRewardManager::GrantHandle handle;
    handle = AdRewardManager::registerGrant("FreeCoin", [&] {
        ++paid;
        handle.reset();
    });
    EXPECT_TRUE(AdRewardManager::grant("FreeCoin"));
    EXPECT_FALSE(AdRewardManager::grant("FreeCoin"));
    EXPECT_EQ(paid, 1);
}

TEST_F(AdRewardManagerTest, RateLogsTheStoreLinkAndEndsThePrompts) {
    // The settings are global, so the test changes a copy, installs it and puts the defaults back
    // at the end.
    engine::Settings s = engine::Settings::current();
    s.packageId = "com.example.mindi";
    engine::Settings::setCurrent(s);
    AdRewardManager::create().Rate();
    EXPECT_TRUE(logged("market://details?id=com.example.mindi"));
    // The store and the static mirror must agree, since both are read elsewhere.
    EXPECT_EQ(engine::Store::instance().getInt("ratecount", 0), 15);
    EXPECT_EQ(WinDialogValues::ratecount, 15);
    engine::Settings::setCurrent(engine::Settings{});
}

} // namespace
