// The reward games in their scenes: the wheel in the lobby, the free chips and diamonds
// panels, the scratch card, and the table's +500 video; adverts from the recording fake.
#include <gtest/gtest.h>
#include "platform/text_util.h"

#include <filesystem>
#include <string>

#include <unistd.h>

#include "ads/ad_event_queue.h"
#include "ads/ad_reward_manager.h"
#include "ads/iron_inter.h"
#include "app/app.h"
#include "platform/date_time.h"
#include "platform/trusted_clock.h"
#include "rewards/scratch_manager.h"
#include "rewards/spinner.h"
#include "rewards/spinner_rules.h"
#include "state/diamond_manager.h"
#include "table/online_game_scene.h"
#include "support/fake_ad_network.h"
#include "support/lobby_fixture.h"

using engine::Node;
using testsupport::FakeAdNetwork;
namespace dt = engine::datetime;

namespace {

// 1 798 200 000 s is 20 812.5 days after 1970, so the tests start at noon UTC, which is 15:00 in
// the fixture's UTC+3. Twelve hours later is already the next local day, so a stored date has to
// carry its day as well as its time.
constexpr int64_t kStartUnixMicros = 1'798'200'000'000'000;  // 2026-12-25, some hour

// Each test gets the real lobby and scratch scenes, a store, a clock that moves only as the test
// moves it, and the recording fake in place of an advert network. The clock, the network, the
// advert events and grants and the diamond count are process-wide, so SetUp sets them and TearDown
// puts most of them back. A test drives the scenes through tap(), back(), step() and advance(),
// and then compares the screen with the stored balances.
class RewardsTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        AdEvents::reset();
        AdRewardManager::clearGrants();
        registerScenes();  // the lobby with its wheel, and the scratch scene
        // A bare node stands in for the table here. The one test that needs the real table calls
        // registerTableScenes() before it loads "OnlineGame".
        eng().registerScene("OnlineGame", [](Node& root) { root.addChild("TableStandIn"); });
        // With followVirtual the trusted clock runs on with advance(): after 8 virtual seconds the
        // wheel's countdown has lost 8 seconds.
        engine::TrustedClock::beginAt(kStartUnixMicros, /*followVirtual=*/true);
        engine::TrustedClock::setOffsetSeconds(0);
        // A fixed offset keeps the stored "Gift" text independent of the machine's time zone.
        // storedGift() decodes with the same 3 hours, so the two must change together.
        engine::TrustedClock::setUtcOffsetOverride(3 * 3600);
        fake = &FakeAdNetwork::install();
        fake->videoAvailable = true;
        AdRewardManager::create();
        // This is a static, so the value left by an earlier test in the process would otherwise
        // carry over.
        Diamond_Manager::Daimond = 0;
    }
    void TearDown() override {
        // Only a test that asked for fileStorePath() has a folder here. The store is closed before
        // its file is removed, and this runs first so that a test that stopped at a failed ASSERT
        // is cleaned up too.
        if (!fileStoreDir_.empty()) {
            engine::Store::instance().close();
            engine::Store::instance().deleteAll();
            std::filesystem::remove_all(fileStoreDir_);
        }
        AdNetwork::set(nullptr);
        engine::TrustedClock::setOffsetSeconds(0);
        engine::TrustedClock::setUtcOffsetOverride(std::nullopt);
        LobbyTest::TearDown();
        AdEvents::reset();
        AdRewardManager::clearGrants();
    }
    // The fake's video watched to its end.
    static void watchVideo() {
        // The reward is reported before the close. Tests of other orders call the steps
        // themselves: an early close leaves out rewarded(), and a late reward sends it after
        // closed().
        FakeAdNetwork::opened();
        FakeAdNetwork::started();
        FakeAdNetwork::ended();
        FakeAdNetwork::rewarded();
        FakeAdNetwork::closed();
    }
    // The default of -1 keeps a key that was never written apart from a balance of zero.
    int storedChips() { return engine::Store::instance().getInt("chips", -1); }
    int storedDiamonds() { return engine::Store::instance().getInt("Daimond", -1); }
    int64_t now() { return engine::TrustedClock::nowUtcTicks(); }
    // Empty when "Gift" is missing; otherwise the moment, in ticks, from which the next free spin
    // is due. A value at or before now() means a spin is due already.
    std::optional<int64_t> storedGift() {
        if (!engine::Store::instance().hasKey("Gift")) return std::nullopt;
        return dt::decode(engine::Store::instance().getString("Gift"), 3 * 3600);
    }
    // Goes through the lobby's own button, and reads Spinner::Instance only after the tap and one
    // frame have brought the wheel up.
    Spinner& openWheel() {
        openLobby();
        EXPECT_TRUE(shown("Buttons/BottomBar/SpinButton"));
        tap("Buttons/BottomBar/SpinButton");
        step();
        return *Spinner::Instance;
    }

    // A store file of the test's own, removed (with the store closed) when the test ends.
    std::string fileStorePath(const std::string& name) {
        // The process id in the name keeps two test runs at the same time out of each other's
        // files. Setting fileStoreDir_ is what makes TearDown clean up, so call this once per
        // test: a second call would make it forget the first folder.
        fileStoreDir_ = std::filesystem::temp_directory_path() / ("mindi-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(fileStoreDir_);
        return (fileStoreDir_ / "store.sqlite3").string();
    }

    // Set by SetUp from install(). Tests read its recorded calls and switch videoAvailable off
    // through it.
    FakeAdNetwork* fake = nullptr;

private:
    // Empty while the test works without a store file.
    std::filesystem::path fileStoreDir_;
};

// ---- wheel -------------------------------------------------------------------------------

TEST_F(RewardsTest, AFreshInstallOffersAFreeSpinAtOnceAndWritesGift) {
    Spinner& wheel = openWheel();
    ASSERT_TRUE(storedGift().has_value()) << "written with the current time";
    // A first start writes the current time and not a time 12 hours ahead, and that is why the
    // free button shows and neither the video button nor the countdown does.
    EXPECT_LE(*storedGift(), now());
    EXPECT_TRUE(shown("Lobby/SpinWheel/Spinbtn"));
    EXPECT_FALSE(shown("Lobby/SpinWheel/videospinbtn"));
    EXPECT_FALSE(shown("Lobby/SpinWheel/Rtime"));
    EXPECT_FALSE(wheel.spinning());
}

TEST_F(RewardsTest, AnUnusableGiftIsLoggedAndReplaced) {
    // One text is no date at all, the other a time without a day; both must be treated alike.
    const struct {
        const char* stored;
        const char* logged;
    } cases[] = {
        {"tomorrow", "\"Gift\" holds the text \"tomorrow\", not a date; read as now and replaced"},
        {"12:00", "\"Gift\" holds the text \"12:00\", not a date"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        engine::Store::instance().setString("Gift", c.stored);
        openWheel();
        // The two expected messages differ, so a count of one is right in the second pass even
        // with the first pass's lines still in the log.
        EXPECT_EQ(loggedCount(c.logged), 1u);
        ASSERT_TRUE(storedGift().has_value());
        EXPECT_LE(*storedGift(), now());
    }
}

TEST_F(RewardsTest, AFreeSpinPaysAtThePressAndTheWheelStopsOnItsSegment) {
    Spinner& wheel = openWheel();
    // The balances before the press are kept, because the wheel's counters and the lobby's must go
    // on showing them until the award.
    const int chips = storedChips(), diamonds = storedDiamonds();
    ASSERT_TRUE(tap("Lobby/SpinWheel/Spinbtn"));
    // The prize is fixed at the press. Everything after this follows the drawn index: the credit,
    // the segment the wheel stops on and the text of the reward panel.
    const int index = wheel.lastDraw().index;
    const auto& prize = spinner::kPrizes[size_t(index)];
    EXPECT_TRUE(logged("Spinner: prize " + std::to_string(index)));
    // Credited and flushed at the press; the wheel's own counters wait for the award.
    const bool isChips = prize.currency == spinner::Currency::Chips;
    // A prize is in one currency, so the other balance must stay as it was.
    EXPECT_EQ(storedChips(), chips + (isChips ? prize.amount : 0));
    EXPECT_EQ(storedDiamonds(), diamonds + (isChips ? 0 : prize.amount));
    ASSERT_TRUE(storedGift().has_value());
    // The press moves "Gift" one free-spin period ahead. The difference is taken in integers and
    // only then turned into a double, so the large tick values lose no precision.
    EXPECT_NEAR(double(*storedGift() - now()), double(spinner::kFreeSpinTicks), 1e7);
    step();
    // The store already holds the prize here while the screen does not, so the player does not
    // learn the result before the wheel stops.
    EXPECT_EQ(textOf("Lobby/SpinWheel/Chips/Text"), engine::groupDigits(chips));
    EXPECT_EQ(textOf("Lobby/SpinWheel/Diamonds/Text"), std::to_string(diamonds));
    // The lobby's counters behind the wheel wait for the award as well.
    advance(1);
    EXPECT_EQ(textOf("TopBar/Chips/Text"), engine::groupDigits(chips));
    EXPECT_EQ(textOf("TopBar/Diamonds/Text"), engine::groupDigits(diamonds));
    // Both ways out are closed during a spin: the wheel's own back button and the back key, which
    // must not fall through to quitting the game either.
    EXPECT_FALSE(wheel.btnback->interactable);
    back();
    EXPECT_TRUE(shown("Lobby/SpinWheel")) << "no closing during a spin";
    EXPECT_FALSE(eng().quitRequested());

    // One second was spent above, so this ends 0.05 s after the wheel has stopped and before the
    // award, which comes kAwardAfterStop later.
    advance(spinner::kSpinSeconds + 0.05 - 1);
    const float angle = node("Lobby/SpinWheel/Wheel")->localEulerAngles().z;
    // landing() works back from the angle on screen to a segment and the distance from its middle.
    // This checks the picture the player sees against the drawn prize, with 0.01 degrees allowed
    // for float rounding.
    const auto landed = spinner::landing(angle);
    EXPECT_EQ(landed.index, index);
    EXPECT_LE(std::fabs(landed.offCentre), spinner::kJitterDegrees + 0.01f);

    // The clock is still 0.05 s past the stop, so the panel has been up for about 0.05 s after
    // this.
    advance(spinner::kAwardAfterStop);
    ASSERT_TRUE(shown("Lobby/SpinWheel/RewardPenal"));
    EXPECT_EQ(textOf("Lobby/SpinWheel/RewardPenal/Panel/R_chips"), std::string(prize.message));
    EXPECT_EQ(node("Lobby/SpinWheel/RewardPenal/Panel/cd")->get<engine::Image>()->picture().path,
              isChips ? "ui/icon_coin.svg" : "ui/icon_diamond.svg");
    EXPECT_EQ(textOf("Lobby/SpinWheel/Chips/Text"), engine::groupDigits(storedChips()));
    EXPECT_EQ(textOf("Lobby/SpinWheel/Diamonds/Text"), std::to_string(storedDiamonds()));
    // That makes about 3.35 s since the panel showed, just inside the 3.4 s block; the 0.2 s below
    // brings it to about 3.55 s, just outside.
    advance(3.3);
    EXPECT_EQ(textOf("TopBar/Chips/Text"), engine::groupDigits(storedChips())) << "the lobby's too, after the award";
    EXPECT_EQ(textOf("TopBar/Diamonds/Text"), engine::groupDigits(storedDiamonds()));
    EXPECT_TRUE(wheel.spinning()) << "buttons blocked until 3.4 s after the panel shows";
    advance(0.2);
    EXPECT_FALSE(wheel.spinning());
    EXPECT_FALSE(shown("Lobby/SpinWheel/RewardPenal"));
    // Once idle, the wheel is back at its rest angle and not at the segment it stopped on.
    EXPECT_NEAR(node("Lobby/SpinWheel/Wheel")->localEulerAngles().z, spinner::kRestAngle, 1e-3);
    EXPECT_FALSE(shown("Lobby/SpinWheel/Spinbtn"));
    ASSERT_TRUE(shown("Lobby/SpinWheel/videospinbtn"));
    // The countdown runs from the press, not from the stop: 12 hours less the roughly 8 s of spin,
    // award and panel. Two values are accepted because the reading may fall on either side of a
    // whole second.
    const std::string countdown = textOf("Lobby/SpinWheel/Rtime");
    EXPECT_TRUE(countdown == "11:59:52" || countdown == "11:59:51") << countdown;

    back();
    EXPECT_FALSE(shown("Lobby/SpinWheel")) << "the back key closes the idle wheel";
    EXPECT_FALSE(eng().quitRequested()) << "and does not leave the game";
}

TEST_F(RewardsTest, TheFreeSpinComesBackAfterTwelveHoursAndAVideoSpinLeavesTheClock) {
    Spinner& wheel = openWheel();
    tap("Lobby/SpinWheel/Spinbtn");
    // Eight seconds carry the free spin through its stop, award and panel, so the video button can
    // be pressed next.
    advance(8);
    // Kept to show that a video spin does not push the next free spin further away.
    const auto gift = storedGift();
    ASSERT_FALSE(shown("Lobby/SpinWheel/Spinbtn"));

    // A video spin: paid, the clock untouched.
    const int chips = storedChips(), diamonds = storedDiamonds();
    ASSERT_TRUE(tap("Lobby/SpinWheel/videospinbtn"));
    EXPECT_EQ(fake->calls.back(), "showRewardedVideo DefaultRewardedVideo");
    watchVideo();
    EXPECT_TRUE(wheel.spinning());
    const auto& prize = spinner::kPrizes[size_t(wheel.lastDraw().index)];
    // The prize may be chips or diamonds, so the two balances are added: the sum grows by the
    // amount in either case.
    EXPECT_EQ(storedChips() + storedDiamonds(), chips + diamonds + prize.amount);
    EXPECT_EQ(storedGift(), gift);

    // A second video paid during that spin: its prize is drawn and paid at the grant, and the
    // wheel turns to it once it is idle.
    const int beforeSecond = storedChips() + storedDiamonds();
    // Asked of the manager directly, since the wheel's buttons are blocked while it turns.
    AdRewardManager::Instance->SpinnerAd();
    watchVideo();
    // Three draws: the free spin and the two video spins. The third is logged while the wheel is
    // still turning for the second.
    EXPECT_EQ(loggedCount("Spinner: prize "), 3u);
    EXPECT_GT(storedChips() + storedDiamonds(), beforeSecond);
    // A spin with its award takes about 8 s. After 8.5 s the first video spin is over and the next
    // has begun, and 9 s more end that one too.
    advance(8.5);
    EXPECT_TRUE(wheel.spinning()) << "turning to the second prize";
    advance(9);
    EXPECT_FALSE(wheel.spinning());

    // About 25.5 s of virtual time have passed since the press (8 + 8.5 + 9). This offset
    // therefore stands some 34 s short of the 12 hours, and the next one is well past them.
    engine::TrustedClock::setOffsetSeconds(12 * 3600 - 60);
    step();
    EXPECT_FALSE(shown("Lobby/SpinWheel/Spinbtn"));
    engine::TrustedClock::setOffsetSeconds(12 * 3600 + 60);
    step();
    EXPECT_TRUE(shown("Lobby/SpinWheel/Spinbtn")) << "due again";
    // Thirty more frames show that the button does not flicker once the time has been reached.
    step(30);
    EXPECT_TRUE(shown("Lobby/SpinWheel/Spinbtn")) << "and stays due whatever the seconds";
}

// A clock turned back for one run: the free spin is at most 12 h away in that run, but the stored
// "Gift" stays, so with the clock right again the next free spin is where it was.
TEST_F(RewardsTest, AGiftFurtherAheadThanTwelveHoursIsBroughtBackForThisRunOnly) {
    // Written in the game's own format for local dates, so this is a readable date that is merely
    // too far ahead, unlike the unusable texts above.
    const std::string stored = dt::encodeLocal(now() + 100 * 3600 * dt::kTicksPerSecond);
    engine::Store::instance().setString("Gift", stored);
    openWheel();
    step();
    // Comparing as text orders these times correctly because each field has two digits: "11:59:59"
    // sorts before "12:00:00".
    EXPECT_LE(textOf("Lobby/SpinWheel/Rtime"), "12:00:00");
    EXPECT_FALSE(shown("Lobby/SpinWheel/Spinbtn"));
    EXPECT_EQ(engine::Store::instance().getString("Gift"), stored) << "the clamp is not written back";
}

TEST_F(RewardsTest, AStoreReopenedMidSpinHoldsThePrizeAndTheClock) {
    const auto dir = std::filesystem::temp_directory_path() / ("mindi-wheel-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "store.sqlite3").string();
    auto& store = engine::Store::instance();
    // Opened before the lobby loads, so that what the lobby and the wheel write goes to this file.
    ASSERT_TRUE(store.open(file));
    Spinner& wheel = openWheel();
    const int total = storedChips() + storedDiamonds();
    tap("Lobby/SpinWheel/Spinbtn");
    const auto& prize = spinner::kPrizes[size_t(wheel.lastDraw().index)];
    advance(1);  // mid-spin: the game is closed without any further save
    const std::string gift = store.getString("Gift");
    // A second store reads the file as a restarted game would. It sees only what has reached the
    // disk, whereas the first store would also answer from what it still holds.
    engine::Store second;
    ASSERT_TRUE(second.open(file));
    // The whole prize is in the file one second into the spin, in whichever currency it was drawn.
    EXPECT_EQ(second.getInt("chips", 0) + second.getInt("Daimond", 0), total + prize.amount);
    EXPECT_EQ(second.getString("Gift"), gift);
    second.close();
    store.close();
    store.deleteAll();
    std::filesystem::remove_all(dir);
}

// A video spin's prize is drawn, paid and on disk at the grant, while the advert is still up; the
// wheel turns to it once the advert has gone.
TEST_F(RewardsTest, AVideoSpinIsPaidAtTheGrantAndTurnsAfterTheClose) {
    const std::string file = fileStorePath("vspin");
    auto& store = engine::Store::instance();
    ASSERT_TRUE(store.open(file));
    Spinner& wheel = openWheel();
    tap("Lobby/SpinWheel/Spinbtn");
    // Well beyond the 8 s or so that a spin takes, so the free spin cannot be what turns the wheel
    // further down.
    advance(18);
    ASSERT_FALSE(wheel.spinning());
    const int total = storedChips() + storedDiamonds();
    ASSERT_TRUE(tap("Lobby/SpinWheel/videospinbtn"));
    Node& advert = eng().persistentRoot().addChild("AdvertStandIn");
    // A held scene does not run, so the wheel's own frames cannot be what pays. The payment has to
    // happen inside the reward report itself.
    eng().holdScene(&advert);  // the advert covers the game, as the simulated one does
    FakeAdNetwork::opened();
    FakeAdNetwork::started();
    FakeAdNetwork::ended();
    FakeAdNetwork::rewarded();
    EXPECT_TRUE(logged("Spinner: prize ")) << "drawn at the grant";
    // Nothing may wait for a later save, because the game could be ended while the advert is still
    // in front.
    EXPECT_FALSE(store.hasPendingWrites()) << "and flushed";
    {
        engine::Store second;
        ASSERT_TRUE(second.open(file));
        const int onDisk = second.getInt("chips", 0) + second.getInt("Daimond", 0);
        EXPECT_GT(onDisk, total);
        // The file and the running game agree on the sum, so no part of the prize exists in memory
        // alone.
        EXPECT_EQ(onDisk, storedChips() + storedDiamonds());
        second.close();
    }
    // Frames pass for the engine, but the held scene stays still and the paid prize waits.
    step(5);
    EXPECT_FALSE(wheel.spinning()) << "nothing turns under the advert";
    // The close report comes first and the scene is released after it; within two frames the
    // waiting prize sets the wheel turning.
    FakeAdNetwork::closed();
    eng().holdScene(nullptr);
    step(2);
    EXPECT_TRUE(wheel.spinning()) << "the wheel turns once the advert has gone";
}

// ---- free chips and diamonds ------------------------------------------------------------

// Every reward and every price is on disk as soon as it is credited or charged: a game killed a
// moment later keeps it.
TEST_F(RewardsTest, EveryRewardAndChargeIsOnDiskAtOnce) {
    const std::string file = fileStorePath("flush");
    auto& store = engine::Store::instance();
    // Each case acts, and then one key is compared between the running store and the file. "after"
    // is the full balance expected, not the gain.
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* key;
        int after;
    };
    // An ASSERT that fails in these lambdas leaves the lambda and not the test, so the comparisons
    // in the loop below still run.
    auto collectPanel = [&](const char* button, const char* panel) {
        tap(button);
        watchVideo();
        ASSERT_TRUE(shown(panel));
        ASSERT_TRUE(tap(std::string(panel) + "/Panel/CollectButton"));
    };
    // Buys a card with exactly the 2 diamonds it costs, then puts the wanted face on it. The prize
    // follows the front picture, so this makes the random card predictable.
    auto scratchTo = [&](int face) {
        engine::Store::instance().setInt("Daimond", 2);
        load("Sratch");
        step();
        Scratch_Manager& m = *Scratch_Manager::Instance;
        ASSERT_TRUE(tap("playbtn"));
        ASSERT_TRUE(tap("Cards/btn1"));
        m.sp.front()->setPicture(m.Rewardimg[size_t(face)]);
        tap("RewardPenal/scratch");
        // The reveal comes 4 s after the first touch, so 4.2 s is just enough.
        advance(4.2);
        ASSERT_TRUE(shown("RewardPenal/btncollect"));
    };
    // The free chips case opens the lobby with 700 chips, so it ends at 700 + 1000 = 1700 and not
    // at the loop's 1000 plus 1000. A card's price takes 2 diamonds down to 0.
    const Case cases[] = {
        {"free chips", [&] { openLobby(700); collectPanel("TopBar/Chips/FreeChips", "Lobby/FreeChipsPanel"); }, "chips", 1700},
        {"free diamonds", [&] { openLobby(); collectPanel("TopBar/Diamonds/FreeDiamonds", "Lobby/FreeDiamondsPanel"); },
         "Daimond", 15},
        {"a scratch card's price", [&] {
             engine::Store::instance().setInt("Daimond", 2);
             load("Sratch");
             step();
             ASSERT_TRUE(tap("playbtn"));
         }, "Daimond", 0},
        {"a scratch card's COLLECT", [&] {
             scratchTo(0);
             // Flushing here puts the set-up and the card's price on disk first, so the check
             // below is about COLLECT's own write.
             store.flush();
             ASSERT_TRUE(tap("RewardPenal/btncollect/cltbtn"));
         }, "chips", 1000 + scratch::kFaces[0].collect},
        {"a scratch card's DOUBLE", [&] {
             scratchTo(0);
             store.flush();
             ASSERT_TRUE(tap("RewardPenal/btncollect/DoubleButton"));
             watchVideo();
         }, "chips", 1000 + scratch::kFaces[0].doubled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a file, so a value left by the case before cannot pass for its
        // result.
        std::filesystem::remove(file);
        ASSERT_TRUE(store.open(file));
        store.setInt("chips", 1000);
        store.flush();
        c.act();
        engine::Store second;
        ASSERT_TRUE(second.open(file));
        EXPECT_EQ(second.getInt(c.key, 0), store.getInt(c.key, 0)) << "what the game holds is what the file holds";
        // The comparison above would also hold if nothing had been paid at all; this one pins the
        // amount.
        EXPECT_EQ(store.getInt(c.key, 0), c.after);
        second.close();
        store.close();
        store.deleteAll();
    }
    EXPECT_TRUE(logged("Diamonds collected: "));
}

// A reward earned but not collected: the back key on its panel collects it, and a game that ends
// before COLLECT shows the panel again at the next start, paying once.
TEST_F(RewardsTest, AnEarnedRewardIsCollectedByBackOrKeptForTheNextStart) {
    struct Case {
        const char* what;
        const char* button;
        const char* panel;
        const char* key;
        int amount;
    };
    const Case cases[] = {
        {"free chips", "TopBar/Chips/FreeChips", "Lobby/FreeChipsPanel", "chips", 1000},
        {"free diamonds", "TopBar/Diamonds/FreeDiamonds", "Lobby/FreeDiamondsPanel", "Daimond", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openLobby(700);
        // Read after openLobby(), which sets the chips to 700.
        const int start = engine::Store::instance().getInt(c.key, 0);
        tap(c.button);
        watchVideo();
        ASSERT_TRUE(shown(c.panel));
        // Here the back key does the work of COLLECT: the panel closes with the reward paid, and
        // the lobby stays.
        back();
        EXPECT_FALSE(shown(c.panel));
        EXPECT_EQ(engine::Store::instance().getInt(c.key, 0), start + c.amount) << "back collected it";
        EXPECT_TRUE(shown("Lobby")) << "and did not leave the lobby";

        tap(c.button);
        watchVideo();
        ASSERT_TRUE(shown(c.panel));
        load("TitleScene");  // the game ended and started again before COLLECT
        step();
        ASSERT_TRUE(shown(c.panel)) << "the panel is back";
        ASSERT_TRUE(tap(std::string(c.panel) + "/Panel/CollectButton"));
        // Twice the amount: once by the back key and once by the panel that came back after the
        // restart.
        EXPECT_EQ(engine::Store::instance().getInt(c.key, 0), start + 2 * c.amount);
        // Another start shows that collecting also cleared the record of the earned reward, or the
        // panel would return and could pay again.
        load("TitleScene");
        step();
        EXPECT_FALSE(shown(c.panel)) << "collected once";
        EXPECT_EQ(engine::Store::instance().getInt(c.key, 0), start + 2 * c.amount);
    }
}

TEST_F(RewardsTest, AFreeChipsVideoAndItsCollectAddExactlyOneThousand) {
    openLobby(700);
    ASSERT_TRUE(tap("TopBar/Chips/FreeChips"));
    EXPECT_FALSE(shown("Lobby/FreeChipsPanel"));
    watchVideo();
    EXPECT_TRUE(logged("Ad shown: rewarded FreeCoin"));
    ASSERT_TRUE(shown("Lobby/FreeChipsPanel"));
    EXPECT_EQ(textOf("Lobby/FreeChipsPanel/Panel/Amount"), "1000 CHIPS");
    // The panel is open and its reward not yet collected, so this would show up as a second 1000
    // if repeated reports were counted.
    FakeAdNetwork::rewarded();  // a repeated report pays nothing more
    ASSERT_TRUE(tap("Lobby/FreeChipsPanel/Panel/CollectButton"));
    EXPECT_EQ(storedChips(), 1700);
    EXPECT_FALSE(shown("Lobby/FreeChipsPanel"));
    // Called directly because the closed panel no longer offers a button to tap.
    lobby().ChipPluse();  // a second tap finds the panel closed
    EXPECT_EQ(storedChips(), 1700);
    step();
    EXPECT_EQ(textOf(lobby_paths::kChipsText), "1,700");
    advance(1);
    EXPECT_TRUE(shown("TopBar/Chips/Icon")) << "the coins landed";
}

TEST_F(RewardsTest, AFreeDiamondsVideoAddsFiveAndAnEarlyCloseNothing) {
    openLobby();
    const int diamonds = storedDiamonds();
    tap("TopBar/Diamonds/FreeDiamonds");
    // Opened and closed with no reward reported: the advert was left early, so no panel may show.
    FakeAdNetwork::opened();
    FakeAdNetwork::closed();
    EXPECT_FALSE(shown("Lobby/FreeDiamondsPanel"));
    tap("TopBar/Diamonds/FreeDiamonds");
    watchVideo();
    ASSERT_TRUE(shown("Lobby/FreeDiamondsPanel"));
    EXPECT_EQ(textOf("Lobby/FreeDiamondsPanel/Panel/Amount"), "5 DIAMONDS");
    tap("Lobby/FreeDiamondsPanel/Panel/CollectButton");
    // The second tap meets a closed panel; the balance must rise by 5 and not by 10.
    tap("Lobby/FreeDiamondsPanel/Panel/CollectButton");
    EXPECT_EQ(storedDiamonds(), diamonds + 5);
}

TEST_F(RewardsTest, NoVideoAvailableShowsNothingAndSaysWhy) {
    fake->videoAvailable = false;
    openLobby();
    tap("TopBar/Chips/FreeChips");
    EXPECT_TRUE(logged("no video available for FreeCoin"));
    // A reward report with no video asked for has nothing to pay, so it must not open the panel.
    FakeAdNetwork::rewarded();
    EXPECT_FALSE(shown("Lobby/FreeChipsPanel"));
}

// ---- scratch card ------------------------------------------------------------------------

class ScratchTest : public RewardsTest {
protected:
    // Sets both balances before loading, since the scene reads them as it starts. Each call loads
    // the scene again and gives the new manager; chips start at 1000, so tests can expect plain
    // totals such as 2500.
    Scratch_Manager& open(int diamonds) {
        engine::Store::instance().setInt("Daimond", diamonds);
        engine::Store::instance().setInt("chips", 1000);
        load("Sratch");
        step();
        return *Scratch_Manager::Instance;
    }
    // Picks a card, fixes its face, scratches once and waits for the reveal.
    void scratchCard(Scratch_Manager& m, int face) {
        ASSERT_TRUE(tap("Cards/btn1"));
        // The face is replaced after the card is picked and before it is scratched, because the
        // prize follows this picture.
        m.sp.front()->setPicture(m.Rewardimg[size_t(face)]);
        ASSERT_TRUE(shown("RewardPenal/scratch"));
        tap("RewardPenal/scratch");
        step();
        // The reveal is timed from the first touch: still hidden after 3.9 s, there after 4.1 s.
        advance(3.9);
        EXPECT_FALSE(shown("RewardPenal/btncollect")) << "revealed 4 s after the first touch";
        advance(0.2);
        ASSERT_TRUE(shown("RewardPenal/btncollect"));
    }
};

TEST_F(ScratchTest, DiamondsDecideWhetherACardCanBeBought) {
    struct Case {
        int diamonds;
        bool plays;
        std::string_view info;
    };
    // A card costs 2 diamonds, but the text changes only at zero. With 1 diamond the player still
    // reads kHaveDiamonds and yet cannot buy.
    const Case cases[] = {{2, true, scratch::kHaveDiamonds}, {1, false, scratch::kHaveDiamonds},
                          {0, false, scratch::kNoDiamonds}};
    for (const auto& c : cases) {
        // Recorded calls add up over the passes, so an earlier warning would count for a later
        // case.
        engine::Haptics::clear();
        Scratch_Manager& m = open(c.diamonds);
        EXPECT_EQ(textOf("distxt"), c.info) << c.diamonds;
        tap("playbtn");
        // Buying takes 2 to 0; a refused tap leaves the diamonds alone.
        EXPECT_EQ(storedDiamonds(), c.plays ? 0 : c.diamonds);
        EXPECT_EQ(shown("playbtn"), !c.plays) << c.diamonds;
        EXPECT_EQ(m.btn[0]->interactable, c.plays);
        EXPECT_EQ(!engine::Haptics::calls().empty(), !c.plays) << "a warning when it cannot";
    }
    open(0);
    EXPECT_EQ(textOf("distxt"), scratch::kNoDiamonds) << "two diamonds spent: the next card needs a video";
}

TEST_F(ScratchTest, AVideoUnlocksTheCardsWithoutDiamonds) {
    Scratch_Manager& m = open(0);
    tap("videobtn");
    watchVideo();
    EXPECT_TRUE(logged("Ad shown: rewarded ScratchAd"));
    EXPECT_TRUE(m.btn[2]->interactable);
    EXPECT_FALSE(shown("videobtn"));
    // The video pays for the card by itself, so the count stays at 0 and does not go negative.
    EXPECT_EQ(storedDiamonds(), 0);
}

TEST_F(ScratchTest, EachFaceCollectedOrDoubledPaysOnce) {
    struct Case {
        int face;
        bool doubled;
        int chips;
        int interstitials;
        const char* caption;
    };
    // "chips" is the gain over 1000. Faces 1 and 3 win nothing when collected but 500 when
    // doubled; the others double their prize, such as 1500 to 3000. An interstitial is requested
    // only when a winning card is collected, not after a DOUBLE, whose video has already been
    // watched.
    const Case cases[] = {
        {0, false, 500, 1, "COLLECT"}, {1, false, 0, 0, "TRY AGAIN"}, {2, false, 1500, 1, "COLLECT"},
        {3, false, 0, 0, "TRY AGAIN"}, {4, false, 1000, 1, "COLLECT"}, {0, true, 1000, 0, "COLLECT"},
        {1, true, 500, 0, "TRY AGAIN"}, {2, true, 3000, 0, "COLLECT"},  {3, true, 500, 0, "TRY AGAIN"},
        {4, true, 2000, 0, "COLLECT"},
    };
    for (const auto& c : cases) {
        Scratch_Manager& m = open(2);
        tap("playbtn");
        scratchCard(m, c.face);
        EXPECT_EQ(textOf("RewardPenal/btncollect/cltbtn/Label"), c.caption) << c.face;
        // requests() counts over the whole process, so each case looks at the difference.
        const int before = IronInter::requests();
        if (c.doubled) {
            tap("RewardPenal/btncollect/DoubleButton");
            watchVideo();
            EXPECT_TRUE(logged("Ad shown: rewarded DubbleScratch")) << c.face;
        } else {
            tap("RewardPenal/btncollect/cltbtn");
            FakeAdNetwork::closed();  // every second interstitial request is a video
        }
        EXPECT_EQ(storedChips(), 1000 + c.chips) << c.face << (c.doubled ? " doubled" : " collected");
        EXPECT_EQ(IronInter::requests() - before, c.interstitials) << c.face;
        // Whatever comes next on this card pays nothing more.
        AdRewardManager::grant("DubbleScratch");
        // The card has paid by now, so both routes are tried again, the video's grant and the
        // collect call, and neither may add chips.
        m.Collect_coin();
        EXPECT_EQ(storedChips(), 1000 + c.chips) << c.face;
        // The card closes about 2 s after it is paid and the scene loads anew. From here m belongs
        // to the old scene, so the new manager is reached through Instance.
        advance(2.1);
        EXPECT_EQ(eng().sceneName(), "Sratch");
        EXPECT_NE(Scratch_Manager::Instance, nullptr);
        EXPECT_FALSE(Scratch_Manager::Instance->paid()) << "the scene starts afresh";
    }
}

TEST_F(ScratchTest, CollectingThenDoublingInTheTwoSecondsPaysTheCollectOnly) {
    Scratch_Manager& m = open(2);
    tap("playbtn");
    scratchCard(m, 2);
    tap("RewardPenal/btncollect/cltbtn");
    // 1000 plus the 1500 of face 2.
    EXPECT_EQ(storedChips(), 2500);
    // DOUBLE is switched off by COLLECT, but a grant can still arrive without the button, which is
    // what the lines below try.
    EXPECT_FALSE(m.dubblebtn->get<engine::Button>()->interactable);
    advance(0.5);
    AdRewardManager::grant("DubbleScratch");  // a video paid late
    EXPECT_EQ(storedChips(), 2500);
}

TEST_F(ScratchTest, AnEarlyClosedDoubleLeavesCollectWorkingAndTheBackKeyGoesHome) {
    Scratch_Manager& m = open(2);
    tap("playbtn");
    scratchCard(m, 4);
    tap("RewardPenal/btncollect/DoubleButton");
    FakeAdNetwork::opened();
    FakeAdNetwork::closed();
    // The video ended without a reward, so nothing is paid and COLLECT must still work.
    EXPECT_EQ(storedChips(), 1000);
    tap("RewardPenal/btncollect/cltbtn");
    EXPECT_EQ(storedChips(), 2000);
    advance(2.1);
    back();
    EXPECT_TRUE(shown("Loading"));
    // 0.9 s keeps the scene and 1.1 s leaves it, which puts the change at the 1 s that Home waits.
    advance(0.9);
    EXPECT_EQ(eng().sceneName(), "Sratch");
    advance(0.2);
    EXPECT_EQ(eng().sceneName(), "TitleScene") << "Home waits 1 s";
}

// DOUBLE's video closed before its reward; the card is collected and the next card drawn. The
// late reward belongs to the card that asked for it, which has gone: nothing is paid.
TEST_F(ScratchTest, ALateDoubleRewardPaysNoOtherCard) {
    Scratch_Manager& m = open(2);
    // A NodeRef can be asked whether its node still exists. The reference m cannot, and must not
    // be used once the scene has reloaded.
    const engine::NodeRef asked(&m.node());
    ASSERT_TRUE(tap("playbtn"));
    scratchCard(m, 0);
    ASSERT_TRUE(tap("RewardPenal/btncollect/DoubleButton"));
    FakeAdNetwork::opened();
    FakeAdNetwork::started();
    FakeAdNetwork::ended();
    FakeAdNetwork::closed();
    ASSERT_TRUE(tap("RewardPenal/btncollect/cltbtn"));
    const int collected = storedChips();
    // COLLECT pays the single prize even though DOUBLE was asked for first, because its video
    // closed without a reward.
    EXPECT_EQ(collected, 1000 + scratch::kFaces[0].collect);
    advance(scratch::kCloseSeconds + 1);
    // Without this check the test could pass with the old card still in place, which is the other
    // case, already covered above.
    ASSERT_FALSE(asked.alive()) << "the scene came back with a new card";
    ASSERT_NE(Scratch_Manager::Instance, nullptr);
    FakeAdNetwork::rewarded();
    step();
    EXPECT_EQ(storedChips(), collected);
    EXPECT_TRUE(logged("AdRewardManager: what asked for DubbleScratch is gone; reward dropped"));
}

TEST_F(ScratchTest, ScratchingClearsTheCoverUnderTheFinger) {
    Scratch_Manager& m = open(2);
    tap("playbtn");
    tap("Cards/btn0");
    step();
    auto* cover = node("RewardPenal/scratch")->get<ScratchCardEffect>();
    ASSERT_NE(cover, nullptr);
    // The middle of the cover; the stroke below runs 150 to its left through 140 to its right, in
    // 30 moves of 10.
    const engine::Vec3 at = node("RewardPenal/scratch")->position();
    eng().pointerDown({at.x, at.y});
    for (int i = 0; i < 30; ++i) {
        eng().pointerMove({at.x - 150 + i * 10.f, at.y});
        // One frame for each move, so the moves are handled separately and not merged into one.
        step();
    }
    eng().pointerUp({at.x + 150, at.y});
    step();
    // One stroke across the middle clears a part of the cover but nowhere near half, and leaves at
    // least one stamp for each move.
    EXPECT_GT(cover->cleared(), 0.05f);
    EXPECT_LT(cover->cleared(), 0.5f);
    EXPECT_GE(cover->stamps(), 30);
    // The 4 s run from the first touch, so they have passed here however long the finger kept
    // moving.
    advance(4);
    EXPECT_TRUE(shown("RewardPenal/btncollect")) << "scratching longer does not delay the reveal";
    (void)m;
}

} // namespace

namespace {

// ---- the table's +500 --------------------------------------------------------------------

TEST_F(RewardsTest, TheTablesVideoPaysFiveHundredAtOnceWithNoNewGame) {
    registerTableScenes();
    engine::Store::instance().setInt("chips", 3000);
    // The table works with its own static count beside the stored one; both start at 3000 so that
    // both must show 3500.
    GameManagerValues::mChips = 3000;
    Level_Manager::lvlcount = 0;
    load("OnlineGame");
    advance(1);
    ASSERT_TRUE(shown("Table/Coin500Button"));
    EXPECT_EQ(textOf("Table/Coin500Button/Label"), "+500");
    // Taken after the table has dealt its first game; the same number at the end means that the
    // payment did not start another.
    const size_t games = loggedCount("createNewGame");
    ASSERT_TRUE(tap("Table/Coin500Button"));
    watchVideo();
    EXPECT_TRUE(logged("Ad shown: rewarded FreeCoinlvlSuc"));
    EXPECT_EQ(GameManagerValues::mChips, 3500);
    EXPECT_EQ(storedChips(), 3500) << "written at once";
    FakeAdNetwork::rewarded();
    EXPECT_EQ(storedChips(), 3500) << "one video pays once";
    advance(0.5);
    EXPECT_EQ(loggedCount("createNewGame"), games);
}

} // namespace

// The scratch card reads cleanly: the cover keeps inside the card's rounded frame, the video
// button's label stays on one line, and the balances show once, in their counters.
TEST_F(RewardsTest, TheScratchCardsCoverLabelsAndBalancesSitCleanly) {
    engine::Store::instance().setInt("chips", 7000);
    engine::Store::instance().setInt("Daimond", 23);
    load("Sratch");
    step();
    const engine::Text& video = *node("videobtn/Label")->get<engine::Text>();
    // No wrapping alone could still mean a shortened label, so the fitted text must also be the
    // full one.
    EXPECT_FALSE(video.wrap);
    EXPECT_EQ(video.fitted().text, "WATCH VIDEO");

    std::vector<std::string> showing;
    // Visits the whole scene and notes the path of each active text that shows the balance, with
    // or without the separator. Nodes without a Text give a null pointer and are passed over, but
    // their children are still searched.
    std::function<void(Node&)> walk = [&](Node& n) {
        if (auto* t = n.get<engine::Text>(); t && n.activeInHierarchy() && (t->text() == "7,000" || t->text() == "7000"))
            showing.push_back(n.path());
        for (size_t i = 0; i < n.childCount(); ++i) walk(*n.child(i));
    };
    walk(*eng().sceneRoot());
    // Comparing the list of paths, and not its length, also proves that the one place is the
    // counter.
    EXPECT_EQ(showing, std::vector<std::string>{"TopBar/Chips/Text"}) << "the chips balance shows once";

    // A card opened: its cover.
    ASSERT_TRUE(tap("playbtn"));
    ASSERT_TRUE(tap("Cards/btn1"));
    step();
    const engine::Picture cover = node("RewardPenal/scratch")->get<engine::Image>()->picture();
    ASSERT_TRUE(cover.pixels);
    const engine::PixelImage& px = *cover.pixels;
    // Pixels are stored row by row, and the alpha sits in the top 8 bits of each 32-bit value: 0
    // is clear, 255 is solid.
    const auto alpha = [&](int x, int y) { return px.rgba[size_t(y * px.width + x)] >> 24; };
    for (auto [x, y] : {std::pair{0, 0}, std::pair{px.width - 1, 0}, std::pair{0, px.height - 1},
                        std::pair{px.width - 1, px.height - 1}})
        EXPECT_EQ(alpha(x, y), 0u) << "corner " << x << "," << y << " shows past the rounded frame";
    // Clear corners alone would also fit a cover that is too small; the solid middles of the top
    // and left edges rule that out.
    EXPECT_EQ(alpha(px.width / 2, 0), 255u) << "the edges between the corners stay covered";
    EXPECT_EQ(alpha(0, px.height / 2), 255u);

}
