// The login panel of the profile dialog: the one-time bonus, the name it stores, log in and out.
#include <gtest/gtest.h>

#include "lobby/fb_manager.h"
#include "platform/text_util.h"
#include "services/fb_img_set.h"
#include "tests/support/fake_social_sdk.h"
#include "tests/support/lobby_fixture.h"

namespace {

// Drives the profile dialog's login panel through taps in a real lobby, with a scripted social
// network behind it. Most tests install the fake and set its replies first, then open the lobby
// with a known chip count, tap, and step a few frames so the replies land. Results are read from
// three places that must agree: the store, the static name in MainMenu and the labels on screen.
// The last test uses the desktop provider instead, to watch the game's clock.
constexpr const char* kLogin = "Lobby/ProfileDialog/Panel/LoginButton";
constexpr const char* kLogout = "Lobby/ProfileDialog/Panel/LogoutButton";

class FbManagerTest : public LobbyTest {
protected:
    // Ownership moves to SocialSdk, so the returned pointer is only borrowed: it is valid until
    // another setInstance replaces the fake. Taking it before the move is what lets a test script
    // replies and read requests afterwards.
    testsupport::FakeSocialSdk* install() {
        auto fake = std::make_unique<testsupport::FakeSocialSdk>();
        auto* sdk = fake.get();
        social::SocialSdk::setInstance(std::move(fake));
        return sdk;
    }
    FbManager& fb() { return *node("Lobby")->get<FbManager>(); }
    // A key that was never written reads as 0, so an expected 0 covers both "absent" and "stored
    // as zero".
    int stored(const char* key) { return engine::Store::instance().getInt(key, 0); }
    // A failed ASSERT here leaves only this helper; the calling test carries on and fails at its
    // next check.
    void openDialog() {
        ASSERT_TRUE(tap("TopBar/Profile"));
        advance(0.5);
    }
};

TEST_F(FbManagerTest, TheFirstLoginPaysFiveHundredOnceAndLaterLoginsNothing) {
    auto* sdk = install();
    sdk->firstName = "Zoë";
    openLobby(1000);
    openDialog();
    EXPECT_TRUE(shown(kLogin));
    EXPECT_FALSE(shown(kLogout));

    ASSERT_TRUE(tap(kLogin));
    step(3);
    EXPECT_EQ(sdk->loginRequests.back(), std::vector<std::string>{"public_profile"});
    EXPECT_EQ(stored("fbcoincount"), 1);
    // The opening 1000 plus the bonus of 500.
    EXPECT_EQ(stored("chips"), 1500);
    EXPECT_FALSE(shown(kLogin));
    EXPECT_TRUE(shown(kLogout));
    EXPECT_EQ(engine::Store::instance().getString("username", ""), "Zoë") << "stored unchanged";
    EXPECT_EQ(MainMenu::username, "Zoë");
    EXPECT_EQ(fb().DialogUsername->text(), "Zoë");
    // Both sides are compared in upper case, and the conversion must handle letters beyond ASCII,
    // here ë to Ë.
    EXPECT_EQ(engine::toUpperUnicode(textOf("TopBar/Profile/Name")), "ZOË") << "the lobby's label follows";
    // The whole list is compared, so an extra request or a changed order fails too.
    EXPECT_EQ(sdk->graphRequests,
              (std::vector<std::string>{"/me?fields=first_name", "/me/picture?type=square&height=128&width=128"}));

    // LOG OUT hides itself and brings LOG IN back; a second login counts but pays nothing.
    ASSERT_TRUE(tap(kLogout));
    step();
    EXPECT_FALSE(sdk->loggedIn);
    EXPECT_TRUE(shown(kLogin));
    EXPECT_FALSE(shown(kLogout));
    ASSERT_TRUE(tap(kLogin));
    step(3);
    EXPECT_EQ(stored("fbcoincount"), 2);
    EXPECT_EQ(stored("chips"), 1500);
    step();
    EXPECT_EQ(fb().fbcoincount, 2) << "mirrored from the store every frame";
}

TEST_F(FbManagerTest, AFailedLoginOrTheLobbysSocialButtonPaysNothing) {
    auto* sdk = install();
    sdk->nextLogin = {"Login failed: access_token=EAAxyz expired", false, ""};
    openLobby(1000);
    openDialog();
    ASSERT_TRUE(tap(kLogin));
    step(3);
    EXPECT_EQ(stored("fbcoincount"), 0);
    // The token's value is masked before the message reaches the log, while the text around it
    // stays readable.
    EXPECT_TRUE(logged("Login failed: access_token=*** expired"));
    EXPECT_FALSE(logged("EAAxyz"));
    EXPECT_TRUE(shown(kLogin));

    // Leaves the dialog, so that the next login starts from the lobby's own button.
    back();
    sdk->nextLogin = {"", false, R"({"access_token":"t","user_id":"1001"})"};
    ASSERT_TRUE(tap(lobby_paths::kOnline));
    step(3);
    EXPECT_TRUE(sdk->loggedIn);
    EXPECT_EQ(stored("fbcoincount"), 0) << "only the panel's login counts";
    EXPECT_EQ(stored("chips"), 1000);
}

TEST_F(FbManagerTest, AlreadyLoggedInTheDialogShowsTheSocialName) {
    auto* sdk = install();
    // Set before the lobby opens, so the session already exists when the panel starts.
    sdk->loggedIn = true;
    sdk->firstName = "Asha";
    openLobby(1000);
    step(3);
    EXPECT_EQ(fb().DialogUsername->text(), "Asha");
    EXPECT_FALSE(fb().loging->activeSelf());
    EXPECT_TRUE(fb().btnwatch->activeSelf());
    EXPECT_EQ(stored("chips"), 1000) << "no login, no bonus";
}

TEST_F(FbManagerTest, TheDisplayComponentShowsTheStoredNameNotTheReplys) {
    auto* sdk = install();
    sdk->firstName = "FromGraph";
    engine::Store::instance().setString("username", "Stored");
    for (bool loggedIn : {false, true}) {
        sdk->loggedIn = loggedIn;
        // Counts start afresh on each pass, so the second pass sees only its own requests.
        sdk->graphRequests.clear();
        auto& n = eng().persistentRoot().addChild("Display");
        auto& label = n.addChild("Name").add<engine::Text>();
        // Fields are set with the scene, before it is created.
        auto& set = n.add<Fb_Img_Set>();
        set.DialogUsername = &label;
        set.SetInit();
        step(2);
        EXPECT_EQ(label.text(), loggedIn ? "Stored" : "");
        EXPECT_EQ(sdk->graphRequests.size(), loggedIn ? 4u : 0u) << "on creation and on SetInit";
        // Removes this pass's display and runs a frame, so it cannot add requests to the next
        // pass.
        n.destroy();
        step();
    }
}

TEST_F(FbManagerTest, AnEmptyFirstNameIsStoredAsTheName) {
    auto* sdk = install();
    sdk->loggedIn = true;
    sdk->firstName = "";
    // An older name is in place first, which shows that the login overwrites it.
    engine::Store::instance().setString("username", "Old");
    openLobby(1000);
    step(3);
    // The fallback "absent" would show up if the key had been removed rather than written.
    EXPECT_EQ(engine::Store::instance().getString("username", "absent"), "");
    EXPECT_EQ(MainMenu::username, "");
    EXPECT_EQ(fb().DialogUsername->text(), "");
}

// The lobby initialises the network first; the login panel still stops the game's clock while
// the network's own screen covers it, and starts it again after.
TEST_F(FbManagerTest, ThePanelFollowsTheNetworksScreensWhenTheLobbyInitialisedIt) {
    social::SocialSdk::setInstance(nullptr);  // the desktop provider: its notice covers the game
    openLobby(1000);
    ASSERT_TRUE(social::SocialSdk::instance().isInitialized());
    openDialog();
    ASSERT_TRUE(tap(kLogin));
    step();
    // The cast is valid only because clearing the instance above selected the desktop provider.
    auto& desktop = static_cast<social::DesktopSocialSdk&>(social::SocialSdk::instance());
    ASSERT_TRUE(desktop.noticeShown());
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    ASSERT_TRUE(tap(std::string(social::DesktopSocialSdk::kNoticeNode) + "/Panel/OkButton"));
    // Frames still run at time scale 0, so the tap on OK is handled and the clock can return to 1.
    step(2);
    EXPECT_FALSE(desktop.noticeShown());
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

} // namespace
