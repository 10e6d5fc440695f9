/*
 * Builds the game's dialogs in a headless scene and checks their slides, buttons, texts and
 * animations by moving the engine's clock on by hand. A test first sets the actions and stored
 * values it needs, then loads the scene, fetches the dialog components and calls show or hide on
 * them. Advancing by 0.35 s or so carries a panel past its 0.3 s slide, after which positions,
 * flags and visible nodes are compared. The win and loss dialogs are also driven through their
 * common ResultDialog type. Static counters, the advert state and the store are shared with the
 * dialogs, so the values a test relies on are set or reset explicitly.
 */
#include "presentation/dialogs.h"
#include "platform/text_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ads/ad_helper.h"
#include "lobby/level_manager.h"
#include "table/loss_dialog.h"
#include "state/wallet.h"
#include "table/win_dialog.h"
#include "platform/store.h"
#include "support/headless.h"

using engine::Node;
using engine::Vec3;

namespace {

// Angles compared on the circle.
float angleGap(float a, float b) {
    // Takes the shorter way round: 350 and 10 differ by 340, which gives 20. Whole turns vanish in
    // the fmod, so a spinner that has made a full circle looks the same as one that stands still.
    float d = std::fmod(std::fabs(a - b), 360.f);
    return d > 180 ? 360 - d : d;
}

// Every dialog under a holder that sits off the centre, so local and world positions differ.
class DialogSceneTest : public HeadlessTest {
protected:
    // With this offset a panel at local (0, 0, 0) is not at the world origin, so a slide that
    // mixes up the two spaces ends in a visibly wrong place.
    static constexpr Vec3 kHolderAt{100, 50, 0};

    // Registers the scene without loading it, which leaves each test time to set its actions,
    // counters and stored values. The builder runs on load, and the statics are cleared here
    // because they outlive a scene.
    void SetUp() override {
        HeadlessTest::SetUp();
        AdHelper::resetEvents();
        Level_Manager::lvlcount = 0;
        WinDialog::ratecount = 0;
        eng().registerScene("Dialogs", [this](Node& root) {
            Node& holder = root.addChild("Holder");
            holder.setLocalPosition(kHolderAt);
            buildDialogBackground(holder);
            buildInfoDialog(holder);
            buildMessageBox(holder, okAction);
            buildChooseModeDialog(holder, {modeAction, modeAction, {}});
            buildProgressDialog(holder);
            buildQuitDialog(holder, yesAction, {});
            ResultDialogSetup setup;
            // The order matters: the team labels pair the middle name with the player and the
            // outer two with each other.
            setup.opponentNames = [] { return std::array<std::string, 3>{"ERICA", "SOPHIA", "SHAWN"}; };
            // Reads the fixture's flag at each call, so a test can change the network state after
            // the scene is loaded.
            setup.networkReachable = [this] { return network; };
            buildWinDialog(holder, setup);
            buildLossDialog(holder, setup);
        });
    }
    void TearDown() override {
        AdHelper::resetEvents();
        Level_Manager::lvlcount = 0;
        HeadlessTest::TearDown();
    }

    template <class T>
    T& dialog(const std::string& name) {
        // The name must be that of a dialog under the holder that carries a T, as the results are
        // dereferenced unchecked. The reference belongs to the loaded scene, so fetch it after
        // load() and again after another load.
        return *node("Holder/" + name)->get<T>();
    }
    Node& panelOf(const std::string& name) { return *node("Holder/" + name + "/Panel"); }
    std::string text(const std::string& path) { return node("Holder/" + path)->get<engine::Text>()->text(); }

    // The three actions are handed to the builders while the scene loads, so a test has to assign
    // them before load().
    std::function<void()> okAction;
    std::function<void()> modeAction;
    std::function<void()> yesAction;
    bool network = false;
};

TEST_F(DialogSceneTest, PanelsSlideInAndOutWithTheirTimings) {
    load("Dialogs");
    struct Case {
        const char* name;
        // The dialogs are closed in different ways, some by hide() or close() and some by the
        // handler of their button, so each row brings its own calls.
        std::function<void()> show, hide;
        std::function<bool()> showing;
        double hideSeconds;
        // True for the panel that slides out to a world position instead of a local one.
        bool hidesToWorld;
    };
    auto& info = dialog<InfoDialog>("InfoDialog");
    auto& box = dialog<MessageBox>("MessageBox");
    auto& mode = dialog<ChooseModeDialog>("ChooseModeDialog");
    auto& progress = dialog<ProgressDialog>("ProgressDialog");
    auto& quit = dialog<QuitDialog>("QuitDialog");
    auto& win = dialog<WinDialog>("WinDialog");
    auto& loss = dialog<LossDialog>("LossDialog");
    const Case cases[] = {
        {"InfoDialog", [&] { info.show("", "PLAYER WILL TAKE THE FIRST TURN"); }, [&] { info.hide(); },
         [&] { return info.isShowing; }, 0.3, false},
        {"MessageBox", [&] { box.show("Congratulations"); }, [&] { box.onOk(); }, [&] { return box.isShowing; }, 0.3,
         false},
        {"ChooseModeDialog", [&] { mode.show(); }, [&] { mode.hide(); }, [&] { return mode.isShowing; }, 0.2, true},
        {"ProgressDialog", [&] { progress.show("Getting your info..."); }, [&] { progress.close(); },
         [&] { return progress.isShowing; }, 0.3, false},
        {"QuitDialog", [&] { quit.show(); }, [&] { quit.onNo(); }, [&] { return quit.isShowing; }, 0.3, false},
        {"WinDialog", [&] { win.show(); }, [&] { win.close(); }, [&] { return win.isShowing; }, 0.3, false},
        {"LossDialog", [&] { loss.show(); }, [&] { loss.hide(); }, [&] { return loss.isShowing; }, 0.3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node& panel = panelOf(c.name);
        EXPECT_FALSE(c.showing());
        // A parked panel is switched off as well as moved away, so both are checked before the
        // first show and again after the hide.
        EXPECT_FALSE(panel.activeInHierarchy()) << "parked panels are off";
        EXPECT_EQ(panel.localPosition(), DialogPanel::kHiddenPosition);

        c.show();
        EXPECT_TRUE(c.showing()) << "the flag changes when the slide starts";
        EXPECT_TRUE(panel.activeInHierarchy());
        // The slide in takes 0.3 s: at 0.28 the panel must still be above its place, and at 0.31
        // it must be exactly there.
        advance(0.28);
        EXPECT_GT(panel.localPosition().y, 0.f) << "still sliding";
        advance(0.03);
        EXPECT_EQ(panel.localPosition(), DialogPanel::kShownPosition);

        c.hide();
        EXPECT_FALSE(c.showing());
        // Brackets the end of the slide in the same way, 0.02 s before it and 0.01 s after. For
        // the choose mode dialog that means 0.18 and 0.21 s.
        advance(c.hideSeconds - 0.02);
        EXPECT_TRUE(panel.activeInHierarchy()) << "still sliding";
        advance(0.03);
        if (c.hidesToWorld) {
            EXPECT_EQ(panel.position(), DialogPanel::kHiddenPosition);
            // The same world position seen from the holder, so the holder's (100, 50, 0) is taken
            // off.
            EXPECT_EQ(panel.localPosition(), DialogPanel::kHiddenPosition - kHolderAt);
        } else {
            EXPECT_EQ(panel.localPosition(), DialogPanel::kHiddenPosition);
        }
        EXPECT_FALSE(panel.activeInHierarchy());
    }
}

TEST_F(DialogSceneTest, ShowingAgainBeforeTheHideEndsKeepsThePanelUp) {
    load("Dialogs");
    auto& quit = dialog<QuitDialog>("QuitDialog");
    quit.show();
    advance(0.4);
    quit.hide();
    // The second show comes 0.1 s into a hide of 0.3 s. The 0.5 s that follow run well past the
    // moment the hide would have ended, so a leftover end step that switches the panel off would
    // be caught.
    advance(0.1);
    quit.show();
    advance(0.5);
    EXPECT_TRUE(quit.isShowing);
    EXPECT_TRUE(panelOf("QuitDialog").activeInHierarchy());
    EXPECT_EQ(panelOf("QuitDialog").localPosition(), DialogPanel::kShownPosition);
}

TEST_F(DialogSceneTest, MessageBoxWithAndWithoutOk) {
    int oks = 0;
    // Assigned before the scene exists, so the box is looked up when the button is tapped and not
    // now. The OK button runs this action, and the action is what closes the box.
    okAction = [&] { ++oks; dialog<MessageBox>("MessageBox").onOk(); };
    load("Dialogs");
    auto& box = dialog<MessageBox>("MessageBox");

    // The form with one text fills Message and offers OK. The form with two, used further down,
    // fills InfoMsg instead, hides the button and must clear the text left here.
    box.show("Congratulations, you have been rewarded 10000 coins.");
    advance(0.35);
    EXPECT_TRUE(shown("Holder/MessageBox/Panel/OkButton"));
    EXPECT_TRUE(shown("Holder/MessageBox/Panel/Message"));
    EXPECT_EQ(text("MessageBox/Panel/Message"), "Congratulations, you have been rewarded 10000 coins.");
    EXPECT_EQ(text("MessageBox/Panel/InfoMsg"), "");

    ASSERT_TRUE(tap("Holder/MessageBox/Panel/OkButton"));
    step();
    EXPECT_EQ(oks, 1);
    EXPECT_FALSE(box.isShowing);

    // Shown again while the hide started by OK is still sliding, so this also covers reuse of a
    // box that has not yet parked.
    box.show("MINDI", "Choose a card to hide");
    advance(0.35);
    EXPECT_FALSE(shown("Holder/MessageBox/Panel/OkButton"));
    EXPECT_FALSE(shown("Holder/MessageBox/Panel/Message"));
    EXPECT_EQ(text("MessageBox/Panel/Message"), "");
    EXPECT_EQ(text("MessageBox/Panel/InfoMsg"), "Choose a card to hide");
}

TEST_F(DialogSceneTest, ButtonsCallTheOwnerOrTheDialogItself) {
    int modes = 0, yeses = 0;
    modeAction = [&] { ++modes; };
    yesAction = [&] { ++yeses; };
    load("Dialogs");
    auto& mode = dialog<ChooseModeDialog>("ChooseModeDialog");
    auto& quit = dialog<QuitDialog>("QuitDialog");

    mode.show();
    advance(0.35);
    ASSERT_TRUE(tap("Holder/ChooseModeDialog/Panel/HideModeButton"));
    step();
    EXPECT_EQ(modes, 1);
    EXPECT_TRUE(mode.isShowing) << "the owner decides when to close it";
    ASSERT_TRUE(tap("Holder/ChooseModeDialog/Panel/CloseButton"));
    step();
    EXPECT_FALSE(mode.isShowing);

    // Yes calls the owner and leaves the dialog up, which is why No can still be tapped
    // afterwards; No closes it without any help from the owner.
    quit.show();
    advance(0.35);
    ASSERT_TRUE(tap("Holder/QuitDialog/Panel/YesButton"));
    step();
    EXPECT_EQ(yeses, 1);
    ASSERT_TRUE(tap("Holder/QuitDialog/Panel/NoButton"));
    step();
    EXPECT_FALSE(quit.isShowing);
}

TEST_F(DialogSceneTest, TheStakeLabelFollowsTheChosenTable) {
    // Tables 0 and 2 share a stake. Table 50 has no label of its own and must leave the text as it
    // was laid out.
    const std::pair<int, const char*> cases[] = {
        {0, "1,000 BET"},  {1, "500 BET"},    {2, "1,000 BET"}, {3, "2,500 BET"},
        {4, "5,000 BET"}, {5, "10,000 BET"}, {6, "50,000 BET"}, {50, "AS LAID OUT"},
    };
    for (auto [table, label] : cases) {
        SCOPED_TRACE(table);
        // Has to be set before load(), because the label is read straight afterwards with no frame
        // in between.
        Level_Manager::lvlcount = table;
        eng().registerScene("Progress", [](Node& root) {
            Node& dlg = buildProgressDialog(root);
            // A marker text that no stake produces, so an untouched label can be told from one
            // that was rewritten.
            dlg.find("Panel/Bet")->get<engine::Text>()->setText("AS LAID OUT");
        });
        load("Progress");
        EXPECT_EQ(node("ProgressDialog/Panel/Bet")->get<engine::Text>()->text(), label);
    }
}

TEST_F(DialogSceneTest, EachShowAddsASpinnerTurnThatHideDoesNotStop) {
    load("Dialogs");
    auto& progress = dialog<ProgressDialog>("ProgressDialog");
    Node& spinner = *node("Holder/ProgressDialog/Panel/ProgressBar");
    auto angle = [&] { return spinner.localEulerAngles().z; };
    // Half a second of one turn is 360 * 0.5 / 2.5 = 72 degrees. With two turns running at once
    // the spinner covers 144 in the same time.
    const float perHalfSecond = 360.f * 0.5f / 2.5f;  // a turn takes 2.5 s
    // A frame length that never lines up with the end of a turn.
    auto run = [&](double seconds) { eng().advance(seconds, 0.007); };

    progress.show("Getting your info...");
    EXPECT_EQ(text("ProgressDialog/Panel/Message"), "Getting your info...");
    run(0.5);
    EXPECT_LT(angleGap(angle(), perHalfSecond), 0.5f);

    float before = angle();
    // No hide comes before this second show, so its turn is added to the first and the speed
    // doubles.
    progress.show("Getting your info...");
    run(0.5);
    EXPECT_LT(angleGap(angle(), before + 2 * perHalfSecond), 0.5f);

    // Turns keep going past a full circle and after the dialog is gone.
    progress.hide();
    before = angle();
    run(2.5);
    // Two turns over 2.5 s make 720 degrees, which angleGap cannot tell from no movement. The half
    // second that follows settles it, since it must add another 144 degrees.
    EXPECT_LT(angleGap(angle(), before + 2 * 360.f), 0.5f);
    before = angle();
    run(0.5);
    EXPECT_LT(angleGap(angle(), before + 2 * perHalfSecond), 0.5f);
}

// ---- Win and loss dialogs ----

TEST_F(DialogSceneTest, ResultDialogsShowTheFourCountsAndTheSingleRow) {
    load("Dialogs");
    struct Case {
        const char* name;
        int ourMindi, theirMindi, ourHands, theirHands;
    };
    // The counts need not fit the result: a loss with 9 hands to 4 is shown as given, so the
    // dialog only displays what it is handed.
    const Case cases[] = {
        {"WinDialog", 3, 1, 9, 4},
        {"WinDialog", 2, 2, 7, 6},
        {"LossDialog", 1, 3, 9, 4},
        {"LossDialog", 0, 4, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.ourMindi) + "-" + std::to_string(c.theirMindi));
        // Fetched by the common base type, so one loop can serve both dialogs.
        auto& d = dialog<ResultDialog>(c.name);
        d.mOurMindi = c.ourMindi;
        d.mTheirMindi = c.theirMindi;
        d.mOurScore = c.ourHands;
        d.mTheirScore = c.theirHands;
        // Switched on beforehand so that show() has to switch it off; otherwise the check below
        // could pass without show() doing anything.
        d.mDoubleRow->setActive(true);
        d.show();
        advance(0.35);
        const std::string p = std::string(c.name) + "/Panel/";
        EXPECT_EQ(text(p + "OurMindis"), std::to_string(c.ourMindi));
        EXPECT_EQ(text(p + "TheirMindis"), std::to_string(c.theirMindi));
        EXPECT_EQ(text(p + "OurHands"), std::to_string(c.ourHands));
        EXPECT_EQ(text(p + "TheirHands"), std::to_string(c.theirHands));
        EXPECT_TRUE(shown("Holder/" + p + "SingleRow"));
        EXPECT_FALSE(shown("Holder/" + p + "DoubleRow"));
        // The same dialog comes up again in the next row, so it is given time to park.
        d.hide();
        advance(0.35);
    }
}

TEST_F(DialogSceneTest, TeamLabelsUseTheOpponentChoosersNames) {
    load("Dialogs");
    // Gives the dialogs a frame to run before their labels are read.
    step();
    for (const char* name : {"WinDialog", "LossDialog"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(text(std::string(name) + "/Panel/OurTeam"), "YOU & SOPHIA");
        EXPECT_EQ(text(std::string(name) + "/Panel/TheirTeam"), "ERICA & SHAWN");
    }
    // With no stored name the player is called "YOU". The scene is loaded again so that the labels
    // are built with the new name.
    engine::Store::instance().setString("username", "Asha");
    load("Dialogs");
    step();
    EXPECT_EQ(text("WinDialog/Panel/OurTeam"), "Asha & SOPHIA");
    EXPECT_EQ(text("LossDialog/Panel/OurTeam"), "Asha & SOPHIA");
}

TEST_F(DialogSceneTest, WalletTextsFollowTheStoreEveryFrame) {
    auto& store = engine::Store::instance();
    store.setInt("chips", 1500);
    store.setInt("Daimond", 12);
    load("Dialogs");
    step();
    // The dialogs are not shown here, so the texts must follow the store even while their panels
    // are parked.
    for (const char* name : {"WinDialog", "LossDialog"}) {
        SCOPED_TRACE(name);
        const std::string p = std::string(name) + "/Panel/";
        // The first dialog's round leaves 2,000 chips and 10 diamonds in the store, so the
        // starting values are written again for the second.
        store.setInt("chips", 1500);
        store.setInt("Daimond", 12);
        step();
        EXPECT_EQ(text(p + "Chips"), "1,500");
        EXPECT_EQ(text(p + "Diamonds"), "12");
        // A balance the table has not stored yet does not show.
        int working = 1500;
        // Credits the local variable alone, giving 2000, while the store still holds 1500. The
        // label must wait for the setInt below.
        wallet::creditChipsUnsaved(working, 500);
        step();
        EXPECT_EQ(text(p + "Chips"), "1,500");
        store.setInt("chips", working);
        store.setInt("Daimond", 10);
        step();
        EXPECT_EQ(text(p + "Chips"), "2,000");
        EXPECT_EQ(text(p + "Diamonds"), "10");
    }
}

TEST_F(DialogSceneTest, EveryWinShownRaisesTheRateCounterAndLossesDoNot) {
    auto& store = engine::Store::instance();
    store.setInt("ratecount", 3);
    load("Dialogs");
    step();
    // SetUp put the static counter to 0, so the 3 must have come from the store when the scene
    // started.
    EXPECT_EQ(WinDialog::ratecount, 3);
    auto& win = dialog<WinDialog>("WinDialog");
    auto& loss = dialog<LossDialog>("LossDialog");
    for (int game = 0; game < 10; ++game) {
        win.show();
        advance(0.4);
        win.close();
        loss.show();
        advance(0.4);
        loss.close();
    }
    // Ten wins on top of the stored 3 make 13; the ten losses shown in between must not add to it.
    // The static copy has to agree with the store.
    EXPECT_EQ(store.getInt("ratecount"), 13);
    EXPECT_EQ(WinDialog::ratecount, 13);
    // The other form counts nothing.
    win.show("", "");
    step();
    EXPECT_EQ(store.getInt("ratecount"), 13);
}

TEST_F(DialogSceneTest, TheRewardOfferNeedsANetworkAndALoadedAdvert) {
    // The helper whose loaded flag the cases switch is created before the scene is loaded.
    AdHelper& ads = AdHelper::create();
    load("Dialogs");
    auto& win = dialog<WinDialog>("WinDialog");
    struct Case {
        bool network, loaded, offered;
    };
    // All four combinations: an offer needs both conditions, so either one alone is not enough.
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.network) + std::to_string(c.loaded));
        network = c.network;
        ads.rewardAdLoaded = c.loaded;
        win.show("title", "message");
        advance(0.35);
        EXPECT_EQ(shown("Holder/WinDialog/Panel/DoubleRow"), c.offered);
        EXPECT_EQ(shown("Holder/WinDialog/Panel/SingleRow"), !c.offered);
        EXPECT_FALSE(win.wobbling()) << "this form starts nothing after the slide";

        // The form without texts starts with the single row even when an offer is possible. What
        // differs is the wobble, which begins once the 0.3 s slide is over and so is running by
        // 0.35 s.
        win.show();
        advance(0.35);
        EXPECT_TRUE(shown("Holder/WinDialog/Panel/SingleRow"));
        EXPECT_EQ(win.wobbling(), c.offered) << "the wobble starts when the slide ends";
        win.hide();
        advance(0.35);
        EXPECT_EQ(win.wobbling(), c.offered) << "hiding does not stop it";
        // Hiding leaves the wobble running, so it has to be ended by hand.
        win.stopWobble();
    }
}

TEST_F(DialogSceneTest, NoAdvertMeansNoWobble) {
    load("Dialogs");
    auto& loss = dialog<LossDialog>("LossDialog");
    // The network is there but this test loads no advert. Three seconds go far beyond the slide,
    // so a late start would show up too.
    network = true;
    loss.show();
    advance(3);
    EXPECT_FALSE(loss.wobbling());
    EXPECT_EQ(loss.mCoinsImage->localEulerAngles().z, 0.f);
}

TEST_F(DialogSceneTest, TheCoinsWobbleStepByStepAndRepeatAfterTheirPause) {
    load("Dialogs");
    struct Step {
        float angle;
        double seconds;
        engine::Ease ease;
    };
    // Angles are targets, not amounts to add: the second step swings from -15 to 15. The durations
    // add up to 1.1 s, and the last step brings the coins back to 0.
    const Step steps[] = {
        {-15, 0.3, engine::Ease::Default},    {15, 0.1, engine::Ease::Default},
        {-10, 0.1, engine::Ease::InOutBounce}, {10, 0.1, engine::Ease::Default},
        {-5, 0.2, engine::Ease::InOutBounce},  {5, 0.2, engine::Ease::InOutBounce},
        {0, 0.1, engine::Ease::InOutBounce},
    };
    // The second value is the rest between rounds. A full cycle therefore takes 1.1 + 0.8 = 1.9 s
    // in the win dialog and 1.1 + 1.0 = 2.1 s in the loss dialog.
    const std::pair<const char*, double> dialogs[] = {{"WinDialog", 0.8}, {"LossDialog", 1.0}};
    for (auto [name, pause] : dialogs) {
        SCOPED_TRACE(name);
        auto& d = dialog<ResultDialog>(name);
        Node& coins = *d.mCoinsImage;
        coins.setLocalEulerAngles({0, 0, 0});
        auto angle = [&] { return coins.localEulerAngles().z; };
        constexpr double kFirstWait = 0.3;
        // Small frames keep the error low: the quickest swing covers 30 degrees in 0.1 s, on
        // average 0.3 degrees a frame, which fits the 0.6 allowed below.
        constexpr double kStep = 0.001;
        double now = 0;
        // Moves the clock to a time counted from the start of the wobble, so the checks can follow
        // an absolute timetable. Times must not go backwards, since just the difference is
        // advanced.
        auto goTo = [&](double t) {
            eng().advance(t - now, kStep);
            now = t;
        };

        d.startWobble(kFirstWait);
        d.startWobble(kFirstWait);  // a second start while it runs changes nothing
        // For the win dialog the rounds begin at 0.3, 2.2 and 4.1 s, and for the loss dialog at
        // 0.3, 2.4 and 4.5 s.
        double roundStart = kFirstWait;
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            goTo(roundStart - 0.05);
            EXPECT_LT(angleGap(angle(), 0), 0.01f) << "at rest while waiting";
            float from = 0;
            double t = roundStart;
            for (const Step& s : steps) {
                goTo(t + s.seconds / 2);
                // Half way in time need not be half way in angle, so the expected value goes
                // through the same easing curve. Checking the middle as well as the end is what
                // catches a wrong curve.
                float mid = from + (s.angle - from) * engine::evaluate(s.ease, 0.5f);
                EXPECT_LT(angleGap(angle(), mid), 0.6f) << "half way to " << s.angle;
                t += s.seconds;
                goTo(t);
                EXPECT_LT(angleGap(angle(), s.angle), 0.6f) << "step to " << s.angle;
                from = s.angle;
            }
            roundStart = t + pause;
        }
        // Three rounds have run and the next is pending, so the wobble still counts as running
        // during its pause until it is stopped.
        EXPECT_TRUE(d.wobbling());
        d.stopWobble();
    }
}

} // namespace
