// The player's name and avatar in the lobby.
#include <unistd.h>

#include <filesystem>

#include "state/avatars.h"
#include "lobby/name_manager.h"
#include "lobby/profile_dialog.h"
#include "platform/text_util.h"
#include "tests/support/lobby_fixture.h"

using namespace lobby_paths;

namespace {
// The fallback tells a key that was never written from one that holds an empty string.
std::string storedName() { return engine::Store::instance().getString("username", "<absent>"); }
} // namespace

// openProfile() comes before typeName(), whose field is in the dialog. An ASSERT in these helpers
// leaves only the helper: the failure is recorded, but the calling test goes on.
class LobbyProfileTest : public LobbyTest {
protected:
    void openProfile() {
        ASSERT_TRUE(tap(kProfile));
        advance(0.4);
        ASSERT_TRUE(lobby().mProfileDialog->isShowing);
    }
    // Replaces the field's content instead of adding to it, as the field starts out holding the
    // current name. An empty string therefore just clears it. The tap comes first so that the
    // typing has a field to go to.
    void typeName(const std::string& s) {
        ASSERT_TRUE(tap(kNameField));
        auto* field = node(kNameField)->get<engine::InputField>();
        while (!field->text.empty()) field->backspace();
        eng().typeText(s);
        step();
    }
};

// The fallback must reach both the store and the shared static, or the label and the next visit
// would disagree. Unlike a save with a name, this one leaves the dialog open.
TEST_F(LobbyProfileTest, SavingAnEmptyNameStoresYouAndWarns) {
    openLobby(1000);
    openProfile();
    typeName("");
    ASSERT_TRUE(tap(kSave));
    step();
    EXPECT_EQ(storedName(), "You");
    EXPECT_EQ(MainMenu::username, "You");
    EXPECT_TRUE(logged("Main Input Empty"));
    EXPECT_TRUE(shown(kInvalid));
    EXPECT_TRUE(lobby().mProfileDialog->isShowing) << "the dialog stays open";
    EXPECT_EQ(textOf(kNameLabel), "YOU");
    EXPECT_EQ(textOf(std::string(kNameField) + "/Text"), "YOU");
}

TEST_F(LobbyProfileTest, TypedNamesAreStoredAsTypedAndShownInCapitals) {
    struct Case {
        std::string typed, shown;
    };
    for (const Case& c : {Case{"ravi", "RAVI"}, Case{"José", "JOSÉ"}, Case{"straße", "STRASSE"},
                          Case{"ömer k", "ÖMER K"}}) {
        SCOPED_TRACE(c.typed);
        // Restarts the fixture by hand so that no case sees the name or log of the one before. The
        // framework's own SetUp and TearDown pair up with these calls at either end.
        TearDown();
        SetUp();
        openLobby(1000);
        openProfile();
        typeName(c.typed);
        ASSERT_TRUE(tap(kSave));
        step();
        EXPECT_EQ(storedName(), c.typed);
        EXPECT_EQ(MainMenu::username, c.typed);
        EXPECT_TRUE(logged("Text has been entered"));
        EXPECT_EQ(textOf(kNameLabel), c.shown) << "the lobby's label follows at once";
        EXPECT_FALSE(shown(kInvalid));
        EXPECT_FALSE(lobby().mProfileDialog->isShowing);

        // And on the next visit.
        openLobby();
        EXPECT_EQ(textOf(kNameLabel), c.shown);
        EXPECT_EQ(textOf(std::string(kNameField) + "/Text"), c.shown);
    }
}

// The field takes 24 characters (a longer name typed or pasted stops there); within that,
// whatever is typed is stored with no check of spaces or letters.
TEST_F(LobbyProfileTest, WhateverFitsTheFieldIsStoredWithNoCheckOfSpaces) {
    struct Case {
        std::string typed, kept;
    };
    // The 30 letters and digits stop after "x", the 24th. In the Hindi name each word counts as
    // four, vowel signs included, so five words and four blanks make 24 and the cut falls just
    // before a blank.
    for (const Case& c : {Case{"   ", "   "}, Case{" padded ", " padded "},
                          Case{"Abcdefghijklmnopqrstuvwxyz1234", "Abcdefghijklmnopqrstuvwx"},
                          Case{"Zoë Ångström-Łukasiewicz", "Zoë Ångström-Łukasiewicz"},
                          Case{std::string(100000, 'n'), std::string(24, 'n')},
                          Case{"ऋतिक रोशन ऋतिक रोशन ऋतिक रोशन", "ऋतिक रोशन ऋतिक रोशन ऋतिक"}}) {
        // Despite its name this is the text the field kept, so the checks below compare the store
        // with the limited name, not with everything typed.
        const std::string& typed = c.kept;
        SCOPED_TRACE("\"" + typed + "\"");
        TearDown();
        SetUp();
        openLobby(1000);
        openProfile();
        typeName(c.typed);
        EXPECT_EQ(node(kNameField)->get<engine::InputField>()->text, c.kept) << "the field stops at 24 characters";
        ASSERT_TRUE(tap(kSave));
        step();
        EXPECT_EQ(storedName(), typed);
        EXPECT_EQ(MainMenu::username, typed);
        EXPECT_FALSE(shown(kInvalid));
        EXPECT_FALSE(lobby().mProfileDialog->isShowing);
        // A stored blank name is a name: the next visit shows it as it is.
        openLobby();
        EXPECT_EQ(MainMenu::username, typed);
        EXPECT_EQ(textOf(kNameLabel), engine::toUpperUnicode(typed));
        EXPECT_EQ(storedName(), typed);
    }
}

// Skips typeName(), which would clear the field. It shows that the field is filled from the store
// and that saving writes the name itself, not the capitals on display.
TEST_F(LobbyProfileTest, SavingWithoutEditingKeepsTheSavedName) {
    engine::Store::instance().setString("username", "Meera");
    openLobby(1000);
    openProfile();
    ASSERT_TRUE(tap(kSave));
    step();
    EXPECT_EQ(storedName(), "Meera");
}

TEST_F(LobbyProfileTest, NameLabelFallsBackAndWritesBackAnEmptyName) {
    struct Case {
        std::optional<std::string> stored;
        std::string label;
        std::string storedAfter;
    };
    // An empty stored name shows "YOU" and the shared name is written back: the label wakes
    // before the name entry has read the store, so that is still the run's first "You".
    for (const Case& c : {Case{std::nullopt, "YOU", "<absent>"}, Case{std::string(""), "YOU", "You"},
                          Case{std::string("anita"), "ANITA", "anita"},
                          // Stored before names were limited: shown cut, left as it is until saved.
                          Case{std::string(100000, 'z'), std::string(24, 'Z'), std::string(100000, 'z')}}) {
        // Shortened to 40 characters, or a failure would print the name of 100000.
        SCOPED_TRACE(c.stored ? "\"" + c.stored->substr(0, 40) + "\"" : "absent");
        TearDown();
        SetUp();
        // Has to come after SetUp, which starts the case afresh, and before the lobby is opened
        // and reads the name.
        if (c.stored) engine::Store::instance().setString("username", *c.stored);
        openLobby(1000);
        EXPECT_EQ(textOf(kNameLabel), c.label);
        // Only the empty name is written back. A missing one stays missing, and an overlong one
        // keeps its full length although the label shows 24 letters.
        EXPECT_EQ(storedName(), c.storedAfter);
    }
}

TEST_F(LobbyProfileTest, ChosenAvatarShowsInBothPlacesAndAfterARestartInTheFirst) {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("mindi-lobby-" + std::to_string(::getpid()) + ".sqlite3")).string();
    // Clears a file left by an earlier run with the same process id; removing one that does not
    // exist is no error.
    std::filesystem::remove(file);
    ASSERT_TRUE(engine::Store::instance().open(file));
    openLobby(1000);
    const engine::Picture laidOut2 = lobby().mProfilePic2->picture();
    openProfile();
    // The tap alone stores the choice; Save is not pressed.
    ASSERT_TRUE(tap(std::string(kProfileDialog) + "/Avatar2"));
    step();
    EXPECT_EQ(engine::Store::instance().getInt("profile", -1), 2);
    EXPECT_EQ(lobby().mProfilePic->picture(), avatars::picture(2));
    EXPECT_EQ(lobby().mProfilePic2->picture(), avatars::picture(2));
    EXPECT_TRUE(lobby().mProfileDialog->isShowing) << "the dialog stays open";
    EXPECT_TRUE(logged("name: Lobby"));

    // A new run: the store comes back from its file.
    engine::Store::instance().close();
    eng().reset();
    // Must stand between close() and open(): the wipe then misses the file, and the 2 read below
    // can only have come from there.
    engine::Store::instance().deleteAll();
    ASSERT_TRUE(engine::Store::instance().open(file));
    registerLobbyScenes();
    eng().registerScene("OnlineGame", [](engine::Node& root) { root.addChild("TableStandIn"); });
    openLobby();
    EXPECT_EQ(lobby().mProfileIndex, 2);
    EXPECT_EQ(lobby().mProfilePic->picture(), avatars::picture(2));
    EXPECT_EQ(lobby().mProfilePic2->picture(), laidOut2) << "only the first picture is set at the start";
    engine::Store::instance().close();
    std::filesystem::remove(file);
}

// Valid indexes run from 0 to kCount - 1, so this tries the values just outside both ends and one
// far beyond. The bad number is in the store, yet stored() reports no avatar.
TEST_F(LobbyProfileTest, AnAvatarOutsideTheListLeavesThePictureAsLaidOut) {
    openLobby(1000);
    const engine::Picture laidOut = lobby().mProfilePic->picture();
    for (int bad : {-1, avatars::kCount, 99}) {
        SCOPED_TRACE(bad);
        engine::Store::instance().setInt("profile", bad);
        openLobby();
        EXPECT_EQ(lobby().mProfilePic->picture(), laidOut);
        EXPECT_FALSE(avatars::stored().has_value());
    }
}

// The store keeps only the index, so this order is part of the saved data: moving a picture would
// change the avatar of players who had already chosen one.
TEST_F(LobbyProfileTest, EveryAvatarIsOurOwnPictureInOneOrder) {
    for (int i = 0; i < avatars::kCount; ++i) {
        SCOPED_TRACE(i);
        const auto p = avatars::picture(i);
        EXPECT_EQ(p.path, "avatars/avatar_" + std::to_string(i) + ".svg");
        EXPECT_TRUE(std::filesystem::exists(std::string(MINDI_SOURCE_DIR) + "/assets/" + p.path));
    }
    // kCount is the first index past the end and gives an invalid picture, not the last or first
    // one.
    EXPECT_FALSE(avatars::picture(avatars::kCount).valid());
    openLobby(1000);
    for (int i = 0; i < avatars::kCount; ++i)
        EXPECT_EQ(node(std::string(kProfileDialog) + "/Avatar" + std::to_string(i))->get<engine::Image>()->picture(),
                  avatars::picture(i));
}
