// The desktop provider of the social network seam.
#include "services/social_sdk.h"
#include "tests/support/headless.h"

class SocialSdkTest : public HeadlessTest {
protected:
    void TearDown() override {
        social::SocialSdk::setInstance(nullptr);
        HeadlessTest::TearDown();
    }
};

TEST_F(SocialSdkTest, DesktopProviderInitialisesInALaterFrame) {
    social::DesktopSocialSdk sdk;
    EXPECT_FALSE(sdk.isInitialized());
    int ready = 0;
    sdk.init([&ready] { ++ready; }, [](bool) {});
    EXPECT_EQ(ready, 0) << "handlers never run inside the call";
    step();
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(sdk.isInitialized());
    step(3);
    EXPECT_EQ(ready, 1);
}

TEST_F(SocialSdkTest, DesktopProviderIsNeverLoggedInAndSaysWhy) {
    social::DesktopSocialSdk sdk;
    std::optional<social::LoginResult> got;
    sdk.logInWithReadPermissions({"public_profile"}, [&got](const social::LoginResult& r) { got = r; });
    EXPECT_FALSE(got);
    // Even a frozen game hears back.
    engine::Time::setTimeScale(0);
    step();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->error, "Social login is not available on this device");
    EXPECT_FALSE(got->cancelled);
    EXPECT_FALSE(sdk.isLoggedIn());
    EXPECT_EQ(sdk.userId(), "");

    std::optional<social::GraphResult> graph;
    sdk.api("/me?fields=first_name", social::HttpMethod::GET, [&graph](const social::GraphResult& r) { graph = r; });
    step();
    ASSERT_TRUE(graph);
    EXPECT_FALSE(graph->error.empty());
    EXPECT_TRUE(graph->resultDictionary.empty());
}

TEST_F(SocialSdkTest, TheRunsProviderCanBeReplacedAndPutBack) {
    struct Counting : social::DesktopSocialSdk {
        bool isLoggedIn() const override { return true; }
    };
    EXPECT_FALSE(social::SocialSdk::instance().isLoggedIn());
    social::SocialSdk::setInstance(std::make_unique<Counting>());
    EXPECT_TRUE(social::SocialSdk::instance().isLoggedIn());
    social::SocialSdk::setInstance(nullptr);
    EXPECT_FALSE(social::SocialSdk::instance().isLoggedIn());
}
