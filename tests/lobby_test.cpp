// The lobby as a player walks it: tables and stakes, the mode choice, the way to the table,
// the back key, the rate prompt, sound, help and the social entry.
#include <climits>
#include <set>

#include "ads/ad_helper.h"
#include "state/avatars.h"
#include "lobby/profile_dialog.h"
#include "platform/text_util.h"
#include "presentation/sound_manager.h"
#include "presentation/dialogs.h"
#include "tests/support/fake_social_sdk.h"
#include "tests/support/lobby_fixture.h"

using namespace lobby_paths;

namespace {
// Reads the store itself rather than a label or GameManager's copy, so a test can tell a saved
// value from one that only reached the screen.
int stored(const char* key) { return engine::Store::instance().getInt(key); }
// Counts exact matches in the whole audio history, so a test that wants the sounds of a single
// action calls clearHistory() just before it.
size_t played(const std::string& clip) {
    size_t n = 0;
    for (const auto& c : engine::Audio::history())
        if (c == clip) ++n;
    return n;
}
constexpr const char* kTap = "sounds/button_click.wav";
constexpr const char* kMusic = "sounds/lobby_music.wav";
} // namespace

TEST_F(LobbyTest, FreshInstallGrantsChipsAndDiamondsAndCallsThePlayerYou) {
    openLobby();
    EXPECT_EQ(stored("chips"), 1000);
    EXPECT_EQ(stored("Daimond"), 10);
    EXPECT_EQ(GameManager::mChips, 1000);
    EXPECT_EQ(textOf(kChipsText), engine::groupDigits(1000));
    EXPECT_EQ(textOf(kDiamondsText), "10");
    EXPECT_EQ(textOf(kNameLabel), "YOU");
    // General is table 0, so "no table" needs a value of its own; a plain zero here would read as
    // a choice of General.
    EXPECT_EQ(Level_Manager::lvlcount, kNoTable);
    EXPECT_FALSE(shown(kRate)) << "no rate prompt on a first visit";
    EXPECT_TRUE(logged("Data On"));
}

// Zero is a real balance. The grant has to depend on whether chips were ever stored, not on the
// amount, or a player who lost everything would get 1000 again.
TEST_F(LobbyTest, ChipsAlreadyStoredAreNeverGrantedAgainEvenAtZero) {
    openLobby(0);
    EXPECT_EQ(stored("chips"), 0);
    EXPECT_EQ(GameManager::mChips, 0);
    EXPECT_EQ(textOf(kChipsText), "0");
}

// The balance lives in three places: the store, GameManager::mChips and the label. The test
// changes the store alone, and one frame must bring the other two into line.
TEST_F(LobbyTest, CountersFollowTheStoreEveryFrame) {
    openLobby(700);
    engine::Store::instance().setInt("chips", 1200);
    step();
    EXPECT_EQ(textOf(kChipsText), engine::groupDigits(1200));
    EXPECT_EQ(GameManager::mChips, 1200);

    // Also while the tiles give way to the mode dialog.
    ASSERT_TRUE(tap(kGeneral));
    // This frame lets the tap take effect, so the next store change arrives with the main buttons
    // already hidden.
    step();
    engine::Store::instance().setInt("chips", 1500);
    step();
    EXPECT_EQ(GameManager::mChips, 1500);
    EXPECT_EQ(textOf(kChipsText), engine::groupDigits(1500));
}

// The reward video pays once per finished video, into the store; a video closed early pays
// nothing, and a balance near the top stops there.
TEST_F(LobbyTest, TheRewardVideoCreditsTheStoreOncePerFinishedVideo) {
    // A finished video is worth 500: 900 becomes 1400. From INT_MAX - 100 the same sum would
    // overflow an int, so the balance has to stop at INT_MAX. The cases share one fixture without
    // a reset, so a reward left pending by the first would turn the second's 900 into 1400.
    struct Case {
        const char* name;
        int before;
        bool finished;
        int after;
    };
    for (const Case& c : {Case{"finished", 900, true, 1400}, Case{"closed early", 900, false, 900},
                          Case{"near the top", INT_MAX - 100, true, INT_MAX}}) {
        SCOPED_TRACE(c.name);
        openLobby(c.before);
        // Only a finished video raises the complete event, while the close events come in both
        // situations. A close on its own must therefore pay nothing.
        if (c.finished) AdHelper::onRewardAdComplete.raise(nullptr);
        AdHelper::onRewardAdClosed.raise(nullptr);
        AdHelper::onRewardAdClosed.raise(nullptr);  // a second close finds nothing to pay
        step();
        EXPECT_EQ(stored("chips"), c.after);
        EXPECT_EQ(GameManager::mChips, c.after) << "the working balance follows the store";
    }
}

// The stake is 250: 249 chips are refused, exactly 250 are enough and leave 0, and 1000 leave 750.
// The tile tap checks the balance, and the stake is taken when a mode is picked.
TEST_F(LobbyTest, GeneralTableNeedsItsStakeAndTakesItWhenTheModeIsPicked) {
    struct Case {
        int chips;
        bool opens;
        int chipsAfter;
    };
    for (const Case c : {Case{249, false, 249}, Case{250, true, 0}, Case{1000, true, 750}}) {
        SCOPED_TRACE("chips " + std::to_string(c.chips));
        // Resetting by hand gives each case a fresh fixture inside one test. The pairs stay
        // balanced, because the framework calls SetUp before the body and TearDown after it.
        TearDown();
        SetUp();
        openLobby(c.chips);
        ASSERT_TRUE(tap(kGeneral));
        step();
        EXPECT_EQ(shown(kNoChips), !c.opens);
        EXPECT_EQ(modeDialog().isShowing, c.opens);
        if (!c.opens) {
            EXPECT_EQ(Level_Manager::lvlcount, kNoTable) << "no table is chosen";
            EXPECT_TRUE(shown("Buttons"));
            // Four seconds outlast the longest wait for a table, which is three, so a table
            // started by mistake would have replaced TitleScene by now.
            advance(4);
            EXPECT_EQ(eng().sceneName(), "TitleScene");
            EXPECT_EQ(stored("chips"), c.chipsAfter);
            continue;
        }
        EXPECT_EQ(Level_Manager::lvlcount, 0);
        EXPECT_FALSE(shown("Buttons")) << "the main buttons give way to the mode dialog";
        EXPECT_FALSE(shown(kHelp));
        EXPECT_FALSE(shown(kSound));
        ASSERT_TRUE(tap(kCut));
        // A second tap while the table is on its way must not charge twice.
        tap(kCut);
        step();
        // Starting from 1000, a double charge would show here as 500 instead of 750.
        EXPECT_EQ(stored("chips"), c.chipsAfter);
        EXPECT_EQ(GameManager::mGameMode, GameManager::CUT_MODE);
        EXPECT_TRUE(shown("Loading"));
        EXPECT_EQ(stored("modeadcount"), 0) << "General games are not counted for adverts";
        EXPECT_GT(secondsUntilTable(), 0);
    }
}

// The wait is random, so forty fixed seeds are tried: the draws repeat from run to run, and
// together they must produce 1, 2 and 3.
TEST_F(LobbyTest, TheTableFollowsOneTwoOrThreeWholeSecondsAfterTheModeIsPicked) {
    std::set<int> seen;
    for (int seed = 1; seed <= 40; ++seed) {
        TearDown();
        SetUp();
        // Seeded after the reset and before the lobby opens, so whatever the lobby draws from here
        // on follows from this seed.
        engine::Random::seed(uint64_t(seed));
        openLobby(5000);
        ASSERT_TRUE(tap(kGeneral));
        step();
        ASSERT_TRUE(tap(kHide));
        const double waited = secondsUntilTable();
        ASSERT_GT(waited, 0);
        const int whole = int(std::lround(waited));
        // A table can open only on a frame, so the measured wait may miss the whole second
        // slightly. The margin is 1.5 / 60 = 0.025 s: 2.017 rounds to 2 and passes, 2.4 also
        // rounds to 2 but fails.
        EXPECT_NEAR(waited, whole, 1.5 / 60) << "whole seconds, to within a frame";
        EXPECT_GE(whole, 1);
        EXPECT_LE(whole, 3);
        seen.insert(whole);
        EXPECT_EQ(GameManager::mGameMode, GameManager::HIDE_MODE);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3})) << "each of the three waits is drawn";
}

// A city table needs an answered network probe. Its tile still opens the mode dialog without one;
// the refusal comes at the mode tap, before the stake is taken or the advert count moves.
TEST_F(LobbyTest, CityTableWithoutAFinishedProbeKeepsTheModeDialogOpen) {
    struct Case {
        bool deviceHasNetwork;
        bool noInternetPanel;
    };
    // Either way the player is told why the table did not open: a silent refusal looks broken.
    for (const Case c : {Case{true, true}, Case{false, true}}) {
        SCOPED_TRACE(c.deviceHasNetwork ? "network, no probe answered" : "no network at all");
        TearDown();
        SetUp();
        reachable = c.deviceHasNetwork;
        // A probe that never answers: nothing finishes while the player picks.
        testsupport::LoopbackServer silent(testsupport::LoopbackServer::Mode::Hang);
        // Set before the lobby opens, so that the probe made during this visit goes to the silent
        // server.
        setProbeUrl(silent.url("/"));
        openLobby(1000);
        ASSERT_TRUE(tap(kDelhi));
        step();
        ASSERT_TRUE(modeDialog().isShowing);
        ASSERT_TRUE(tap(kHide));
        step();
        EXPECT_TRUE(modeDialog().isShowing) << "the player may pick again a moment later";
        EXPECT_EQ(shown(kNoInternet), c.noInternetPanel);
        EXPECT_EQ(stored("chips"), 1000);
        advance(4);
        EXPECT_EQ(eng().sceneName(), "TitleScene");
        EXPECT_EQ(stored("modeadcount"), 0);
    }
}

TEST_F(LobbyTest, CityTableWithAnAnsweredProbeTakesItsStakeAndLoadsTheTable) {
    testsupport::LoopbackServer server(
        [](const auto&) { return testsupport::LoopbackServer::Reply{200, "<html>ok</html>"}; });
    setProbeUrl(server.url("/"));
    // City stakes are indexed from 0 while table numbers keep 0 for General, so Delhi is
    // kCityStakes[0] but table 1. Holding exactly the stake must be enough and leaves 0.
    openLobby(kCityStakes[0]);  // exactly the Delhi stake
    // The loopback server answers in real time, not in simulated frames, so the test steps until
    // the lobby has noted the answer. A mode picked earlier would be refused as in the previous
    // test.
    ASSERT_TRUE(stepUntilReal([&] { return lobby().Internetchack; }));
    ASSERT_TRUE(tap(kDelhi));
    step();
    ASSERT_TRUE(tap(kHide));
    // The clock is read at the tap because a frame runs before the wait is measured. Without this
    // start time that frame would be missing and a one-second wait could fall below the lower
    // bound.
    const double picked = engine::Time::time();
    step();
    EXPECT_EQ(stored("chips"), 0);
    EXPECT_EQ(GameManager::mGameMode, GameManager::HIDE_MODE);
    EXPECT_TRUE(shown("ConnectLoading"));
    EXPECT_EQ(stored("modeadcount"), 1);
    EXPECT_TRUE(ConstantsNew::IS_GUEST);
    const double waited = secondsUntilTable(5, picked);
    // The lower bound gives way by a thousandth of a second for rounding, the upper one by a frame
    // and a half, so waits from 0.999 to 3.025 pass.
    EXPECT_GE(waited, 1 - 1e-3);
    EXPECT_LE(waited, 3 + 1.5 / 60);
    EXPECT_EQ(Level_Manager::lvlcount, 1) << "the table reads which city it is";
}

// The tiles here must stand in the order of kCityStakes: entry i is charged kCityStakes[i] and
// sets table number i + 1, since 0 is General. The label is checked against the same list, so the
// price shown and the price charged cannot drift apart.
TEST_F(LobbyTest, EveryCityTileChargesTheStakeOfTheSharedList) {
    testsupport::LoopbackServer server(
        [](const auto&) { return testsupport::LoopbackServer::Reply{200, "ok"}; });
    setProbeUrl(server.url("/"));
    const char* tiles[6] = {"Delhi", "Dubai", "London", "Thailand", "Sydney", "NewYork"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(tiles[i]);
        // Has to cover the dearest city, or that tile would show the no-chips notice instead of
        // the mode dialog.
        const int start = 60000;
        openLobby(start);
        ASSERT_TRUE(stepUntilReal([&] { return lobby().Internetchack; }));
        ASSERT_TRUE(tap(std::string("Buttons/TableList/") + tiles[i]));
        step();
        EXPECT_EQ(Level_Manager::lvlcount, i + 1);
        EXPECT_EQ(textOf(std::string("Buttons/TableList/") + tiles[i] + "/StakeLine/Stake"),
                  "ENTRY " + engine::groupDigits(kCityStakes[i]));
        ASSERT_TRUE(tap(kCut));
        step();
        EXPECT_EQ(stored("chips"), start - kCityStakes[i]);
        ASSERT_GT(secondsUntilTable(), 0);
    }
}

// The stored count runs 1, 2 and back to 0; the third city start is the one that requests the
// interstitial and resets it.
TEST_F(LobbyTest, ThreeCityStartsRequestOneInterstitialAndGeneralStartsNone) {
    testsupport::LoopbackServer server(
        [](const auto&) { return testsupport::LoopbackServer::Reply{200, "ok"}; });
    setProbeUrl(server.url("/"));
    // The request counter may already hold requests from earlier tests in this process, so the
    // checks use the difference from this starting value.
    const int before = IronInter::requests();
    const int expectedCount[3] = {1, 2, 0};
    for (int game = 0; game < 3; ++game) {
        openLobby(100000);
        ASSERT_TRUE(stepUntilReal([&] { return lobby().Internetchack; }));
        ASSERT_TRUE(tap(kDelhi));
        step();
        ASSERT_TRUE(tap(kCut));
        step();
        EXPECT_EQ(stored("modeadcount"), expectedCount[game]);
        EXPECT_EQ(IronInter::requests() - before, game == 2 ? 1 : 0);
        ASSERT_GT(secondsUntilTable(), 0);
    }
    // The count is back at 0 here. If General games were counted, these three would complete
    // another round and the difference would become 2.
    for (int game = 0; game < 3; ++game) {
        openLobby(100000);
        ASSERT_TRUE(tap(kGeneral));
        step();
        ASSERT_TRUE(tap(kCut));
        ASSERT_GT(secondsUntilTable(), 0);
    }
    EXPECT_EQ(IronInter::requests() - before, 1);
    EXPECT_EQ(stored("modeadcount"), 0);
}

// A press of the back key closes what is open before it can quit, so leaving from a dialog takes
// two presses: one for the dialog, one for the game.
TEST_F(LobbyTest, BackKeyClosesTheModeDialogThenTheProfileDialogThenQuits) {
    openLobby(1000);
    ASSERT_TRUE(tap(kGeneral));
    step();
    ASSERT_TRUE(modeDialog().isShowing);
    back();
    EXPECT_FALSE(modeDialog().isShowing);
    EXPECT_TRUE(shown("Buttons"));
    EXPECT_TRUE(shown(kHelp));
    EXPECT_TRUE(shown(kSound));
    EXPECT_FALSE(eng().quitRequested());

    ASSERT_TRUE(tap(kProfile));
    // Lets the profile dialog finish sliding in before the back key is pressed.
    advance(0.4);
    ASSERT_TRUE(lobby().mProfileDialog->isShowing);
    back();
    EXPECT_FALSE(lobby().mProfileDialog->isShowing);
    EXPECT_FALSE(eng().quitRequested());

    back();
    EXPECT_TRUE(eng().quitRequested());
    EXPECT_EQ(eng().exitCode(), 0);
}

TEST_F(LobbyTest, ModeDialogsCloseButtonReturnsToBrowsingAndASecondTapNeverQuits) {
    openLobby(1000);
    ASSERT_TRUE(tap(kGeneral));
    advance(0.4);
    ASSERT_TRUE(tap(kModeClose));
    // isShowing turns false as soon as the close is accepted, although the panel is still moving
    // and its button can still be hit.
    step();
    EXPECT_FALSE(modeDialog().isShowing);
    // The panel is still sliding out: a double tap lands on the button once more.
    ASSERT_TRUE(tap(kModeClose));
    step();
    EXPECT_FALSE(eng().quitRequested());
    advance(0.4);
    EXPECT_FALSE(modeDialog().isShowing);
    EXPECT_TRUE(shown("Buttons"));
    EXPECT_TRUE(shown(kHelp));
    EXPECT_TRUE(shown(kSound));
    EXPECT_FALSE(eng().quitRequested());
}

// The keyboard's Escape and Backspace open a question first, and the phone's back key quits at
// once from the main screen. With the question open, a second Escape or the back key counts as NO.
TEST_F(LobbyTest, EscapeAsksBeforeQuittingWhileThePhonesBackKeyQuitsAtOnce) {
    constexpr const char* kQuitPanel = "Lobby/QuitDialog/Panel";
    constexpr const char* kQuitYes = "Lobby/QuitDialog/Panel/YesButton";
    constexpr const char* kQuitNo = "Lobby/QuitDialog/Panel/NoButton";
    struct Case {
        const char* name;
        const char* key;              // what asks (Escape or Backspace on a keyboard)
        std::function<void()> answer;  // what follows the question
        bool quits;
    };
    // The answers run later, through c.answer(), and act on the fixture by reference. A failed
    // ASSERT inside one of them leaves just that lambda, so the checks after the call still run.
    const std::vector<Case> cases = {
        {"Escape twice", "Escape", [&] { eng().pressKey("Escape"); step(); }, false},
        {"Escape, then NO", "Escape", [&] { ASSERT_TRUE(tap(kQuitNo)); step(); }, false},
        {"Backspace, then YES", "Backspace", [&] { ASSERT_TRUE(tap(kQuitYes)); step(); }, true},
        {"Escape, then the phone's back key", "Escape", [&] { back(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        openLobby(1000);
        eng().pressKey(c.key);
        step();
        EXPECT_FALSE(eng().quitRequested());
        advance(0.4);
        ASSERT_TRUE(lobby().mQuitDialog->isShowing);
        EXPECT_TRUE(shown(kDialogBG));
        EXPECT_NE(dump().find("Quit Mindi?"), std::string::npos);
        c.answer();
        EXPECT_EQ(eng().quitRequested(), c.quits);
        if (!c.quits) {
            advance(0.4);
            EXPECT_FALSE(lobby().mQuitDialog->isShowing);
            EXPECT_FALSE(shown(kDialogBG));
            // A closed panel may still count as shown while it rests off screen, so the check
            // fails only if it is both shown and at its open position.
            EXPECT_FALSE(shown(kQuitPanel) && node(kQuitPanel)->localPosition() == DialogPanel::kShownPosition);
        }
    }
    // The phone's back key on the lobby's main screen leaves at once, as it always has.
    TearDown();
    SetUp();
    // A new lobby with no question open; with one open, the back key would close the question
    // instead of quitting.
    openLobby(1000);
    back();
    EXPECT_TRUE(eng().quitRequested());
}

// Ten chips are below General's 250, so the notice appears. Its button must both close the notice
// and select the free-chips reward.
TEST_F(LobbyTest, NotEnoughChipsOffersTheFreeChipsVideo) {
    openLobby(10);
    ASSERT_TRUE(tap(kGeneral));
    step();
    ASSERT_TRUE(shown(kNoChips));
    ASSERT_TRUE(tap("NoChipsPanel/Panel/FreeChipsButton"));
    step();
    EXPECT_FALSE(shown(kNoChips));
    // The tap set the reward type elsewhere, so create() has to give access to that same state and
    // not to a blank one.
    EXPECT_EQ(AdRewardManager::create().RewardType(), "FreeCoin");
}

TEST_F(LobbyTest, BackKeyClosesANoticeBeforeItQuits) {
    openLobby(10);
    ASSERT_TRUE(tap(kGeneral));
    step();
    ASSERT_TRUE(shown(kNoChips));
    back();
    EXPECT_FALSE(shown(kNoChips));
    EXPECT_FALSE(eng().quitRequested());
}

// The prompt appears at 1, 4, 7 and 10 and moves the count on by one, for example from 4 to 5, so
// reopening the lobby does not ask again at the same count. The other values tried stay as they
// are.
TEST_F(LobbyTest, RatePromptAtTheFirstFourthSeventhAndTenthCount) {
    struct Case {
        int stored;
        bool shows;
        int after;
    };
    for (const Case c : {Case{0, false, 0}, Case{1, true, 2}, Case{2, false, 2}, Case{4, true, 5},
                         Case{7, true, 8}, Case{10, true, 11}, Case{11, false, 11}, Case{15, false, 15}}) {
        SCOPED_TRACE("ratecount " + std::to_string(c.stored));
        TearDown();
        SetUp();
        // The count is kept both in this static and in the store. Setting both stops a value left
        // by an earlier case from mixing with this one.
        WinDialog::ratecount = c.stored;
        engine::Store::instance().setInt("ratecount", c.stored);
        openLobby(1000);
        EXPECT_EQ(shown(kRate), c.shows);
        EXPECT_EQ(stored("ratecount"), c.after);
        if (c.shows) {
            EXPECT_EQ(WinDialog::ratecount, c.after);
        }
    }
}

TEST_F(LobbyTest, RatingEndsThePromptsForGood) {
    engine::Store::instance().setInt("ratecount", 4);
    openLobby(1000);
    ASSERT_TRUE(tap("RatePanel/Panel/RateButton"));
    step();
    EXPECT_FALSE(shown(kRate));
    // 15 lies beyond the last prompting count, 10, and the table in the previous test shows that
    // it opens no prompt.
    EXPECT_EQ(stored("ratecount"), 15);
    EXPECT_EQ(WinDialog::ratecount, 15);
}

// The click is judged by the setting as it was before the toggle: switching off is heard once,
// switching on is silent. Writing the setting before playing the click would reverse both counts.
TEST_F(LobbyTest, SoundToggleStoresTheSettingAndStartsOrStopsTheMusic) {
    openLobby(1000);
    ASSERT_NE(SoundManager::myInstance, nullptr);
    EXPECT_TRUE(SoundManager::myInstance->mBGAudio->isPlaying());
    EXPECT_TRUE(shown("SoundToggle/sound"));
    EXPECT_FALSE(shown("SoundToggle/mute"));

    engine::Audio::clearHistory();
    ASSERT_TRUE(tap(kSound));
    step();
    EXPECT_EQ(stored("sound"), 0);
    EXPECT_EQ(played(kTap), 1u) << "the tap is heard while sound was still on";
    EXPECT_FALSE(SoundManager::myInstance->mBGAudio->isPlaying());
    EXPECT_FALSE(shown("SoundToggle/sound"));
    EXPECT_TRUE(shown("SoundToggle/mute"));

    engine::Audio::clearHistory();
    ASSERT_TRUE(tap(kSound));
    step();
    EXPECT_EQ(stored("sound"), 1);
    EXPECT_EQ(played(kTap), 0u) << "turning sound on plays no tap";
    EXPECT_TRUE(SoundManager::myInstance->mBGAudio->isPlaying());
    EXPECT_TRUE(shown("SoundToggle/sound"));
}

TEST_F(LobbyTest, SoundOffFromTheTableSilencesTheMusicAndEveryEffect) {
    openLobby(1000);
    ASSERT_TRUE(SoundManager::myInstance->mBGAudio->isPlaying());
    // The table's toggle wrote "off" (any value but 1 is off).
    engine::Store::instance().setInt("sound", 2);
    // The music player survives scene loads, so reading the setting only when it is created would
    // miss this change. It has to follow the store again when the lobby returns.
    eng().loadScene("OnlineGame");
    step();
    load("TitleScene");
    step();
    EXPECT_FALSE(SoundManager::myInstance->mBGAudio->isPlaying()) << "no music under a mute toggle";
    EXPECT_TRUE(shown("SoundToggle/mute"));
    // Cleared after the lobby is back, so the empty history below speaks for the tile tap and the
    // dialog alone.
    engine::Audio::clearHistory();
    ASSERT_TRUE(tap(kGeneral));
    step();
    EXPECT_TRUE(engine::Audio::history().empty()) << "neither tap nor dialog sound plays";
}

TEST_F(LobbyTest, TapAndDialogSoundsPlayWhenATableIsOpened) {
    openLobby(1000);
    engine::Audio::clearHistory();
    ASSERT_TRUE(tap(kGeneral));
    step();
    EXPECT_EQ(played(kTap), 1u);
    EXPECT_EQ(played("sounds/popup.wav"), 1u);
}

TEST_F(LobbyTest, OneMusicPlayerLivesAcrossSceneLoads) {
    openLobby(1000);
    SoundManager* first = SoundManager::myInstance;
    eng().loadScene("OnlineGame");
    step();
    load("TitleScene");
    step();
    EXPECT_EQ(SoundManager::myInstance, first);
    size_t players = 0;
    // Players are counted under the persistent root, which outlives scene loads; a second one left
    // there would stay as well.
    for (const auto& n : eng().persistentRoot().children())
        if (n->get<SoundManager>()) ++players;
    EXPECT_EQ(players, 1u);
    // The history is not cleared in this test, so the count covers both visits to the lobby, and a
    // restarted tune would make it 2.
    EXPECT_EQ(played(kMusic), 1u) << "the tune goes on rather than starting over";
}

TEST_F(LobbyTest, ASecondMusicPlayerRemovesItself) {
    openLobby(1000);
    SoundManager* first = SoundManager::myInstance;
    auto& extra = eng().sceneRoot()->addChild("AnotherMusic");
    extra.add<SoundManager>();
    step();
    EXPECT_EQ(SoundManager::myInstance, first);
    // The extra player must take its whole node with it. The node is looked up by name because the
    // reference `extra` is no longer valid once the node has gone.
    EXPECT_EQ(node("AnotherMusic"), nullptr);
}

// The time scale is global and outlasts the scene that set it. Left at 0, waits measured in scaled
// time would not end, so opening the lobby must put it back to 1.
TEST_F(LobbyTest, TheLobbyUnfreezesATableLeftWhileFrozen) {
    engine::Time::setTimeScale(0);
    openLobby(1000);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

TEST_F(LobbyTest, HelpOpensAfterAMomentAndEveryWayOutLeadsBack) {
    for (const char* way : {"back", "BackButton", "CloseButton"}) {
        SCOPED_TRACE(way);
        openLobby(1000);
        ASSERT_TRUE(tap(kHelp));
        // One frame after the tap the loading cover is up but the scene has not changed; the
        // switch to HelpScene comes within the next 0.05 s.
        step();
        EXPECT_TRUE(shown("Loading"));
        EXPECT_EQ(eng().sceneName(), "TitleScene");
        advance(0.05);
        ASSERT_EQ(eng().sceneName(), "HelpScene");
        // The list holds plain char pointers, so one side is made a std::string to compare the
        // text and not the addresses. The other two entries are used directly as button names in
        // HelpScene.
        if (std::string(way) == "back") {
            back();
        } else {
            ASSERT_TRUE(tap(way));
        }
        step();
        EXPECT_EQ(eng().sceneName(), "TitleScene");
    }
}

TEST_F(LobbyTest, OtherGamesButtonsAppearOnlyWhenTheirScenesExist) {
    openLobby(1000);
    // Scenes stay registered for the whole process, so this holds for whatever ran before.
    EXPECT_EQ(shown("Buttons/BottomBar/HighLowButton"), eng().hasScene("HighLow"));
    EXPECT_EQ(shown("Buttons/BottomBar/ScratchButton"), eng().hasScene("Sratch"));

    eng().registerScene("HighLow", [](engine::Node& root) { root.addChild("HighLowStandIn"); });
    eng().registerScene("Sratch", [](engine::Node& root) { root.addChild("ScratchStandIn"); });
    openLobby();
    ASSERT_TRUE(shown("Buttons/BottomBar/HighLowButton"));
    ASSERT_TRUE(shown("Buttons/BottomBar/ScratchButton"));
    ASSERT_TRUE(tap("Buttons/BottomBar/HighLowButton"));
    EXPECT_TRUE(shown("Loading"));
    step();
    EXPECT_EQ(eng().sceneName(), "HighLow");

    openLobby();
    ASSERT_TRUE(tap("Buttons/BottomBar/ScratchButton"));
    step();
    EXPECT_EQ(eng().sceneName(), "Sratch");
}

// The log is counted across both visits, so initialising again on the second one would raise the
// first count to 2.
TEST_F(LobbyTest, SocialSdkIsInitialisedOnceOnTheFirstVisit) {
    openLobby(1000);
    EXPECT_EQ(loggedCount("FB not initialized"), 1u);
    EXPECT_EQ(loggedCount("intFB"), 1u);
    EXPECT_EQ(loggedCount("showProgress Initialising..."), 1u);
    step();
    EXPECT_TRUE(social::SocialSdk::instance().isInitialized());
    openLobby();
    EXPECT_EQ(loggedCount("FB not initialized"), 1u);
}

TEST_F(LobbyTest, SocialLoginOnThisDeviceShowsTheProvidersNoticeThenFailsAndTheLobbyStaysBrowsing) {
    const std::string notice = social::DesktopSocialSdk::kNoticeNode;
    openLobby(1000);
    ASSERT_TRUE(tap(kOnline));
    // The notice needs a few frames to come up, but the guest flag must be cleared whatever the
    // login's outcome.
    step(3);
    EXPECT_FALSE(ConstantsNew::IS_GUEST) << "the social path clears the guest flag at once";
    // The provider's own notice covers the lobby: its taps and its back key are the notice's.
    ASSERT_TRUE(shown(notice));
    EXPECT_TRUE(shown(notice + "/Panel/OkButton"));
    EXPECT_TRUE(TitleSceneScript::sCoveredBySocialScreens);
    EXPECT_FALSE(logged("Social login is not available on this device")) << "answered when the notice closes";
    EXPECT_FALSE(tap(kGeneral)) << "the notice is frontmost there";
    step();
    EXPECT_FALSE(modeDialog().isShowing) << "the lobby beneath takes no tap";

    // Closing the notice is what delivers the failed login. The frames after it let the answer
    // reach the lobby and the covered flag drop, after which the lobby takes taps again.
    ASSERT_TRUE(tap(notice + "/Panel/OkButton"));
    step(3);
    EXPECT_FALSE(shown(notice));
    EXPECT_FALSE(TitleSceneScript::sCoveredBySocialScreens);
    EXPECT_TRUE(logged("Social login is not available on this device"));
    EXPECT_FALSE(modeDialog().isShowing);
    EXPECT_TRUE(shown("Buttons"));

    // The back key closes the notice like its OK, and does not quit the game under it.
    ASSERT_TRUE(tap(kOnline));
    step(2);
    ASSERT_TRUE(shown(notice));
    back();
    step(2);
    EXPECT_FALSE(shown(notice));
    EXPECT_FALSE(eng().quitRequested());
    // Two, because both notices were closed, one with OK and one with the back key, and each
    // reports its failure once.
    EXPECT_EQ(loggedCount("Social login is not available on this device"), 2u);
}

TEST_F(LobbyTest, SocialEntryWithoutNetworkShowsTheConnectionMessage) {
    reachable = false;
    openLobby(1000);
    ASSERT_TRUE(tap(kOnline));
    advance(0.4);
    EXPECT_TRUE(shown(kMessageBox));
    EXPECT_TRUE(shown(kDialogBG));
    EXPECT_EQ(textOf(std::string(kMessageBox) + "/Message"), TitleSceneScript::kConnectionMessage);
    ASSERT_TRUE(tap(kMessageOk));
    // Waits for the message box to slide out, since the dark backdrop has to go with it.
    advance(0.4);
    EXPECT_FALSE(shown(kDialogBG));
    EXPECT_FALSE(lobby().mMessageBox->isShowing);
}

TEST_F(LobbyTest, SocialLoginOpensTheModeDialogAndTheGameIsFree) {
    testsupport::LoopbackServer server(
        [](const auto&) { return testsupport::LoopbackServer::Reply{200, "ok"}; });
    setProbeUrl(server.url("/"));
    auto fake = std::make_unique<testsupport::FakeSocialSdk>();
    auto* sdk = fake.get();
    // Installed before the lobby opens, so the lobby works with the fake from its first frame.
    // Ownership moves away here, so `sdk` is a plain pointer that is good only while the fake
    // stays installed.
    social::SocialSdk::setInstance(std::move(fake));
    // Starting at 1 makes the social game the second counted start. It ends at 2, one short of the
    // start that requests an advert and resets the count to 0.
    engine::Store::instance().setInt("modeadcount", 1);
    openLobby(1000);
    ASSERT_TRUE(stepUntilReal([&] { return lobby().Internetchack; }));

    ASSERT_TRUE(tap(kOnline));
    EXPECT_FALSE(modeDialog().isShowing) << "the answer comes in a later frame";
    step(2);
    ASSERT_EQ(sdk->loginRequests.size(), 1u);
    EXPECT_EQ(sdk->loginRequests[0], std::vector<std::string>{"user_friends"});
    // The raw result is logged with its token masked.
    EXPECT_TRUE(logged(R"({"access_token":"***","user_id":"1001"})"));
    EXPECT_FALSE(logged("fake-token"));
    ASSERT_TRUE(modeDialog().isShowing);
    EXPECT_FALSE(ConstantsNew::IS_GUEST);
    // With no table set there is no stake to take, which is why the mode pick below leaves all
    // 1000 chips.
    EXPECT_EQ(Level_Manager::lvlcount, kNoTable);

    ASSERT_TRUE(tap(kCut));
    step();
    EXPECT_EQ(stored("chips"), 1000) << "no table was chosen, so nothing is charged";
    EXPECT_EQ(stored("modeadcount"), 2) << "counted for the advert pacing";
    EXPECT_GT(secondsUntilTable(), 0);
    EXPECT_FALSE(ConstantsNew::IS_GUEST);

    // Back in the lobby, already logged in: the dialog opens at once.
    openLobby();
    ASSERT_TRUE(tap(kOnline));
    // No frame is stepped between the tap and this check: with a login in place there is no answer
    // to wait for.
    EXPECT_TRUE(modeDialog().isShowing);
    EXPECT_EQ(sdk->loginRequests.size(), 1u);
}

// The initialisers give an error text, a cancelled flag and the raw answer. The log shows the
// error if there is one, else the raw answer with its token masked, else "Empty Response". None of
// them opens the mode dialog.
TEST_F(LobbyTest, FailedCancelledOrEmptySocialLoginsAreLoggedOnly) {
    struct Case {
        social::LoginResult result;
        std::string logLine;
    };
    const Case cases[] = {
        {{"Network error", false, ""}, "Network error"},
        {{"", true, "{\"cancelled\":true}"}, "{\"cancelled\":true}"},
        {{"", true, R"({"cancelled":true,"access_token":"EAAsecret"})"}, R"({"cancelled":true,"access_token":"***"})"},
        {{"", false, ""}, "Empty Response"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logLine);
        TearDown();
        SetUp();
        auto fake = std::make_unique<testsupport::FakeSocialSdk>();
        // Must come before the move below, which leaves `fake` empty.
        fake->nextLogin = c.result;
        social::SocialSdk::setInstance(std::move(fake));
        openLobby(1000);
        ASSERT_TRUE(tap(kOnline));
        step(2);
        EXPECT_TRUE(logged(c.logLine));
        EXPECT_FALSE(logged("EAAsecret"));
        EXPECT_FALSE(modeDialog().isShowing);
        EXPECT_TRUE(shown("Buttons"));
    }
}

// The flag is static, so a social login would leave it false for later table games. The tile tap
// itself has to set it, before a mode is picked, which is why no frame is stepped here.
TEST_F(LobbyTest, GuestFlagIsSetAgainWhenATableIsOpenedFromTheList) {
    ConstantsNew::IS_GUEST = false;
    openLobby(1000);
    ASSERT_TRUE(tap(kGeneral));
    EXPECT_TRUE(ConstantsNew::IS_GUEST);
}

TEST_F(LobbyTest, ModeDialogNamesTheTableItsStakeAndPrize) {
    // Enough chips for London's stake; otherwise the no-chips notice would come up in place of the
    // dialog.
    openLobby(100000);
    ASSERT_TRUE(tap("Buttons/TableList/London"));
    step();
    const std::string message = textOf("Lobby/ChooseModeDialog/Panel/Message");
    EXPECT_NE(message.find("London"), std::string::npos) << message;
    // London is table 3, counting General as 0, Delhi as 1 and Dubai as 2.
    EXPECT_NE(message.find(engine::groupDigits(tableStake(3))), std::string::npos) << message;
    EXPECT_NE(message.find(engine::groupDigits(tablePrize(3))), std::string::npos) << message;
}

TEST_F(LobbyTest, EveryTileShowsItsOwnPictureStakeAndPrize) {
    openLobby(1000);
    const char* tiles[kTableCount] = {"General", "Delhi", "Dubai", "London", "Thailand", "Sydney", "NewYork"};
    std::set<std::string> pictures;
    for (int i = 0; i < kTableCount; ++i) {
        SCOPED_TRACE(tiles[i]);
        const std::string base = std::string("Buttons/TableList/") + tiles[i];
        EXPECT_EQ(textOf(base + "/StakeLine/Stake"), "ENTRY " + engine::groupDigits(tableStake(i)));
        EXPECT_EQ(textOf(base + "/Picture/PrizeTag/Prize"), "WIN " + engine::groupDigits(tablePrize(i)));
        EXPECT_EQ(textOf(base + "/Picture/Name"), engine::toUpperUnicode(kTableNames[i]));
        // A set drops duplicates, so two tiles sharing a picture would leave it smaller than
        // kTableCount.
        pictures.insert(node(base + "/Picture")->get<engine::Image>()->picture().path);
    }
    EXPECT_EQ(pictures.size(), size_t(kTableCount));
    // The labels were compared with tablePrize() itself, so a wrong prize would agree with them.
    // Fixed numbers for the first and last table pin the scale.
    EXPECT_EQ(tablePrize(0), 500);
    EXPECT_EQ(tablePrize(6), 100000);
}

// The close crosses of the lobby's dialogs sit on the title bar, clear of its jewels.
TEST_F(LobbyTest, DialogCloseCrossesKeepClearOfTheTitleBarJewels) {
    openLobby(1000);
    for (const char* path : {"Lobby/ChooseModeDialog/Panel", "Lobby/ProfileDialog/Panel"}) {
        SCOPED_TRACE(path);
        // The panels are measured without being opened, as their nodes exist from the moment the
        // lobby is built.
        engine::Node* panel = node(path);
        engine::Node* cross = node(std::string(path) + "/CloseButton");
        ASSERT_TRUE(panel && cross);
        const engine::Vec2 size = panel->size();
        const engine::Vec3 at = cross->localPosition();
        const engine::Vec2 half{cross->size().x / 2, cross->size().y / 2};
        // The right-hand jewel, from the art's proportions (the band runs 10 .. 86 of 460).
        const float jewelX = size.x / 2 - size.x * dialog_art::kJewelInset;
        // Positions are measured from the panel's centre, so size.x / 2 is its right edge. Half
        // the jewel's width is taken off below to get its left side, which the cross must not
        // reach.
        const float jewelHalf = size.x * dialog_art::kJewelWidth / 2;
        EXPECT_LT(at.x + half.x, jewelX - jewelHalf) << "left of the jewel, not on it";
        EXPECT_GT(at.x - half.x, 0.f);
        // On a panel 460 high the band runs from 230 - 10 = 220 down to 230 - 86 = 144. With one
        // unit of slack, a cross 60 high must have its centre between 173 and 191. Multiplying by
        // size.y first matters: 10 / 460 alone is integer division and gives 0.
        const float bandTop = size.y / 2 - size.y * 10 / 460, bandBottom = size.y / 2 - size.y * 86 / 460;
        EXPECT_LE(at.y + half.y, bandTop + 1);
        EXPECT_GE(at.y - half.y, bandBottom - 1);
    }
}
