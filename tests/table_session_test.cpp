// A visit to the Mindi table as a session: results and the wallet, the result dialogs, the
// refill of an empty purse, games following one another, the back key, leaving the table, the
// turn timer, the opponents of city tables and the connection guard. Scripted deals name their
// cards ("S1" is the ace of spades, "H10" the ten of hearts); the player acts by tapping nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ads/ad_helper.h"
#include "ads/iron_inter.h"
#include "app/app.h"
#include "state/avatars.h"
#include "lobby/level_manager.h"
#include "table/loss_dialog.h"
#include "table/random_change_manager.h"
#include "table/win_dialog.h"
#include "platform/audio.h"
#include "platform/http.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "platform/text_util.h"
#include "platform/time.h"
#include "presentation/turn_timer.h"
#include "support/headless.h"
#include "support/table_deals.h"
#include "support/loopback_server.h"
#include "table/card_object.h"
#include "table/deck.h"
#include "presentation/dialogs.h"
#include "table/game_manager.h"
#include "table/online_game_layout.h"
#include "table/online_game_scene.h"
#include "table/rules.h"
#include "table/score_card.h"
#include "tests/support/table_statics.h"

using engine::Node;
using engine::Store;
using engine::Time;
using testsupport::LoopbackServer;

namespace {

using namespace tabletest;

// The left seat holds the four aces and takes each ten the human has to give: lost 0 to 4 in
// mindis after four tricks.
const Hands kLossDeal = {{
    {"C10", "D10", "H10", "S10", "C6", "D6", "H6", "S6", "C7", "D7", "H7", "S7", "D5"},
    {"C1", "D1", "H1", "S1", "C3", "D3", "H3", "S3", "C4", "D4", "H4", "S4", "C5"},
    {"C2", "D2", "H2", "S2", "C8", "D8", "H8", "S8", "C9", "D9", "H9", "S9", "H5"},
    {"C11", "C12", "C13", "D11", "D12", "D13", "H11", "H12", "H13", "S11", "S12", "S13", "S5"},
}};

namespace paths {
inline constexpr const char* kWinContinue = "Table/WinDialog/Panel/SingleRow/ContinueButton";
inline constexpr const char* kLossContinue = "Table/LossDialog/Panel/SingleRow/ContinueButton";
inline constexpr const char* kMessageOk = "Table/MessageBox/Panel/OkButton";
inline constexpr const char* kQuitYes = "Table/QuitDialog/Panel/YesButton";
inline constexpr const char* kQuitNo = "Table/QuitDialog/Panel/NoButton";
inline constexpr const char* kQuitPanel = "Table/QuitDialog/Panel";
inline constexpr const char* kDialogBG = "Table/DialogBG";
inline constexpr const char* kLoading = "Table/Loading";
inline constexpr const char* kTimer = "Table/YourBase/TurnTimer";
inline constexpr const char* kTimeout = "Table/Timeout";
inline constexpr const char* kGameOver = "Table/GameOver";
inline constexpr const char* kGameOverLeave = "Table/GameOver/Panel/LeaveButton";
// The path has to match the node's name letter for letter, because the lookup goes by this string.
inline constexpr const char* kNetworkPanel = "Table/NetworkPenal";
inline constexpr const char* kNetworkLeave = "Table/NetworkPenal/Panel/LeaveButton";
inline constexpr const char* kSoundToggle = "Table/SoundToggle";
inline constexpr const char* kLeaveButton = "Table/LeaveButton";
inline constexpr const char* kBet = "Table/BetPosition";
} // namespace paths

// Fixture for a whole visit to the table. A test scripts the shoes, plays by tapping card nodes
// and then compares three places that can differ: the static balance in GameManager, the values in
// the Store and what the labels show. The helpers fetch the table through node() at each call, so
// they stay valid when a test loads the scene again.
class TableSessionTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        resetStatics();
        registerTableScenes();
        // Gives leaving the table a "TitleScene" to arrive in, with one empty node in place of the
        // lobby, so tests can check the scene's name after the change.
        eng().registerScene("TitleScene", [](Node& root) { root.addChild("LobbyStandIn"); });
        // Probes of city tables go nowhere unless a test serves them.
        setProbeUrl("http://127.0.0.1:" + std::to_string(LoopbackServer::unusedPort()) + "/");
    }
    void TearDown() override {
        // Requests are cancelled before the base tears down, so that no probe is still pending
        // once the table is gone. The time scale goes back to 1 afterwards because several tests
        // stop the clock at 0, which would stall the next test.
        engine::Http::instance().cancelAll();
        HeadlessTest::TearDown();
        Time::setTimeScale(1);
        AdHelper::resetEvents();
    }
    // These values are static and outlive a scene, so one test would otherwise inherit the
    // balance, table or time-out count of another. The expected sums build on them: a purse of
    // 1000 becomes 1500 after a win, and On_Eneble::i at 1 means that the next time-out is the
    // first.
    void resetStatics() {
        Level_Manager::lvlcount = 0;
        ConstantsNew::IS_GUEST = true;
        GameManager::sAutoplay = false;
        GameManager::sQuitAfterGames = 0;
        GameManager::mChips = 1000;
        On_Eneble::i = 1;
        WinDialog::ratecount = 0;
        Random_Change_Manager::player1 = Random_Change_Manager::player2 = Random_Change_Manager::player3 = "";
        AdHelper::resetEvents();
    }
    // Probe answers are delivered in frames, as the application shell does.
    void deliverHttpInFrames() {
        // Answers reach the table only through poll(), so a test that serves probes needs this
        // hook before it waits for the effect of one.
        eng().addFrameHook([] { engine::Http::instance().poll(); });
    }

    // Opens the table; scripted shoes (the draw's, then the first deal's) are used in order.
    void openTable(int mode, std::vector<std::vector<std::string>> shoes = {}) {
        // The order matters. The mode is in place before the scene loads, the shoes are pushed
        // after loading because the deck is a node of that scene, and both come before step(), in
        // which the scene starts and may draw its first shoe.
        GameManager::mGameMode = mode;
        load("OnlineGame");
        for (auto& s : shoes) deck().mStackedShoes.push_back(std::move(s));
        step();  // the scene starts
    }
    // The first shoe settles the draw so that the human leads, the second deals the given hands.
    // Later games of the same visit have no scripted shoe.
    void openScripted(const Hands& deal) {
        openTable(GameManager::CUT_MODE, {shoeWithTop(kHumanLeadsDraw), dealShoe(deal)});
    }

    GameManager& gm() { return *node("Table")->get<GameManager>(); }
    Deck& deck() { return *node("Table/Deck")->get<Deck>(); }
    // Seat 0 is the human, 1 the left, 2 the top and 3 the right player. Seats 0 and 2 play
    // together against 1 and 3.
    Player& seat(int i) { return gm().mPlayers[size_t(i)]; }
    WinDialog& winDialog() { return *gm().scene.mWinDialog; }
    LossDialog& lossDialog() { return *gm().scene.mLossDialog; }

    // Searches the human's current hand and returns null when the card is not there, for instance
    // because it has been played. The node belongs to the scene, so look it up afresh for each
    // play.
    Node* handCard(const std::string& name) {
        for (Node* c : gm().you().mCards)
            if (nameOf(c) == name) return c;
        return nullptr;
    }
    bool waitFor(const std::function<bool()>& cond, double seconds = 30) { return advanceUntil(cond, seconds); }
    bool waitYourTurn() {
        return waitFor([&] { return gm().isYourTurnSettled(); });
    }
    // Waits for the human's turn, taps the card and requires the pile to grow by exactly one
    // before any further frame, which tells an accepted card from an ignored tap. A failed ASSERT
    // leaves only this helper, not the calling test, so a loop of plays goes on to the next card.
    void play(const std::string& name) {
        ASSERT_TRUE(waitYourTurn()) << "waiting to play " << name;
        Node* card = handCard(name);
        ASSERT_NE(card, nullptr) << name;
        const size_t before = gm().mThrownCards.size();
        ASSERT_TRUE(eng().tapNode(*card)) << name;
        ASSERT_EQ(gm().mThrownCards.size(), before + 1) << name << " was not played";
    }
    // Plays the scripted win up to the last trick's card; the score card follows 2 s later.
    void playWin() {
        for (const std::string& card : kWinPlays) play(card);
    }
    void winAGame() {
        openScripted(kWinDeal);
        playWin();
        ASSERT_TRUE(waitFor([&] { return winDialog().isShowing; }, 20));
    }
    // The human answers each ace the left seat leads with the ten of its suit.
    void loseAGame() {
        // The human's C10 falls to the left seat's C1, after which that seat leads its other aces.
        // Their order is not assumed: each ten is derived from the ace on the table, so a led S1
        // is answered with S10. Four tricks give the other team four tens and four hands.
        openScripted(kLossDeal);
        play("C10");
        for (int trick = 1; trick < 4; ++trick) {
            ASSERT_TRUE(waitYourTurn());
            ASSERT_FALSE(gm().mThrownCards.empty());
            // A copy of the pile's first card, so the change of face value two steps below does
            // not touch the card on the table.
            const Card led = gm().mThrownCards.front();
            ASSERT_EQ(led.mFaceValue, 1) << "the left seat leads an ace";
            Card ten = led;
            ten.mFaceValue = 10;
            play(ten.toString());
        }
        ASSERT_TRUE(waitFor([&] { return lossDialog().isShowing; }, 20));
    }
    std::string textOf(std::string_view path) {
        Node* n = node(path);
        auto* t = n ? n->get<engine::Text>() : nullptr;
        // A missing node or text yields a marker with the path instead of an empty string, so a
        // failed comparison names the node that was not found.
        return t ? t->text() : "<no text at " + std::string(path) + ">";
    }
    // Counts over the whole audio history. Where a test cares about what one action adds, it takes
    // this count beforehand and compares the difference.
    size_t played(const std::string& clip) {
        const auto& h = engine::Audio::history();
        return size_t(std::count(h.begin(), h.end(), clip));
    }
    // The odd default makes an absent key differ from a stored 0, so an expectation such as
    // stored("streak") == 0 also proves that the value was written.
    int stored(const char* key) { return Store::instance().getInt(key, -12345); }
    // Writes to the store alone and leaves GameManager::mChips as it is. A test that needs both to
    // agree has to set the static balance too.
    void storeStats(int chips, int wins, int streak) {
        Store::instance().setInt("chips", chips);
        Store::instance().setInt("totalwins", wins);
        Store::instance().setInt("streak", streak);
    }
    // Every card object of the scene that is still drawn.
    size_t cardsInPlay() {
        size_t n = 0;
        std::function<void(Node&)> visit = [&](Node& at) {
            // Hidden cards and cards already marked for destruction are left out, since a
            // destroyed node can still hang in the tree until its removal. Without a Table node
            // the count is 0.
            if (at.get<CardObject>() && at.activeInHierarchy() && !at.destroyPending()) ++n;
            for (const auto& c : at.children()) visit(*c);
        };
        if (Node* table = node("Table")) visit(*table);
        return n;
    }
    SavedTableStatics saved;
};

// ---- Results and the wallet ----

TEST_F(TableSessionTest, WinPaysThePrizeAndRaisesTheStatisticsWhenTheNextGameStarts) {
    struct Case {
        const char* what;
        int table;
        int chips;
        int chipsAfter;
    };
    // The prize at table 0 is 500, so 1000 becomes 1500. In the last case there is room for only
    // 100 more: INT_MAX - 100 + 500 would overflow, so the balance has to stop at INT_MAX.
    const Case cases[] = {
        {"General table", 0, 1000, 1500},
        {"no table chosen pays nothing", kNoTable, 1000, 1000},
        {"the balance stops at its largest value", 0, INT_MAX - 100, INT_MAX},
    };
    // The framework calls SetUp() once per test, not per case, so each round starts over here. The
    // table is chosen after resetStatics(), which would put it back to 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessTest::SetUp();
        resetStatics();
        registerTableScenes();
        Level_Manager::lvlcount = c.table;
        GameManager::mChips = c.chips;
        // The store gets the same balance as the static. The 7 wins and the streak of 2 are
        // starting points that make a raise by one visible and distinct from a reset.
        storeStats(c.chips, 7, 2);
        winAGame();

        // The dialog shows the four counts and the wallet as stored; nothing is stored yet.
        EXPECT_EQ(textOf("Table/WinDialog/Panel/OurMindis"), "4");
        EXPECT_EQ(textOf("Table/WinDialog/Panel/TheirMindis"), "0");
        EXPECT_EQ(textOf("Table/WinDialog/Panel/OurHands"), "4");
        EXPECT_EQ(textOf("Table/WinDialog/Panel/TheirHands"), "0");
        step();
        EXPECT_EQ(textOf("Table/WinDialog/Panel/Chips"), engine::groupDigits(c.chips));
        EXPECT_FALSE(lossDialog().isShowing);
        EXPECT_TRUE(shown("Table/WinAnimations"));
        EXPECT_EQ(played("sounds/win.wav"), 1u);
        EXPECT_TRUE(logged("Our team won with 4 hands  and 4 mindis"));
        // The static balance already holds the prize while the three stored values are still the
        // old ones. Tapping Continue below is what carries them over, so between the two moments
        // the static and the store disagree on purpose.
        EXPECT_EQ(GameManager::mChips, c.chipsAfter);
        EXPECT_EQ(stored("chips"), c.chips);
        EXPECT_EQ(stored("totalwins"), 7);
        EXPECT_EQ(stored("streak"), 2);

        ASSERT_TRUE(tap(paths::kWinContinue));
        EXPECT_EQ(stored("chips"), c.chipsAfter);
        EXPECT_EQ(stored("totalwins"), 8);
        EXPECT_EQ(stored("streak"), 3);
        step();
        EXPECT_EQ(textOf("Table/CoinText"), engine::groupDigits(c.chipsAfter)) << "the counter follows the store";
    }
}

// The purse stays above zero here, so no refill interferes and the stored 1000 can be compared
// unchanged. The 9 wins stay as well; only the streak falls, from 4 to 0.
TEST_F(TableSessionTest, LossZeroesTheStreakAndLeavesTheChips) {
    storeStats(1000, 9, 4);
    loseAGame();
    EXPECT_EQ(textOf("Table/LossDialog/Panel/OurMindis"), "0");
    EXPECT_EQ(textOf("Table/LossDialog/Panel/TheirMindis"), "4");
    EXPECT_EQ(textOf("Table/LossDialog/Panel/OurHands"), "0");
    EXPECT_EQ(textOf("Table/LossDialog/Panel/TheirHands"), "4");
    EXPECT_FALSE(winDialog().isShowing);
    EXPECT_FALSE(shown("Table/WinAnimations"));
    EXPECT_EQ(played("sounds/loss.wav"), 1u);
    EXPECT_TRUE(logged("You Lost. They won 4 mindis and 4 hands"));

    ASSERT_TRUE(tap(paths::kLossContinue));
    EXPECT_TRUE(logged("closeLoseDialog"));
    EXPECT_EQ(stored("chips"), 1000);
    EXPECT_EQ(stored("totalwins"), 9);
    EXPECT_EQ(stored("streak"), 0);
}

TEST_F(TableSessionTest, AnEmptyPurseIsRefilledAndTheDealWaitsForOk) {
    // The negative balance tells setting from adding: 10000 added to -100 would give 9900.
    for (int balance : {0, -100}) {
        SCOPED_TRACE(balance);
        HeadlessTest::SetUp();
        resetStatics();
        registerTableScenes();
        loseAGame();
        // Set once the loss dialog is up, so that the next game, started by Continue, is the first
        // to look at the empty purse.
        GameManager::mChips = balance;
        // The first game has already placed its chips, so later checks compare against this count
        // rather than against zero.
        const size_t jiggles = played("sounds/coin_jiggle.wav");
        ASSERT_TRUE(tap(paths::kLossContinue));

        EXPECT_EQ(GameManager::mChips, 10000) << "set to 10000, not added to";
        EXPECT_EQ(stored("chips"), 10000);
        MessageBox& box = *gm().scene.mMessageBox;
        EXPECT_TRUE(box.isShowing);
        EXPECT_TRUE(box.mOkButton->activeSelf());
        EXPECT_EQ(box.mMessage->get<engine::Text>()->text(), score_card::kRefillMessage);

        // No chips and no deal until OK.
        advance(5);
        // Five seconds is more than twice the 2.2 s a deal takes to put down its first cards, so
        // empty hands mean that the table is waiting for OK and is not merely slow.
        for (int s = 0; s < 4; ++s) EXPECT_TRUE(seat(s).mCards.empty());
        EXPECT_FALSE(shown(paths::kBet));
        EXPECT_EQ(played("sounds/coin_jiggle.wav"), jiggles);

        ASSERT_TRUE(tap(paths::kMessageOk));
        ASSERT_TRUE(tap(paths::kMessageOk)) << "pressed twice while it slides away";
        EXPECT_FALSE(box.isShowing);
        const double okAt = Time::time();
        ASSERT_TRUE(waitFor([&] { return !seat(0).mCards.empty(); }, 3));
        EXPECT_NEAR(Time::time() - okAt, 2.2, 2 * kFrame);
        // One sound for each of the four chips. If the second tap on OK had started another
        // placement, the difference would be 8.
        EXPECT_EQ(played("sounds/coin_jiggle.wav"), jiggles + 4) << "the chips are placed once";
        EXPECT_EQ(loggedCount("placeYourChips: 10000"), 1u);
        // OK lets the waiting game continue and does not create another one; the single line comes
        // from closing the loss dialog.
        EXPECT_EQ(loggedCount("createNewGame"), 1u);
    }
}

TEST_F(TableSessionTest, ClosingTheWinDialogAsksOneInterstitialAndDealsTheNextGameLedByTheNextSeat) {
    winAGame();
    ASSERT_NE(AdHelper::myInstance, nullptr);
    const int ironRequests = IronInter::requests();
    // The pile has to be visible beforehand, or the check that the new game hides it would prove
    // nothing.
    ASSERT_TRUE(shown(paths::kBet));

    ASSERT_TRUE(tap(paths::kWinContinue));
    // The button can still be hit while the dialog moves out. The single "closeWinDialog" line and
    // the single interstitial request below show that the second tap has no effect.
    ASSERT_TRUE(tap(paths::kWinContinue)) << "a second tap while the dialog slides away";
    const double closedAt = Time::time();
    EXPECT_FALSE(winDialog().isShowing);
    EXPECT_FALSE(shown("Table/WinAnimations"));
    EXPECT_FALSE(shown(paths::kDialogBG));
    EXPECT_EQ(loggedCount("closeWinDialog"), 1u);
    EXPECT_EQ(AdHelper::myInstance->interstitialRequests(), 1);
    EXPECT_EQ(gm().mInterAdCount, 1);
    EXPECT_EQ(IronInter::requests(), ironRequests) << "only leaving the table goes through IronInter";
    EXPECT_FALSE(shown(paths::kBet)) << "the new game hides the pile at once";
    ASSERT_NE(gm().mFirstTurn, nullptr);
    // The scripted draw gave the first game to the human, so the lead passes to the next seat, the
    // left one.
    EXPECT_EQ(gm().mFirstTurn->mPlayerPosition, GameManager::LEFT);

    ASSERT_TRUE(waitFor([&] { return shown(paths::kBet); }, 2));
    EXPECT_NEAR(Time::time() - closedAt, 1.0, 2 * kFrame) << "the first chip arrives";
    ASSERT_TRUE(waitFor([&] { return !seat(0).mCards.empty(); }, 3));
    EXPECT_NEAR(Time::time() - closedAt, 2.2, 2 * kFrame);
    // Cards go out one per seat in each pass, so when the human's first card is there the other
    // three seats hold exactly one too.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(seat(s).mCards.size(), 1u) << "the first pass";
    // Waits for both flags, because the turn is meaningful only when the new game is set up and
    // its deal is over.
    ASSERT_TRUE(waitFor([&] { return !gm().mDealing && !gm().mCreatingNewGame; }, 6));
    ASSERT_NE(gm().mTurn, nullptr);
    EXPECT_EQ(gm().mTurn->mPlayerPosition, GameManager::LEFT);
    EXPECT_EQ(gm().mNumOfHands, 0);
    EXPECT_FALSE(gm().scene.mOurMindiPanel->activeSelf());
}

TEST_F(TableSessionTest, ChipsArePlacedOnceEvenWhenAskedTwice) {
    openTable(GameManager::CUT_MODE);  // the first placement starts with the scene
    // Starts a second placement beside the one that the scene began in its first frame. Let
    // through, it would give eight sounds and a second log line instead of four and one.
    engine::Routines again;
    again.start(gm().placeYourChips());
    advance(1.5);
    EXPECT_EQ(played("sounds/coin_jiggle.wav"), 4u);
    EXPECT_EQ(loggedCount("placeYourChips: "), 1u);
    EXPECT_TRUE(shown(paths::kBet));
    for (size_t i = 0; i < 4; ++i) {
        Node* chip = gm().scene.mCoinObjects[i];
        // The chips that travelled are hidden and put back at their start positions, ready for the
        // next game to move them again, while the pile at the bet position stays visible.
        EXPECT_FALSE(chip->activeSelf());
        EXPECT_NEAR(chip->position().x, table_layout::CHIP_START_POS[i].x, 0.01f) << "back where it started";
        EXPECT_NEAR(chip->position().y, table_layout::CHIP_START_POS[i].y, 0.01f);
    }
}

// ---- The back key and leaving ----

TEST_F(TableSessionTest, BackKeyClosesAResultDialogFirstAndOtherwiseTogglesTheQuitDialog) {
    struct Case {
        const char* what;
        bool win;
    };
    for (const Case c : {Case{"win dialog", true}, Case{"loss dialog", false}}) {
        SCOPED_TRACE(c.what);
        HeadlessTest::SetUp();
        resetStatics();
        registerTableScenes();
        if (c.win) winAGame();
        else loseAGame();
        ASSERT_TRUE(shown(paths::kDialogBG));
        // The first press does the same as the Continue button: it writes the dialog's own closing
        // line, asks for one interstitial and creates the next game.
        back();
        EXPECT_FALSE(winDialog().isShowing);
        EXPECT_FALSE(lossDialog().isShowing);
        EXPECT_FALSE(gm().scene.mQuitDialog->isShowing) << "the quit dialog does not appear";
        EXPECT_FALSE(shown(paths::kDialogBG));
        EXPECT_EQ(loggedCount(c.win ? "closeWinDialog" : "closeLoseDialog"), 1u);
        EXPECT_TRUE(logged("createNewGame"));
        EXPECT_EQ(AdHelper::myInstance->interstitialRequests(), 1);

        // With no dialog open the key toggles the quit dialog and the dimming behind it.
        back();
        EXPECT_TRUE(gm().scene.mQuitDialog->isShowing);
        EXPECT_TRUE(shown(paths::kDialogBG));
        // isShowing changes with the key press itself, whereas the panel is given 0.4 s to come
        // into view before it is checked.
        advance(0.4);
        EXPECT_TRUE(shown(paths::kQuitPanel));
        back();
        EXPECT_FALSE(gm().scene.mQuitDialog->isShowing);
        EXPECT_FALSE(shown(paths::kDialogBG));
        EXPECT_EQ(eng().sceneName(), "OnlineGame") << "the back key never leaves by itself";
    }
}

TEST_F(TableSessionTest, LeaveButtonAsksAndNoStays) {
    openTable(GameManager::CUT_MODE);
    ASSERT_TRUE(tap(paths::kLeaveButton));
    EXPECT_TRUE(gm().scene.mQuitDialog->isShowing);
    EXPECT_TRUE(shown(paths::kDialogBG));
    advance(0.4);
    ASSERT_TRUE(tap(paths::kQuitNo));
    EXPECT_FALSE(gm().scene.mQuitDialog->isShowing);
    EXPECT_FALSE(shown(paths::kDialogBG));
    // Leaving takes 0.5 s after the confirmation. Waiting a full second therefore shows that "No"
    // did not start it.
    advance(1);
    EXPECT_EQ(eng().sceneName(), "OnlineGame");
}

TEST_F(TableSessionTest, LeavingClearsTheTableStoresTheWalletAndLoadsTheLobby) {
    struct Case {
        const char* what;
        // Polled frame after frame by waitFor(). The lambdas capture only the fixture and reach
        // the table through seat() and gm(), so they hold for the new scene of each round.
        std::function<bool()> moment;
        bool frozen;  // the connection guard had stopped the clock
    };
    const Case cases[] = {
        {"during the deal", [this] { return seat(0).mCards.size() >= 5; }, false},
        {"during a computer turn", [this] { return !gm().mDealing && gm().mTurn && gm().mTurn->mIsAI; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessTest::SetUp();
        resetStatics();
        registerTableScenes();
        // Given a value other than 0 so that its clearing on the way out can be seen.
        Level_Manager::LevelCount = 3;
        // Only the draw is scripted. The ace goes to the second seat, the left one, so a computer
        // player opens the game and the second case finds its moment without a move by the human.
        // The hands come from an ordinary shuffle.
        openTable(GameManager::CUT_MODE, {shoeWithTop({"H5", "S1", "C13", "D9"})});  // the left seat leads
        ASSERT_TRUE(waitFor(c.moment, 20));
        ASSERT_GT(cardsInPlay(), 0u);
        // Differs from the starting 1000, so the stored value below has to come from the static
        // balance at the time of leaving.
        GameManager::mChips = 1234;
        const int ironRequests = IronInter::requests();
        back();
        advance(0.4);
        // The clock stops only after the quit panel has had its 0.4 s. Leaving must set the scale
        // back to 1 itself, since the scale is not part of the scene and would follow the player
        // into the lobby.
        if (c.frozen) Time::setTimeScale(0);
        ASSERT_TRUE(tap(paths::kQuitYes));

        EXPECT_EQ(Time::timeScale(), 1.f);
        EXPECT_TRUE(shown(paths::kLoading));
        EXPECT_FALSE(gm().scene.mQuitDialog->isShowing);
        EXPECT_FALSE(shown(paths::kDialogBG));
        EXPECT_EQ(IronInter::requests(), ironRequests + 1);
        EXPECT_EQ(Level_Manager::lvlcount, 0);
        EXPECT_EQ(Level_Manager::LevelCount, 0);
        EXPECT_EQ(stored("chips"), 1234) << "the balance at the moment of leaving";
        EXPECT_EQ(stored("totalwins"), 0);
        EXPECT_EQ(stored("streak"), 0);
        EXPECT_FALSE(gm().scene.mTrumpSuite->activeSelf());
        EXPECT_FALSE(gm().scene.mOurMindiPanel->activeSelf());
        EXPECT_FALSE(gm().scene.mTheirMindiPanel->activeSelf());
        EXPECT_FALSE(shown(paths::kBet));
        EXPECT_EQ(gm().mHukumSuite, CardSymbols::None);
        EXPECT_EQ(gm().mNumOfHands + gm().mOurScore + gm().mTheirScore, 0);
        EXPECT_TRUE(gm().mThrownCards.empty());
        EXPECT_TRUE(gm().mDiscardPile.empty());

        // Nothing deals or plays any more while the loading panel covers the table.
        const size_t cards = loggedCount("cardObj: ");
        step();
        EXPECT_EQ(cardsInPlay(), 0u);
        // One frame and 0.4 s remain short of the 0.5 s wait, so the table is still loaded. The
        // further 0.15 s brings the total to a little over 0.55 s and past the change of scene.
        advance(0.4);
        for (int s = 0; s < 4; ++s) EXPECT_TRUE(seat(s).mCards.empty());
        EXPECT_EQ(loggedCount("cardObj: "), cards);
        EXPECT_EQ(eng().sceneName(), "OnlineGame");
        advance(0.15);
        EXPECT_EQ(eng().sceneName(), "TitleScene") << "0.5 s after the player confirmed";
        // Going back to the lobby is not the end of the program; that happens only with a limit on
        // the number of games, as tested further below.
        EXPECT_FALSE(eng().quitRequested());
    }
}

TEST_F(TableSessionTest, ExitStoresThePrizeBeforeGoingToTheLobby) {
    storeStats(1000, 0, 0);
    winAGame();
    EXPECT_EQ(stored("chips"), 1000);
    // Stands for the connection guard, which stops the clock while its panel is up. The win dialog
    // is still open, so the prize is in the static balance but not yet in the store.
    Time::setTimeScale(0);
    gm().scene.mRandomChangeManager->btn();  // the connection-lost panel's button
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(stored("chips"), 1500);
    EXPECT_EQ(stored("totalwins"), 1);
    EXPECT_EQ(stored("streak"), 1);
    EXPECT_TRUE(shown(paths::kLoading));
    // This way out changes the scene in the next frame, without the 0.5 s that follow the quit
    // dialog.
    step();
    EXPECT_EQ(eng().sceneName(), "TitleScene");
}

TEST_F(TableSessionTest, LastGameOfTheLaunchOptionLeavesThroughQuitGameAndEndsTheRun) {
    // With a limit of 1 the first finished game is also the last. The table then leaves by itself
    // as the result appears, which is why nothing below taps Continue.
    GameManager::sQuitAfterGames = 1;
    storeStats(1000, 0, 0);
    const int ironRequests = IronInter::requests();
    winAGame();
    EXPECT_TRUE(gm().mLeaving);
    EXPECT_TRUE(shown(paths::kLoading));
    EXPECT_EQ(IronInter::requests(), ironRequests + 1);
    EXPECT_EQ(stored("chips"), 1500) << "the prize of the last game is stored";
    EXPECT_EQ(stored("totalwins"), 1);
    EXPECT_FALSE(eng().quitRequested());
    ASSERT_TRUE(waitFor([&] { return eng().quitRequested(); }, 1));
    EXPECT_EQ(eng().exitCode(), 0);
    // The request to quit is seen before the scene has changed, so one more frame is needed for
    // the lobby to load.
    step();
    EXPECT_EQ(eng().sceneName(), "TitleScene");
}

// ---- Autoplay ----

TEST_F(TableSessionTest, AutoplayClosesTheResultDialogAndPressesOkASecondAfterEachShows) {
    openScripted(kWinDeal);
    for (const std::string& card : kWinPlays) play(card);
    // Switched on after the last scripted card. Earlier, autoplay would choose the human's cards
    // itself and the scripted win could be lost.
    GameManager::sAutoplay = true;
    ASSERT_TRUE(waitFor([&] { return winDialog().isShowing; }, 20));
    const double shownAt = Time::time();
    // Set while the dialog is up, when the prize has already been added, so nothing tops it up
    // before the next game looks at the purse.
    GameManager::mChips = 0;  // the next game finds an empty purse
    ASSERT_TRUE(waitFor([&] { return !winDialog().isShowing; }, 3));
    EXPECT_NEAR(Time::time() - shownAt, 1.0, 2 * kFrame);
    EXPECT_TRUE(logged("closeWinDialog")) << "through its button";

    MessageBox& box = *gm().scene.mMessageBox;
    ASSERT_TRUE(box.isShowing);
    const double refillAt = Time::time();
    ASSERT_TRUE(waitFor([&] { return !box.isShowing; }, 3));
    EXPECT_NEAR(Time::time() - refillAt, 1.0, 2 * kFrame);
    ASSERT_TRUE(waitFor([&] { return !seat(0).mCards.empty(); }, 3));
    // The sum of two waits: 1.0 s until autoplay presses OK and 2.2 s from OK to the first card.
    EXPECT_NEAR(Time::time() - refillAt, 3.2, 2 * kFrame);
}

// ---- Rewarded video ----

TEST_F(TableSessionTest, RewardedVideoAfterAGamePaysOnlyWhenWatchedToTheEnd) {
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "closed early");
        HeadlessTest::SetUp();
        resetStatics();
        registerTableScenes();
        winAGame();
        // The prize of the game just won is already included, so a video watched to the end takes
        // the balance from 1500 to 2000.
        const int chips = GameManager::mChips;
        // A subscription is identified by the object and the handler together, so count() here
        // tells how often this table's handler is registered.
        const engine::Event<>::Key key{&gm(), GameManager::kOnRewardAdClosed};
        EXPECT_EQ(AdHelper::onRewardAdClosed.count(key), 1u) << "subscribed while the table is enabled";
        gm().showRewardAd();
        // Showing the video subscribes the same handler a second time. Closing it has to remove
        // exactly one and run the handler once, or the reward would be paid twice and the
        // subscriptions would pile up from game to game.
        EXPECT_EQ(AdHelper::onRewardAdClosed.count(key), 2u);
        EXPECT_FALSE(winDialog().isShowing);
        EXPECT_FALSE(shown("Table/WinAnimations"));
        EXPECT_EQ(AdHelper::myInstance->rewardAdRequests(), 1);

        // Completion is reported before closing. The handler of the closing event reads the flag
        // that completion has set, so the reward depends on this order.
        if (watched) AdHelper::onRewardAdComplete.raise(AdHelper::myInstance);
        AdHelper::onRewardAdClosed.raise(AdHelper::myInstance);
        EXPECT_EQ(AdHelper::onRewardAdClosed.count(key), 1u) << "one subscription removed";
        const auto& lines = engine::Log::captured();
        // Compares whole lines, so the longer line that ends with the balance and contains the
        // same words is not counted.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("game mgr: onRewardAdClosed")), 1)
            << "handled once";
        if (watched) {
            EXPECT_EQ(GameManager::mChips, chips + 500);
            EXPECT_TRUE(logged("rewardAdWatched is true, game mgr: onRewardAdClosed: " + std::to_string(chips + 500)));
            EXPECT_FALSE(logged("createNewGame")) << "the coins clip plays first";
            ASSERT_TRUE(waitFor([&] { return logged("onStopRewardAnimation"); }, 3));
        } else {
            EXPECT_EQ(GameManager::mChips, chips);
            EXPECT_TRUE(logged("rewardAdWatched is false, game mgr: onRewardAdClosed: " + std::to_string(chips)));
        }
        EXPECT_TRUE(logged("createNewGame"));
        // The flag must be cleared after use, or the next video would pay even if closed early.
        EXPECT_FALSE(gm().rewardAdWatched);
    }
}

// ---- The turn timer ----

TEST_F(TableSessionTest, TurnTimerShowsTheNoticeThenTheEndPanelWhoseButtonLeaves) {
    openScripted(kWinDeal);
    ASSERT_TRUE(waitYourTurn());
    EXPECT_TRUE(shown(paths::kTimer));
    // 11.9 s and then 0.2 s more enclose the limit of 12 s from both sides. Another 12 s bring the
    // second time-out, at about 24 s of the same turn.
    advance(11.9);
    EXPECT_FALSE(shown(paths::kTimeout));
    advance(0.2);
    EXPECT_TRUE(shown(paths::kTimeout));
    EXPECT_FALSE(shown(paths::kGameOver));
    advance(12);
    ASSERT_TRUE(shown(paths::kGameOver));
    // The store is set to 777 while the static balance is still 1000. Reading 1000 afterwards
    // proves that leaving wrote the wallet.
    storeStats(777, 0, 0);
    ASSERT_TRUE(tap(paths::kGameOverLeave));
    EXPECT_FALSE(shown(paths::kGameOver));
    EXPECT_TRUE(shown(paths::kLoading));
    EXPECT_EQ(stored("chips"), 1000);
    advance(0.55);
    EXPECT_EQ(eng().sceneName(), "TitleScene");
}

TEST_F(TableSessionTest, EveryComputerCardStartsTheTurnTimerOver) {
    openScripted(kWinDeal);
    ASSERT_TRUE(waitYourTurn());
    advance(12.1);
    ASSERT_TRUE(shown(paths::kTimeout));
    // The counter stands at 2 after the first time-out, so the next one would open the end panel.
    // It is static and does not go back by itself when a turn ends; the computer's card has to
    // reset it.
    ASSERT_EQ(On_Eneble::i, 2);
    play("C10");
    EXPECT_FALSE(shown(paths::kTimer)) << "the card is played";
    const size_t computerCards = loggedCount("throwAICard: ");
    ASSERT_TRUE(waitFor([&] { return loggedCount("throwAICard: ") > computerCards; }, 5));
    EXPECT_FALSE(shown(paths::kTimeout));
    EXPECT_EQ(On_Eneble::i, 1);

    // The next turn of the human counts from the first time-out again.
    ASSERT_TRUE(waitYourTurn());
    EXPECT_TRUE(shown(paths::kTimer));
    advance(12.1);
    EXPECT_TRUE(shown(paths::kTimeout));
    // Had the counter stayed at 2, this time-out would have brought the end panel instead of the
    // notice.
    EXPECT_FALSE(shown(paths::kGameOver));
}

// ---- Seats, avatar and sound ----

TEST_F(TableSessionTest, CityTablesSeatRandomOpponentsWithTheirPicturesAndNames) {
    struct Case {
        int table;
        unsigned seed;
    };
    for (const Case c : {Case{0, 1}, Case{3, 7}, Case{6, 21}}) {
        SCOPED_TRACE(c.table);
        HeadlessTest::SetUp();
        resetStatics();
        registerTableScenes();
        Level_Manager::lvlcount = c.table;
        // The opponents are drawn when the scene starts, so the seed comes before openTable(). A
        // fixed seed for each case makes the same opponents come up in every run.
        engine::Random::seed(c.seed);
        openTable(GameManager::CUT_MODE);
        const std::string chosen[3] = {Random_Change_Manager::player1, Random_Change_Manager::player2,
                                       Random_Change_Manager::player3};
        const char* seats[3] = {"LeftPlayer", "TopPlayer", "RightPlayer"};
        const char* general[3] = {"ERICA", "SOPHIA", "SHAWN"};
        for (int i = 0; i < 3; ++i) {
            const std::string base = std::string("Table/") + seats[i];
            // At table 0 the player's name is a fixed one in capitals, while the label shows the
            // picture's name. At the city tables the two are the same.
            const std::string name = c.table == 0 ? general[i] : chosen[i];
            EXPECT_EQ(seat(i + 1).mName, name);
            // The label is the picture's name at every table ("Erica" at the General table).
            EXPECT_EQ(textOf(base + "/Name"), chosen[i]);
            const auto& picture = node(base + "/Avatar")->get<engine::Image>()->picture();
            EXPECT_EQ(Random_Change_Manager::pictureName(picture), chosen[i]) << "named after the picture";
            if (c.table == 0) {
                EXPECT_EQ(picture, Random_Change_Manager::generalSeat(i + 1).picture);
            }
        }
        if (c.table != 0) {
            // The three opponents of the General table must not turn up in a city. Names are
            // raised to capitals first because the fixed list is in capitals and the picture names
            // are not.
            for (const std::string& name : chosen)
                EXPECT_EQ(std::count(std::begin(general), std::end(general), engine::toUpperUnicode(name)), 0);
        }
        // The top player, chosen[1], is the human's partner, and the left and right players are
        // the other team. The table's label for our team is in capitals; the opponents' label and
        // those in the dialogs keep the names as they are.
        EXPECT_EQ(textOf("Table/OurTeam"), engine::toUpperUnicode("YOU + " + chosen[1]));
        EXPECT_EQ(textOf("Table/TheirTeam"), chosen[0] + " + " + chosen[2]);
        EXPECT_EQ(textOf("Table/WinDialog/Panel/OurTeam"), "YOU & " + chosen[1]);
        EXPECT_EQ(textOf("Table/WinDialog/Panel/TheirTeam"), chosen[0] + " & " + chosen[2]);
        EXPECT_EQ(textOf("Table/LossDialog/Panel/TheirTeam"), chosen[0] + " & " + chosen[2]);
    }
}

TEST_F(TableSessionTest, EveryTableHasItsOwnFeltAndADealerDrawnFromTheList) {
    const auto& dealers = Text_Manager::dealerNames();
    std::set<std::string> felts;
    for (int table : {0, 1, 2, 3, 4, 5, 6, kNoTable}) {
        SCOPED_TRACE(table);
        HeadlessTest::SetUp();
        resetStatics();
        registerTableScenes();
        Level_Manager::lvlcount = table;
        openTable(GameManager::CUT_MODE);
        const std::string felt = node("Table/Felt")->get<engine::Image>()->picture().path;
        if (table == kNoTable) {
            EXPECT_EQ(felt, table_layout::FELT) << "no table chosen: the felt as laid out";
        } else {
            EXPECT_EQ(felt, table_layout::TABLE_FELTS[size_t(table)]);
            felts.insert(felt);
        }
        // A random name, never the list's last, and not the table's own name.
        const std::string dealer = textOf("Table/DealerName");
        // The search stops one short of the end and returns that same position when nothing
        // matches, so the list's last name counts as not found.
        EXPECT_NE(std::find(dealers.begin(), dealers.end() - 1, dealer), dealers.end() - 1) << dealer;
        EXPECT_TRUE(shown("Table/DealerName"));
    }
    // A set drops duplicates, so seven entries prove that no two of the seven tables share a felt.
    EXPECT_EQ(felts.size(), 7u);
}

TEST_F(TableSessionTest, StoredAvatarShowsOnTheSeatAndAnIndexOutsideTheListIsIgnored) {
    struct Case {
        const char* what;
        bool present;
        int index;
        int shownIndex;
    };
    // Valid indexes run from 0 to kCount - 1, which makes kCount the first one outside. Anything
    // outside shows picture 0, just as when nothing is stored.
    const Case cases[] = {
        {"chosen", true, 3, 3},
        {"past the end", true, avatars::kCount, 0},
        {"negative", true, -1, 0},
        {"none chosen", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessTest::SetUp();
        resetStatics();
        registerTableScenes();
        if (c.present) Store::instance().setInt("profile", c.index);
        openTable(GameManager::CUT_MODE);
        EXPECT_EQ(node("Table/YourBase/Avatar")->get<engine::Image>()->picture(), avatars::picture(c.shownIndex));
        EXPECT_EQ(gm().mProfileIndex, c.shownIndex);
        ASSERT_EQ(gm().scene.mProfilePics.size(), size_t(avatars::kCount)) << "the lobby's list";
    }
}

TEST_F(TableSessionTest, SoundToggleStoresTheSettingAtOnceAndLeavesTheMusicPlaying) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("mindi_sound_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Opened on a real file, so that hasPendingWrites() below can tell a setting already flushed
    // from one still held in memory. The process id in the folder name keeps parallel runs apart.
    ASSERT_TRUE(Store::instance().open((dir / Store::defaultFileName()).string()));
    openTable(GameManager::CUT_MODE);
    EXPECT_TRUE(shown("Table/SoundToggle/sound"));
    EXPECT_FALSE(shown("Table/SoundToggle/mute"));
    ASSERT_TRUE(gm().scene.mBGAudio->isPlaying());

    ASSERT_TRUE(tap(paths::kSoundToggle));
    EXPECT_EQ(stored("sound"), 0);
    EXPECT_FALSE(Store::instance().hasPendingWrites()) << "flushed";
    EXPECT_FALSE(shown("Table/SoundToggle/sound"));
    EXPECT_TRUE(shown("Table/SoundToggle/mute"));
    EXPECT_TRUE(gm().scene.mBGAudio->isPlaying()) << "the table's music goes on";
    // Counted after the sound is switched off. Three cards are then dealt to the human without
    // raising the number, while the music source reports that it is still playing.
    const size_t deals = played("sounds/card_deal.wav");
    ASSERT_TRUE(waitFor([&] { return seat(0).mCards.size() >= 3; }, 10));
    EXPECT_EQ(played("sounds/card_deal.wav"), deals) << "no effects while sound is off";

    ASSERT_TRUE(tap(paths::kSoundToggle));
    EXPECT_EQ(stored("sound"), 1);
    EXPECT_FALSE(Store::instance().hasPendingWrites());
    EXPECT_TRUE(shown("Table/SoundToggle/sound"));
    // The store is closed before its folder is deleted, so that the file is no longer in use.
    Store::instance().close();
    fs::remove_all(dir);
}

// ---- The connection guard at city tables ----

class TableProbeTest : public TableSessionTest {
protected:
    // Opens a city table with the human on autoplay, so computer cards (and their probes) come.
    void openCityTable() {
        deliverHttpInFrames();
        Level_Manager::lvlcount = 2;
        GameManager::sAutoplay = true;
        openTable(GameManager::CUT_MODE);
    }
    // Plays until `requests` probes have reached the server. In frames with real time between
    // them: the request goes out on a worker and the server counts it on its own thread, which a
    // loaded machine schedules late, so game time alone can run out before either has run.
    bool playUntilProbes(LoopbackServer& server, size_t requests) {
        return stepUntilReal([&] { return server.requestCount() >= requests; }, 30);
    }
};

TEST_F(TableProbeTest, OneProbeAtATimeAndAFailingOneFreezesTheTable) {
    // The server runs the handler on its own thread, so the counter shared with it has to be
    // atomic.
    std::atomic<int> calls{0};
    LoopbackServer server([&calls](const LoopbackServer::Request&) {
        // The first probe answers late but well; the second fails at once.
        if (calls++ == 0) return LoopbackServer::Reply{200, "ok", "text/plain", {}, 3.0};
        return LoopbackServer::Reply{200, ""};
    });
    setProbeUrl(server.url("/"));
    openCityTable();
    ASSERT_TRUE(playUntilProbes(server, 1));
    // Cards go on while the first is on its way; none of them sends another.
    const size_t cardsBefore = loggedCount("cardObj: ");
    // At least two more cards have to appear while the first answer is still held back. The limit
    // of 2.5 s lies below its delay of 3.0, so the check of the request count comes before a
    // second probe is due.
    ASSERT_TRUE(stepUntilReal([&] { return loggedCount("cardObj: ") > cardsBefore + 1; }, 2.5));
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(Time::timeScale(), 1.f);

    // Once it has answered, the next card sends the next one.
    ASSERT_TRUE(stepUntilReal([&] { return server.requestCount() >= 2; }, 15));
    ASSERT_TRUE(stepUntilReal([] { return Time::timeScale() == 0.f; }));
    EXPECT_TRUE(shown(paths::kNetworkPanel));
    // Frozen: no clock, no cards; only the retries, one a second.
    const double frozenAt = Time::time();
    // The unscaled clock runs on while the game clock stands still, and the retries are timed by
    // it. Both are noted so that one can be shown to stop and the other used to bound the retries.
    const double frozenAtUnscaled = Time::unscaledTime();
    const size_t cards = loggedCount("cardObj: ");
    // The condition is never true, so this simply runs frames for 0.3 s of real time.
    stepUntilReal([] { return false; }, 0.3);
    EXPECT_LT(Time::time() - frozenAt, 0.1);
    EXPECT_EQ(loggedCount("cardObj: "), cards);
    const double frozenFor = Time::unscaledTime() - frozenAtUnscaled;
    // The two probes sent before, one for each full retry interval that has passed, and one for an
    // interval just ending. With an interval of 1 s and 2.5 s frozen that allows 2 + 2 + 1 = 5.
    EXPECT_LE(server.requestCount(), 2u + size_t(frozenFor / Random_Change_Manager::kRetrySeconds) + 1);
}

TEST_F(TableProbeTest, AFrozenTableKeepsAskingOneProbeAtATimeAndTheFirstSuccessResumesIt) {
    // Written by the test and read on the server's thread, hence atomic. Turning it to true later
    // is what brings the connection back.
    std::atomic<bool> online{false};
    LoopbackServer server([&online](const LoopbackServer::Request&) {
        return online ? LoopbackServer::Reply{200, "ok"} : LoopbackServer::Reply{200, ""};
    });
    setProbeUrl(server.url("/"));
    openCityTable();
    ASSERT_TRUE(playUntilProbes(server, 1));
    ASSERT_TRUE(stepUntilReal([] { return Time::timeScale() == 0.f; }));
    ASSERT_TRUE(shown(paths::kNetworkPanel));

    // Ten seconds behind the panel with no computer card to start a probe: the panel asks itself.
    // Probes of earlier computer cards may still be on their way: the first retry waits for them.
    ASSERT_TRUE(stepUntilReal([] { return engine::Http::instance().inFlight() == 0; }));
    const size_t before = server.requestCount();
    const size_t cards = loggedCount("cardObj: ");
    const double until = Time::unscaledTime() + 10;
    size_t mostInFlight = 0;
    while (Time::unscaledTime() < until) {
        step();
        // Sampled after every frame and kept as a maximum, so two overlapping probes show up even
        // if they overlap only briefly.
        mostInFlight = std::max(mostInFlight, engine::Http::instance().inFlight());
        // A short real pause lets the request worker and the server thread run. Without it the ten
        // game seconds could be over before either had a chance to answer.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_LE(mostInFlight, 1u);
    EXPECT_GE(server.requestCount() - before, 3u) << "probing goes on while the panel shows";
    // Ten seconds at one start a second make ten, plus one for a start that falls on the edge of
    // the interval.
    EXPECT_LE(server.requestCount() - before, 11u) << "never more than one start a second";
    EXPECT_EQ(Time::timeScale(), 0.f);
    EXPECT_TRUE(shown(paths::kNetworkPanel));
    EXPECT_EQ(loggedCount("cardObj: "), cards);

    // The connection comes back: the first answer hides the panel and the table plays on.
    online = true;
    ASSERT_TRUE(stepUntilReal([] { return Time::timeScale() == 1.f; }));
    EXPECT_FALSE(shown(paths::kNetworkPanel));
    ASSERT_TRUE(waitFor([&] { return loggedCount("cardObj: ") > cards; }, 10)) << "the table goes on";
}

TEST_F(TableProbeTest, LeavingTheFrozenTableStoresAndReturnsToTheLobbyUnfrozen) {
    LoopbackServer server([](const LoopbackServer::Request&) { return LoopbackServer::Reply{200, ""}; });
    setProbeUrl(server.url("/"));
    openCityTable();
    ASSERT_TRUE(playUntilProbes(server, 1));
    ASSERT_TRUE(stepUntilReal([] { return Time::timeScale() == 0.f; }));
    ASSERT_TRUE(shown(paths::kNetworkPanel));
    GameManager::mChips = 4321;
    ASSERT_TRUE(tap(paths::kNetworkLeave));
    // Checked straight after the tap, before any frame, and again in the lobby below: the scale is
    // restored by leaving itself, and loading the next scene does not freeze it again.
    EXPECT_EQ(Time::timeScale(), 1.f);
    EXPECT_EQ(stored("chips"), 4321);
    step();
    EXPECT_EQ(eng().sceneName(), "TitleScene");
    EXPECT_EQ(Time::timeScale(), 1.f);
}

// ---- The whole run, as the command line starts it ----

TEST(TableSessionRun, QuitAfterGamesEndsWithStatusZeroAndTheStoreAgreesWithTheLog) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("mindi_session_run_" + std::to_string(::getpid()));
    // Process ids are reused, and a folder left by an earlier run could hold a store whose balance
    // would spoil the sums below.
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("MINDI_ASSETS", (std::string(MINDI_ASSETS_DIR)).c_str(), 1);
    const std::string log = (dir / "run.log").string();
    // Runs the program's own entry point instead of the fixture. The seed makes the four games
    // repeatable, and autoplay makes the human's moves and closes the dialogs.
    const int rc = runApp({"--headless", "--quiet", "--scene", "OnlineGame", "--mode", "hide", "--autoplay", "--seed",
                           "3", "--quit-after-games", "4", "--data-dir", (dir / "data").string(), "--log", log});
    engine::Engine::instance().reset();
    engine::Log::setFile("");
    engine::Log::setQuiet(false);
    // These options were set by the command line and are static. This test has no fixture to clear
    // them, so it does so itself for the tests that follow.
    GameManager::sAutoplay = false;
    GameManager::sQuitAfterGames = 0;
    EXPECT_EQ(rc, 0);

    // What the log says the games were worth, from an empty purse at the General table.
    std::ifstream in(log);
    std::string line;
    int games = 0, chips = 0, wins = 0, streak = 0;
    // Replays the wallet from the log: a win adds 500, a loss ends the streak, and a new game that
    // finds no chips sets 10000. Loss, win, loss, win would give 0, 10000 at the refill, 10500,
    // 10500 and 11000, with 2 wins and a streak of 1.
    while (std::getline(in, line)) {
        // rfind() with position 0 looks only at the start of the line, so this asks whether the
        // line begins with the words.
        if (line.rfind("Our team won", 0) == 0) {
            ++games, ++wins, ++streak;
            chips += 500;
        } else if (line.rfind("You Lost", 0) == 0) {
            ++games;
            streak = 0;
        } else if (line == "createNewGame" && chips <= 0) {
            chips = 10000;
        }
    }
    // Confirms that the four results were really found in the log; otherwise the sums compared
    // below would rest on too few games.
    EXPECT_EQ(games, 4);

    Store& store = Store::instance();
    ASSERT_TRUE(store.open((dir / "data" / Store::defaultFileName()).string()));
    // The default of -1 makes a missing key fail, since none of the three sums can be negative.
    EXPECT_EQ(store.getInt("chips", -1), chips);
    EXPECT_EQ(store.getInt("totalwins", -1), wins);
    EXPECT_EQ(store.getInt("streak", -1), streak);
    store.close();
    // The store is a single shared instance, so it is emptied for whatever test runs next.
    store.deleteAll();
    fs::remove_all(dir);
}

} // namespace
