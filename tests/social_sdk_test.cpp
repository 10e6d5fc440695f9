// The desktop provider of the social network seam.
#include <vector>

#include "services/social_sdk.h"
#include "tests/support/headless.h"

// The provider is static, so a replacement set by one test would reach the next. Setting null in
// TearDown brings the default provider back.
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
    // Three more frames show that the ready handler runs once and not in each frame.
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
    // The time scale is still 0 here, so the graph call must also answer without game time
    // passing. It reports an error and leaves the dictionary empty.
    sdk.api("/me?fields=first_name", social::HttpMethod::GET, [&graph](const social::GraphResult& r) { graph = r; });
    step();
    ASSERT_TRUE(graph);
    EXPECT_FALSE(graph->error.empty());
    EXPECT_TRUE(graph->resultDictionary.empty());
}

TEST_F(SocialSdkTest, DesktopLoginOverAScenePutsUpItsOwnNoticeWithTheVisibilityCalls) {
    // The loaded scene makes the difference: without one, as in the test above, the login is
    // answered a frame later with no notice.
    eng().registerScene("Game", [](engine::Node& root) { root.addChild("Game"); });
    eng().loadScene("Game");
    step();
    social::DesktopSocialSdk sdk;
    std::vector<bool> visibility;
    sdk.init([] {}, [&visibility](bool shown) { visibility.push_back(shown); });
    int answers = 0;
    std::string error;
    for (int i = 0; i < 2; ++i)  // a second login while the notice shows waits with the first
        sdk.logInWithReadPermissions({"user_friends"}, [&](const social::LoginResult& r) {
            ++answers;
            error = r.error;
        });
    step(3);
    EXPECT_TRUE(sdk.noticeShown());
    // Two logins but a single false: they share one notice, and the game is told to hide once.
    EXPECT_EQ(visibility, std::vector<bool>{false});
    EXPECT_EQ(answers, 0);
    ASSERT_TRUE(tap(std::string(social::DesktopSocialSdk::kNoticeNode) + "/Panel/OkButton"));
    EXPECT_EQ(visibility, std::vector<bool>{false}) << "the game shows again in a later frame";
    // Closing the notice answers both waiting logins and raises the matching true.
    step(2);
    EXPECT_FALSE(sdk.noticeShown());
    EXPECT_EQ(node(social::DesktopSocialSdk::kNoticeNode), nullptr);
    EXPECT_EQ(visibility, (std::vector<bool>{false, true}));
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(error, social::DesktopSocialSdk::kUnavailable);
}

TEST_F(SocialSdkTest, TheRunsProviderCanBeReplacedAndPutBack) {
    struct Counting : social::DesktopSocialSdk {
        // Only this answer differs from the default provider's, so isLoggedIn() tells which of the
        // two is in place.
        bool isLoggedIn() const override { return true; }
    };
    EXPECT_FALSE(social::SocialSdk::instance().isLoggedIn());
    social::SocialSdk::setInstance(std::make_unique<Counting>());
    EXPECT_TRUE(social::SocialSdk::instance().isLoggedIn());
    social::SocialSdk::setInstance(nullptr);
    EXPECT_FALSE(social::SocialSdk::instance().isLoggedIn());
}
