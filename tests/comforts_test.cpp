// The player's own options and statistics: each option read from the store with its absent
// default, the statistics a scripted win and loss leave, the game speed at the table, and the
// promise the help makes that the computers never see a hidden card.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lobby/level_manager.h"
#include "lobby/profile_dialog.h"
#include "platform/sdl/sdl_front.h"
#include "platform/store.h"
#include "platform/text_fit.h"
#include "presentation/dialogs.h"
#include "presentation/keyboard_focus.h"
#include "presentation/turn_timer.h"
#include "services/constants_new.h"
#include "state/options.h"
#include "state/own_keys.h"
#include "state/statistics.h"
#include "support/guest_table.h"
#include "support/headless.h"
#include "support/lobby_fixture.h"
#include "support/table_deals.h"
#include "table/deck.h"
#include "table/card_object.h"
#include "table/game_manager.h"
#include "table/keyboard_play.h"
#include "table/online_game_scene.h"
#include "table/rules.h"
#include "table/win_dialog.h"

using engine::Store;
using namespace tabletest;

namespace {

class OptionsTest : public HeadlessTest {};

// Each row stores only the keys it names, loads the options and compares all four fields. A
// missing key, a speed of 300 and a four-colour value of 7 must each fall back to the default and
// not be passed on as they are.
TEST_F(OptionsTest, EachOptionReadsItsDefaultWhenAbsentAndItsValueWhenStored) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> stored;
        // The rows fill this in the order four colours, speed in percent, last trick shown,
        // keyboard hints, so {false, 100, true, true} is the set of defaults.
        options::Options expected;
    };
    const Case cases[] = {
        {"nothing stored", {}, {false, 100, true, true}},
        {"every option set", {{"opt_four_colour", 1}, {"opt_speed", 200}, {"opt_last_trick", 0}, {"opt_key_hints", 0}},
         {true, 200, false, false}},
        {"1.5x", {{"opt_speed", 150}}, {false, 150, true, true}},
        {"a speed the panel never offers", {{"opt_speed", 300}}, {false, 100, true, true}},
        {"four colours only for 1", {{"opt_four_colour", 7}}, {false, 100, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wiping the store first keeps the rows independent. Without it the "1.5x" row would still
        // find opt_four_colour at 1 from the row before and fail.
        Store::instance().deleteAll();
        for (auto [key, value] : c.stored) Store::instance().setInt(key, value);
        const options::Options o = options::load();
        EXPECT_EQ(o.fourColour, c.expected.fourColour);
        EXPECT_EQ(o.speedPercent, c.expected.speedPercent);
        EXPECT_EQ(o.showLastTrick, c.expected.showLastTrick);
        EXPECT_EQ(o.keyboardHints, c.expected.keyboardHints);
    }
    // The saved speed is read back through its raw key as well as through load(), so save() and
    // load() cannot agree with each other on a wrong key name.
    options::save({true, 150, false, true});
    EXPECT_EQ(Store::instance().getInt("opt_speed", 0), 150);
    EXPECT_EQ(options::load().fourColour, true);
    // The speeds form a ring: 100 leads to 150, and 200, the last one, leads back to 100.
    EXPECT_EQ(options::nextSpeed(100), 150);
    EXPECT_EQ(options::nextSpeed(200), 100);
}

TEST(OwnKeysTest, NeverMeetAKeyOfTheGame) {
    for (const auto& own : own_keys::kOwnCatalogue) {
        EXPECT_TRUE(own.key.starts_with("opt_") || own.key.starts_with("stat_") || own.key.starts_with("win_") ||
                    own.key.starts_with("due_"))
            << own.key;
        for (const auto& game : wallet::kCatalogue) EXPECT_NE(own.key, game.key);
    }
}

class StatisticsTest : public HeadlessTest {};

// Feeds a fixed run of results to two tables and checks the counts per table and in total. A
// streak belongs to its own table and, separately, to the run over all tables, so the two best
// values differ.
TEST_F(StatisticsTest, StreaksRunPerTableAndOverAllTables) {
    using statistics::record;
    // The fields are the table, whether the game was won, the mindis and the trump tens.
    record({0, true, 3, 1});
    record({0, true, 2, 0});
    record({1, true, 4, 2});  // the total streak goes on at another table
    record({0, false, 1, 0});
    record({0, true, 2, 0});
    // Table 0 saw win, win, loss, win: the best streak is 2 and the loss sets the current one
    // back, so it ends at 1. Its mindis are 3 + 2 + 1 + 2 = 8, and 3 wins of 4 give 75 percent.
    const statistics::Counts general = statistics::forTable(0);
    EXPECT_EQ(general.played, 4);
    EXPECT_EQ(general.won, 3);
    EXPECT_EQ(general.lost(), 1);
    EXPECT_EQ(general.streak, 1);
    EXPECT_EQ(general.best, 2);
    EXPECT_EQ(general.mindis, 8);
    EXPECT_EQ(general.trumpTens, 1);
    EXPECT_EQ(general.winRatePercent(), 75);
    // Over all tables the order is win, win, win, loss, win, so the best streak is 3 although no
    // single table got past 2. The mindis come to 3 + 2 + 4 + 1 + 2 = 12.
    const statistics::Counts all = statistics::total();
    EXPECT_EQ(all.played, 5);
    EXPECT_EQ(all.won, 4);
    EXPECT_EQ(all.streak, 1);
    EXPECT_EQ(all.best, 3);
    EXPECT_EQ(all.mindis, 12);
    EXPECT_EQ(all.trumpTens, 3);
    record({kNoTable, true, 4, 0});  // no table chosen: nothing to count it under
    EXPECT_EQ(statistics::total().played, 5);
    statistics::reset();
    EXPECT_EQ(statistics::total().played, 0);
    EXPECT_EQ(statistics::total().best, 0);
    // With no game played the rate must come out as 0 and not divide by zero.
    EXPECT_EQ(statistics::Counts{}.winRatePercent(), 0);
}

// ---- At the table ----

class TableComfortsTest : public GuestTableTest {
protected:
    // Opens a table whose cards are known beforehand. The mode is set before the scene loads; the
    // shoes are stacked after the load, on the loaded table's deck, and before the first step. The
    // shoe for the draw goes in ahead of the one for the deal, and the draw is set so that the
    // human leads.
    void openScripted(const Hands& deal, int mode = GameManager::CUT_MODE) {
        GameManager::mGameMode = mode;
        load("OnlineGame");
        deck().mStackedShoes.push_back(shoeWithTop(kHumanLeadsDraw));
        deck().mStackedShoes.push_back(dealShoe(deal));
        step();
    }
    // Looks the card up by name among the nodes still in the human's hand. The result is null once
    // the card has been played or if it was never dealt.
    engine::Node* handCard(const std::string& name) {
        for (engine::Node* c : gm().you().mCards)
            if (nameOf(c) == name) return c;
        return nullptr;
    }
    // Waits up to 30 s of game time for the human's turn, then taps the card as a player would. A
    // failed ASSERT here leaves only this helper, not the test that called it, so the calling test
    // runs on with the failure recorded.
    void play(const std::string& name) {
        ASSERT_TRUE(advanceUntil([&] { return gm().isYourTurnSettled(); }, 30)) << name;
        engine::Node* card = handCard(name);
        ASSERT_NE(card, nullptr) << name;
        ASSERT_TRUE(eng().tapNode(*card)) << name;
    }
};

// The statistics go to the store with "totalwins" in one save: the store's own schedule never
// writes one without the other, so a kill cannot leave them apart.
TEST_F(TableComfortsTest, AWinIsCountedInTheSameSaveAsTotalwins) {
    openScripted(kWinDeal);
    for (const std::string& card : kWinPlays) play(card);
    ASSERT_TRUE(advanceUntil([&] { return gm().scene.mWinDialog->isShowing; }, 20));
    EXPECT_EQ(node("Table/WinDialog/Panel/Prize")->get<engine::Text>()->text(), "+500") << "the prize, a line of its own";
    advance(Store::kPersistDelaySeconds + 0.5);
    EXPECT_EQ(Store::instance().getInt("totalwins", 0), 0) << "the game's own statistics wait for the next save";
    EXPECT_EQ(statistics::forTable(0).played, 0) << "and ours with them";
    EXPECT_EQ(statistics::total().won, 0);

    // An empty purse at the next game: the refill changes nothing in the statistics.
    GameManager::mChips = 0;
    ASSERT_TRUE(eng().tap("Table/WinDialog/Panel/SingleRow/ContinueButton"));
    EXPECT_EQ(Store::instance().getInt("totalwins", 0), 1);
    const statistics::Counts general = statistics::forTable(0);
    EXPECT_EQ(general.played, 1);
    EXPECT_EQ(general.won, 1);
    EXPECT_EQ(general.mindis, 4);
    EXPECT_EQ(general.streak, 1);
    advance(1);
    EXPECT_EQ(statistics::forTable(0).played, 1);
    EXPECT_EQ(statistics::total().won, 1);
}

// From the human's card to the left seat's answer at the General table: the trick check
// (0.6 s), the turn change (0.1 s, not a pause of the computer), the computer's wait (1 s) and
// its pause (0.5 s).
TEST_F(TableComfortsTest, GameSpeedDividesTheComputersPausesButNotTheTurnTimer) {
    struct Case {
        int speed;
        double answer;  // seconds from the human's card to the left seat's
    };
    // At 100 the parts add up to 0.6 + 0.1 + 1 + 0.5 = 2.2 s. At 200 all but the 0.1 s turn change
    // are halved, which gives 1.15 s and not 1.1 s.
    for (const Case c : {Case{100, 2.2}, Case{200, 0.3 + 0.1 + 0.5 + 0.25}}) {
        SCOPED_TRACE(c.speed);
        // The fixture is set up again by hand for each speed, so the second case does not go on
        // from the first one's table. The speed is stored before the table opens.
        HeadlessTest::SetUp();
        SetUp();
        Store::instance().setInt("opt_speed", c.speed);
        openScripted(kWinDeal);
        double tapped = -1, answered = -1;
        // Notes only the first card of each of the two seats, with -1 meaning "not yet", so later
        // cards do not move the measured times. The clock is the engine's own, in microseconds,
        // turned into seconds here.
        gm().onCardPlayed = [&](const Player& seat, const Card&) {
            const double now = engine::Time::timeUs() / 1e6;
            if (seat.mPlayerPosition == rules::YOU && tapped < 0) tapped = now;
            else if (seat.mPlayerPosition == rules::LEFT && answered < 0) answered = now;
        };
        ASSERT_TRUE(advanceUntil([&] { return gm().isYourTurnSettled(); }, 30));
        // The turn timer keeps its 12 s at any speed.
        advance(11.9);
        // The two checks, at 11.9 s and at 12.1 s after the turn settled, enclose the 12 s limit.
        // If the speed divided the timer, the notice would already be up at the first check in the
        // 200 case.
        EXPECT_FALSE(node("Table/Timeout")->activeInHierarchy());
        advance(0.2);
        EXPECT_TRUE(node("Table/Timeout")->activeInHierarchy());
        // The time-out notice does not end the turn: the human's card can still be tapped, and the
        // measuring starts from that tap.
        play("C10");
        ASSERT_TRUE(advanceUntil([&] { return answered >= 0; }, 10));
        // Both cards land on frame boundaries, hence the tolerance of two frames.
        EXPECT_NEAR(answered - tapped, c.answer, 2 * kFrame);
    }
}

// The computers decide from their own hand and the cards on the table only: with everything
// they cannot see dealt differently among the other hands, the left seat answers the human's
// lead with the same card.
TEST_F(TableComfortsTest, TheComputersNeverSeeAnotherHand) {
    for (unsigned seed : {3u, 17u, 29u, 41u, 58u}) {
        for (int mode : {GameManager::CUT_MODE, GameManager::HIDE_MODE}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " mode " + std::to_string(mode));
            // One generator with a fixed seed serves both shuffles, so a failing seed and mode can
            // be run again with the same cards.
            std::mt19937 rng(seed);
            std::vector<std::string> pack;
            for (const char* suit : {"S", "H", "C", "D"})
                for (int face = 1; face <= 13; ++face) pack.push_back(suit + std::to_string(face));
            std::shuffle(pack.begin(), pack.end(), rng);
            // Cuts the list into four hands of 13 by index: 0 to 12 go to the human, 13 to 25 to
            // the left seat, and the rest to the other two. Card 14, for example, lands in hand 1.
            auto deal = [&](const std::vector<std::string>& names) {
                Hands hands;
                for (size_t i = 0; i < names.size(); ++i) hands[i / 13].push_back(names[i]);
                return hands;
            };
            // Plays one deal on a fresh table up to the left seat's first card and returns that
            // card's name. The result is empty if no card came within 20 s.
            auto leftAnswer = [&](const Hands& hands) {
                HeadlessTest::SetUp();
                SetUp();
                openScripted(hands, mode);
                std::string answer;
                gm().onCardPlayed = [&](const Player& seat, const Card& card) {
                    if (seat.mPlayerPosition == rules::LEFT && answer.empty()) answer = card.toString();
                };
                // Outside the cut mode the human must pick a card to hide before play begins. The
                // last card of the hand, index 12, is used, and the lead is index 0, so the two do
                // not collide.
                if (mode != GameManager::CUT_MODE) {
                    if (!advanceUntil([&] { return gm().isAskingToHide(); }, 30)) return std::string("no hide");
                    gm().onCardClicked(handCard(hands[0][12]));  // what is hidden, not how it is tapped
                }
                const std::string lead = hands[0][0];
                play(lead);
                advanceUntil([&] { return !answer.empty(); }, 20);
                return answer;
            };
            const Hands first = deal(pack);
            const std::string seen = leftAnswer(first);
            // Two empty answers would compare equal and prove nothing, so the first deal must give
            // a real one.
            ASSERT_FALSE(seen.empty());
            // Keep the human's lead and hidden card and the left hand; shuffle every other card.
            std::vector<std::string> unseen;
            // Seat 1, the left one, is skipped because its hand must stay the same. Of the human's
            // hand only index 0, the lead, and index 12, the hidden card, stay in place, which
            // leaves 11 + 13 + 13 = 37 cards to mix.
            for (int seat : {0, 2, 3})
                for (size_t i = 0; i < 13; ++i)
                    if (!(seat == 0 && (i == 0 || i == 12))) unseen.push_back(pack[size_t(seat) * 13 + i]);
            std::shuffle(unseen.begin(), unseen.end(), rng);
            std::vector<std::string> other = pack;
            // This walks the same positions in the same order as the gathering loop, so k uses
            // each of the 37 shuffled cards once and the pack remains 52 different cards. The two
            // loops must change together.
            size_t k = 0;
            for (int seat : {0, 2, 3})
                for (size_t i = 0; i < 13; ++i)
                    if (!(seat == 0 && (i == 0 || i == 12))) other[size_t(seat) * 13 + i] = unseen[k++];
            // The left seat's own hand and the card on the table are the same as before, so a
            // different answer can only come from something it should not know.
            EXPECT_EQ(leftAnswer(deal(other)), seen);
        }
    }
}

} // namespace

// The left seat holds the four aces and leads them once it has the lead.
const Hands kLossDeal = {{
    {"C10", "D10", "H10", "S10", "C6", "D6", "H6", "S6", "C7", "D7", "H7", "S7", "D5"},
    {"C1", "D1", "H1", "S1", "C3", "D3", "H3", "S3", "C4", "D4", "H4", "S4", "C5"},
    {"C2", "D2", "H2", "S2", "C8", "D8", "H8", "S8", "C9", "D9", "H9", "S9", "H5"},
    {"C11", "C12", "C13", "D11", "D12", "D13", "H11", "H12", "H13", "S11", "S12", "S13", "S5"},
}};

// Drives the table by keys alone, first when the human leads and may choose from the whole hand,
// then when a suit has to be followed and only part of the hand can be chosen.
TEST_F(TableComfortsTest, KeysMoveOverTheBrightCardsAndEnterPlaysLikeATap) {
    openScripted(kLossDeal);
    ASSERT_TRUE(advanceUntil([&] { return gm().isYourTurnSettled(); }, 30));
    KeyboardPlay& keys = *node("Table")->get<KeyboardPlay>();
    EXPECT_EQ(keys.highlighted(), nullptr) << "nothing is highlighted before a key";
    EXPECT_FALSE(node("Table/KeyHighlight")->activeInHierarchy());

    eng().pressKey("Home");
    step();
    // The human leads here, so all 13 cards are candidates. The list is in the order the arrow
    // keys follow: Home picks its front, and two presses of Right reach index 2.
    const std::vector<engine::Node*> all = keys.candidates();
    ASSERT_EQ(all.size(), 13u);
    EXPECT_EQ(keys.highlighted(), all.front());
    EXPECT_TRUE(node("Table/KeyHighlight")->activeInHierarchy());
    EXPECT_TRUE(node("Table/KeyHint")->activeInHierarchy()) << "the hint shows at the first key";
    eng().pressKey("Right");
    step();
    eng().pressKey("Right");
    step();
    engine::Node* chosen = keys.highlighted();
    ASSERT_EQ(chosen, all[2]);
    const std::string name = nameOf(chosen);
    eng().pressKey("Return");
    step();
    EXPECT_TRUE(logged("onCardClicked: " + name)) << "the same log line as a tap";
    ASSERT_FALSE(gm().mThrownCards.empty());
    EXPECT_EQ(gm().mThrownCards.back().toString(), name);

    // Following the left seat's ace: the keys skip the dimmed cards.
    ASSERT_TRUE(advanceUntil([&] { return gm().isYourTurnSettled() && !gm().mThrownCards.empty(); }, 30));
    // The first card on the table decides the suit to follow. The human's cards of other suits are
    // dimmed and must be missing from the candidates.
    const CardSymbols led = gm().mThrownCards.front().mSymbol;
    eng().pressKey("End");
    step();
    const std::vector<engine::Node*> bright = keys.candidates();
    ASSERT_FALSE(bright.empty());
    ASSERT_LT(bright.size(), gm().you().mCards.size()) << "some cards are dimmed";
    for (engine::Node* c : bright) EXPECT_EQ(c->get<CardObject>()->card.mSymbol, led) << nameOf(c);
    EXPECT_EQ(keys.highlighted(), bright.back());
    // Twenty presses are more than there are cards in the hand, so the highlight passes over all
    // the bright ones, and each stop on the way is checked.
    for (int i = 0; i < 20; ++i) {
        eng().pressKey("Left");
        step();
        // Despite its name, mSelected is the mark of a dimmed card in this check.
        ASSERT_FALSE(keys.highlighted()->get<CardObject>()->card.mSelected) << "a dimmed card was highlighted";
    }
    EXPECT_EQ(keys.highlighted(), bright.front());

    // A tap elsewhere hides the highlight.
    eng().pointerDown({0, 300});
    eng().pointerUp({0, 300});
    step();
    EXPECT_EQ(keys.highlighted(), nullptr);
    EXPECT_FALSE(node("Table/KeyHighlight")->activeInHierarchy());
}

TEST_F(TableComfortsTest, HoldingLShowsTheLastTrickWithoutDelayingAnyTurn) {
    // The same game twice, once with L held from the second trick on: every card comes at the
    // same moment.
    std::vector<double> times[2];
    for (int run = 0; run < 2; ++run) {
        HeadlessTest::SetUp();
        SetUp();
        openScripted(kWinDeal);
        gm().onCardPlayed = [&, run](const Player&, const Card&) { times[run].push_back(engine::Time::timeUs() / 1e6); };
        play(kWinPlays[0]);
        ASSERT_TRUE(advanceUntil([&] { return gm().mLastTrick.size() == 4; }, 10));
        if (run == 1) {
            ASSERT_NE(node("Table/LastTrick"), nullptr);
            EXPECT_FALSE(node("Table/LastTrick")->activeInHierarchy());
            eng().pressKey("L");
            step();
            ASSERT_TRUE(node("Table/LastTrick")->activeInHierarchy());
            const char* glows[4] = {"Table/LastTrick/GlowYou", "Table/LastTrick/GlowLeft", "Table/LastTrick/GlowTop",
                                    "Table/LastTrick/GlowRight"};
            for (int seat = 0; seat < 4; ++seat) {
                ASSERT_NE(node(glows[seat]), nullptr) << glows[seat];
                EXPECT_EQ(node(glows[seat])->activeInHierarchy(), seat == gm().mLastTrickWinner) << glows[seat];
            }
            ASSERT_NE(node("Table/LastTrick/CardYou"), nullptr);
            ASSERT_NE(node("Table/LastTrick/CardYou")->get<CardObject>(), nullptr);
            EXPECT_EQ(node("Table/LastTrick/CardYou")->get<CardObject>()->card.toString(), kWinPlays[0]);
        }
        for (size_t i = 1; i < kWinPlays.size(); ++i) play(kWinPlays[i]);
        ASSERT_TRUE(advanceUntil([&] { return gm().scene.mWinDialog->isShowing; }, 20));
        if (run == 1) {
            EXPECT_FALSE(node("Table/LastTrick")->activeInHierarchy()) << "hidden once the game is over";
            eng().releaseKey("L");
            step();
        }
    }
    EXPECT_EQ(times[0], times[1]);
}

// ---- The lobby's panels ----

namespace {

class LobbyComfortsTest : public LobbyTest {};

TEST_F(LobbyComfortsTest, SettingsAndStatisticsPanelsStoreTheirValuesAndCloseOnTheBackKey) {
    openLobby(5000);
    // The mode dialog hides the round buttons with help and sound, and shows them again.
    ASSERT_TRUE(tap(lobby_paths::kGeneral));
    advance(0.4);
    EXPECT_FALSE(node("SettingsButton")->activeInHierarchy());
    EXPECT_FALSE(node("StatisticsButton")->activeInHierarchy());
    ASSERT_TRUE(tap(lobby_paths::kModeClose));
    advance(0.4);
    EXPECT_TRUE(node("SettingsButton")->activeInHierarchy());
    EXPECT_TRUE(node("StatisticsButton")->activeInHierarchy());

    ASSERT_TRUE(tap("SettingsButton"));
    step();
    ASSERT_TRUE(node("Comforts/SettingsPanel")->activeInHierarchy());
    EXPECT_EQ(textOf("Comforts/SettingsPanel/Panel/Speed/Button/Value"), "1x");
    ASSERT_TRUE(tap("Comforts/SettingsPanel/Panel/FourColour/Button"));
    ASSERT_TRUE(tap("Comforts/SettingsPanel/Panel/Speed/Button"));
    ASSERT_TRUE(tap("Comforts/SettingsPanel/Panel/Speed/Button"));
    EXPECT_EQ(textOf("Comforts/SettingsPanel/Panel/Speed/Button/Value"), "2x");
    EXPECT_EQ(engine::Store::instance().getInt("opt_four_colour", 0), 1);
    EXPECT_EQ(engine::Store::instance().getInt("opt_speed", 0), 200);
    EXPECT_EQ(textOf("Comforts/SettingsPanel/Panel/TurnTimer/Button/Value"), "ON") << "on unless turned off";
    ASSERT_TRUE(tap("Comforts/SettingsPanel/Panel/TurnTimer/Button"));
    EXPECT_EQ(textOf("Comforts/SettingsPanel/Panel/TurnTimer/Button/Value"), "OFF");
    EXPECT_EQ(engine::Store::instance().getInt("opt_turn_timer", 1), 0);
    EXPECT_FALSE(options::load().turnTimer);
    // The open panel covers the lobby's round buttons too: no second panel by tap or by Tab.
    for (engine::Node* b : KeyboardFocus::reachableButtons())
        EXPECT_TRUE(b->path().rfind("Comforts/SettingsPanel/", 0) == 0) << b->path() << " is reachable";
    back();
    EXPECT_FALSE(node("Comforts/SettingsPanel")->activeInHierarchy());
    EXPECT_FALSE(eng().quitRequested()) << "the back key closed the panel only";

    statistics::record({3, true, 2, 1});
    ASSERT_TRUE(tap("StatisticsButton"));
    step();
    EXPECT_EQ(textOf("Comforts/StatisticsPanel/Panel/Row3/Col0"), "1");
    EXPECT_EQ(textOf("Comforts/StatisticsPanel/Panel/Row3/Col3"), "100%");
    EXPECT_EQ(textOf("Comforts/StatisticsPanel/Panel/Row7/Col7"), "1");
    // The reset asks first; the back key answers "keep", then closes the panel.
    ASSERT_TRUE(tap("Comforts/StatisticsPanel/Panel/ResetButton"));
    back();
    EXPECT_EQ(statistics::total().played, 1);
    EXPECT_TRUE(node("Comforts/StatisticsPanel")->activeInHierarchy());
    ASSERT_TRUE(tap("Comforts/StatisticsPanel/Panel/ResetButton"));
    ASSERT_TRUE(tap("Comforts/StatisticsPanel/Panel/Confirm/Box/YesButton"));
    EXPECT_EQ(statistics::total().played, 0);
    EXPECT_EQ(textOf("Comforts/StatisticsPanel/Panel/Row3/Col0"), "0");
    back();
    EXPECT_FALSE(node("Comforts/StatisticsPanel")->activeInHierarchy());
    back();
    EXPECT_TRUE(eng().quitRequested()) << "with nothing open the back key still quits";
}

} // namespace

namespace {

// ---- Typing on the desktop ----

class FieldKeysTest : public HeadlessTest {};

TEST_F(FieldKeysTest, TheCaretMovesByCharactersAndTypingGoesWhereItIs) {
    eng().registerScene("Field", [](engine::Node& root) {
        engine::Node& f = root.addChild("field");
        f.setSize({300, 60});
        f.add<engine::InputField>();
    });
    load("Field");
    ASSERT_TRUE(tap("field"));
    step();
    auto& field = *node("field")->get<engine::InputField>();
    struct Case {
        std::vector<std::string> inputs;  // "key:NAME" or text to type
        std::string text;
    };
    // The rows build on each other: text and caret carry over. "Joha" with two steps left puts the
    // caret after "Jo", so x gives "Joxha". In the fifth row Left steps back over the whole
    // accented letter, two bytes long, and Backspace removes the "o" before it. In the last row
    // four presses of Right pass only three characters and stop at the end.
    const Case cases[] = {
        {{"Joha", "key:Left", "key:Left", "x"}, "Joxha"},
        {{"key:Home", "key:Delete"}, "oxha"},
        {{"key:End", "key:Backspace"}, "oxh"},
        {{"key:Home", "key:Right", "\u00e9"}, "o\u00e9xh"},
        {{"key:Left", "key:Backspace"}, "\u00e9xh"},
        {{"key:Right", "key:Right", "key:Right", "key:Right", "!"}, "\u00e9xh!"},
    };
    for (const Case& c : cases) {
        for (const std::string& in : c.inputs) {
            // What follows the four characters "key:" is the name of a key; anything else is typed
            // as text.
            if (in.rfind("key:", 0) == 0) eng().pressKey(in.substr(4));
            else eng().typeText(in);
        }
        step();
        EXPECT_EQ(field.text, c.text);
    }
}

TEST_F(FieldKeysTest, CtrlASelectsTheTextAndCtrlCXVCopyCutAndPaste) {
    eng().registerScene("Field", [](engine::Node& root) {
        engine::Node& f = root.addChild("field");
        f.setSize({300, 60});
        auto& field = f.add<engine::InputField>();
        field.characterLimit = 12;
    });
    load("Field");
    ASSERT_TRUE(tap("field"));
    step();
    auto& field = *node("field")->get<engine::InputField>();
    engine::Clipboard::setText("");
    auto ctrl = [&](const char* key) {
        eng().pressKey("Left Ctrl");
        eng().pressKey(key);
        eng().releaseKey(key);
        eng().releaseKey("Left Ctrl");
    };
    struct Case {
        const char* what;
        std::function<void()> input;
        std::string text, clipboard;
    };
    const Case cases[] = {
        {"typed", [&] { eng().typeText("Asha"); }, "Asha", ""},
        {"Ctrl+C with nothing selected copies nothing", [&] { ctrl("C"); }, "Asha", ""},
        {"Ctrl+A, Ctrl+C", [&] { ctrl("A"); ctrl("C"); }, "Asha", "Asha"},
        {"typing replaces the selection", [&] { eng().typeText("R"); }, "R", "Asha"},
        {"Ctrl+V pastes where the caret is", [&] { ctrl("V"); }, "RAsha", "Asha"},
        {"A plain A is typed, not a selection", [&] { eng().pressKey("A"); eng().typeText("a"); }, "RAshaa", "Asha"},
        {"Ctrl+A, Left ends the selection", [&] { ctrl("A"); eng().pressKey("Left"); eng().typeText("!"); }, "RAsha!a",
         "Asha"},
        {"Ctrl+A, Ctrl+X", [&] { ctrl("A"); ctrl("X"); }, "", "RAsha!a"},
        {"Ctrl+A on nothing, then Backspace", [&] { ctrl("A"); eng().pressKey("Backspace"); }, "", "RAsha!a"},
        {"a paste keeps one line and the limit", [&] {
             engine::Clipboard::setText("Ravi Kumar Shah\nsecond line");
             ctrl("V");
         }, "Ravi Kumar S", "Ravi Kumar Shah\nsecond line"},
        {"Ctrl+A, Backspace clears it", [&] { ctrl("A"); eng().pressKey("Backspace"); }, "", "Ravi Kumar Shah\nsecond line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.input();
        step();
        EXPECT_EQ(field.text, c.text);
        EXPECT_EQ(engine::Clipboard::text(), c.clipboard);
        EXPECT_FALSE(eng().quitRequested()) << "Backspace while typing is never the back key";
    }
}

class NameEntryKeysTest : public LobbyTest {};

TEST_F(NameEntryKeysTest, EnterSavesTheNameAsTheSaveButtonDoes) {
    openLobby(1000);
    ASSERT_TRUE(tap(lobby_paths::kProfile));
    advance(0.4);
    ASSERT_TRUE(tap(lobby_paths::kNameField));
    // The old name is cleared by backspacing, which removes what stands before the caret, so the
    // loop relies on the tap having put the caret behind the last character.
    auto* field = node(lobby_paths::kNameField)->get<engine::InputField>();
    while (!field->text.empty()) field->backspace();
    eng().typeText("Ravi");
    eng().pressKey("Return");
    step();
    // The default "<absent>" tells a name that was not saved from one saved as empty.
    EXPECT_EQ(engine::Store::instance().getString("username", "<absent>"), "Ravi");
    EXPECT_TRUE(logged("Text has been entered"));
    advance(0.4);
    EXPECT_FALSE(lobby().mProfileDialog->isShowing);
}

// A name longer than the field: while it is typed in, the text is cut at the field's edges
// and scrolls with the caret; Home shows its start, End its end, the caret never leaves the
// field; once the edit ends the name is shown with an ellipsis again.
TEST_F(NameEntryKeysTest, TheCaretStaysInViewInANameLongerThanTheField) {
    engine::SdlFront front;
    ASSERT_TRUE(front.init(offscreenFront()));
    openLobby(1000);
    ASSERT_TRUE(tap(lobby_paths::kProfile));
    advance(0.4);
    ASSERT_TRUE(tap(lobby_paths::kNameField));
    auto* field = node(lobby_paths::kNameField)->get<engine::InputField>();
    while (!field->text.empty()) field->backspace();
    // Typed in small letters, shown in capitals.
    // Wide letters: the field takes 24 characters, and these are wider than it.
    eng().typeText("wmwmwmwm\u00e9wmwmwmwmwmwmwmw");
    step();
    engine::Node& fieldNode = *node(lobby_paths::kNameField);
    engine::Node& caret = *fieldNode.find("Caret");
    auto& label = *fieldNode.find("Text")->get<engine::Text>();
    const float box = label.node().size().x;
    const std::vector<size_t> starts = engine::characterStarts(label.text());
    const float width = engine::measureText(label.fitted().text, label.fitted().fontSize, label.bold);
    ASSERT_EQ(label.fitted().text, label.text()) << "no ellipsis while typing";
    ASSERT_GT(width, box + 100);

    // Where the caret should be: before character `index` of the shown text, as it is scrolled.
    const auto expectCaretAt = [&](size_t index) {
        const size_t bytes = index < starts.size() ? starts[index] : label.text().size();
        const float before = engine::measureText(std::string_view(label.text()).substr(0, bytes),
                                                 label.fitted().fontSize, label.bold);
        const float x = caret.localPosition().x - label.node().localPosition().x;
        EXPECT_NEAR(x, -box / 2 - label.scrollX() + before, 0.01f);
        const engine::Rect c = eng().windowRect(caret), f = eng().windowRect(fieldNode);
        EXPECT_GE(c.x, f.x);
        EXPECT_LE(c.x + c.w, f.x + f.w) << "the caret stays inside the field";
        EXPECT_GE(x, -box / 2 - engine::FieldCaret::kWidth);
        EXPECT_LE(x, box / 2 + engine::FieldCaret::kWidth);
    };
    const size_t n = starts.size();
    struct Case {
        const char* keys;
        size_t caret;  // in characters
    } cases[] = {
        {"End", n},        {"Home", 0},          {"Right Right Right", 3}, {"End Left Left", n - 2},
        {"Home Right", 1}, {"End", n},           {"Left Left Left Left Left Left Left Left", n - 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        std::istringstream keys(c.keys);
        for (std::string k; keys >> k;) {
            eng().pressKey(k);
            step();
        }
        expectCaretAt(c.caret);
    }

    eng().pressKey("Home");
    step();
    EXPECT_EQ(label.scrollX(), 0.f) << "Home shows the start";
    front.render();
    {
        // The text runs on past the field's right edge, cut there: the strip between the text's
        // box and the field's border shows the field alone.
        const std::vector<uint32_t> px = front.readPixels();
        const engine::Rect t = eng().windowRect(label.node()), f = eng().windowRect(fieldNode);
        const int y = int(t.y + t.h / 2);
        const uint32_t plain = px[size_t(y) * 1280 + size_t(f.x + f.w - 4)];
        for (int x = int(t.x + t.w) + 2; x < int(f.x + f.w) - 4; ++x)
            for (int dy = -8; dy <= 8; dy += 4)
                EXPECT_EQ(px[size_t(y + dy) * 1280 + size_t(x)], plain) << "text drawn past the field at " << x;
    }
    eng().pressKey("End");
    step();
    EXPECT_NEAR(-box / 2 - label.scrollX() + width, box / 2, engine::FieldCaret::kWidth) << "End shows the end";

    // A tap outside ends the edit: the long name ends with an ellipsis again, kept at its end.
    eng().pointerDown({0, 330});
    eng().pointerUp({0, 330});
    step();
    EXPECT_FALSE(field->focused);
    EXPECT_EQ(label.scrollX(), 0.f);
    EXPECT_EQ(label.fitted().text.rfind(engine::kEllipsis, 0), 0u) << label.fitted().text;
    front.shutdown();
}

} // namespace


namespace {

class DialogKeysTest : public HeadlessTest {};

TEST_F(DialogKeysTest, TabMovesOverTheOpenDialogsButtonsAndEnterPressesTheFocusedOne) {
    std::vector<std::string> pressed;
    eng().registerScene("Dialog", [&](engine::Node& root) {
        auto button = [&](engine::Node& parent, const char* name, engine::Vec2 pos) {
            engine::Node& b = parent.addChild(name);
            b.setSize({160, 60});
            b.setLocalPosition({pos.x, pos.y, 0});
            b.add<engine::Button>([&pressed, name] { pressed.push_back(name); });
        };
        button(root, "Under", {0, 300});  // covered by the dialog's dimming
        engine::Node& dialog = root.addChild("Dialog");
        dialog.setSize({1280, 720});
        dialog.add<engine::Image>().raycastTarget = true;
        button(dialog, "Yes", {-120, 0});
        button(dialog, "No", {120, 0});
    });
    load("Dialog");
    KeyboardFocus::ensure();
    step();
    EXPECT_EQ(KeyboardFocus::instance->focused(), nullptr);
    eng().pressKey("Tab");
    step();
    EXPECT_EQ(KeyboardFocus::instance->focused(), node("Dialog/Yes")) << "the covered button is skipped";
    EXPECT_TRUE(node("KeyboardFocus/Ring")->activeInHierarchy());
    eng().pressKey("Tab");
    step();
    EXPECT_EQ(KeyboardFocus::instance->focused(), node("Dialog/No"));
    eng().pressKey("Tab");
    step();
    EXPECT_EQ(KeyboardFocus::instance->focused(), node("Dialog/Yes")) << "Tab goes round";
    // Shift+Tab goes back, round the other way.
    eng().pressKey("Left Shift");
    eng().pressKey("Tab");
    step();
    EXPECT_EQ(KeyboardFocus::instance->focused(), node("Dialog/No"));
    eng().pressKey("Tab");
    step();
    EXPECT_EQ(KeyboardFocus::instance->focused(), node("Dialog/Yes"));
    eng().releaseKey("Left Shift");
    eng().pressKey("Tab");
    step();
    EXPECT_EQ(KeyboardFocus::instance->focused(), node("Dialog/No")) << "Shift let go: forward again";
    eng().pressKey("Tab");
    step();
    eng().pressKey("Return");
    step();
    EXPECT_EQ(pressed, std::vector<std::string>{"Yes"});
    // A click elsewhere takes the focus away; Enter then presses nothing.
    eng().pointerDown({500, -300});
    eng().pointerUp({500, -300});
    step();
    EXPECT_EQ(KeyboardFocus::instance->focused(), nullptr);
    EXPECT_FALSE(node("KeyboardFocus/Ring")->activeInHierarchy());
    eng().pressKey("Return");
    step();
    EXPECT_EQ(pressed.size(), 1u);
}

// A dialog that leaves the screen round it live (the lobby's mode chooser): Tab stays inside it.
struct LiveDialog : ComponentFrom<LiveDialog, DialogPanel> {
    engine::Node* mPanel = nullptr;
    // Tells the focus code which node's buttons belong to the dialog. It is filled in while the
    // scene is built, before anything asks for it.
    engine::Node* panel() const override { return mPanel; }
};

// Nothing covers the outer button here, so it is the dialog's showing state, and not a blocked
// pointer, that has to keep it out of the Tab order.
TEST_F(DialogKeysTest, WhileADialogShowsTabStaysOnItsButtonsThoughOthersArePressable) {
    LiveDialog* dialog = nullptr;
    eng().registerScene("Live", [&](engine::Node& root) {
        auto button = [](engine::Node& parent, const char* name, engine::Vec2 pos) {
            engine::Node& b = parent.addChild(name);
            b.setSize({160, 60});
            b.setLocalPosition({pos.x, pos.y, 0});
            b.add<engine::Button>([] {});
        };
        button(root, "TopBar", {-400, 300});
        engine::Node& holder = root.addChild("Mode");
        dialog = &holder.add<LiveDialog>();
        dialog->mPanel = &holder.addChild("Panel");
        button(*dialog->mPanel, "Cut", {-120, 0});
        button(*dialog->mPanel, "Hide", {120, 0});
    });
    load("Live");
    KeyboardFocus::ensure();
    step();
    // Asks for the buttons anew at each call, so the change of isShowing below takes effect
    // without a step in between.
    const auto names = [] {
        std::vector<std::string> out;
        for (engine::Node* b : KeyboardFocus::reachableButtons()) out.push_back(b->name());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"TopBar", "Cut", "Hide"})) << "no dialog showing";
    dialog->isShowing = true;
    EXPECT_EQ(names(), (std::vector<std::string>{"Cut", "Hide"}));
    eng().pressKey("Tab");
    step();
    EXPECT_EQ(KeyboardFocus::instance->focused(), node("Mode/Panel/Cut"));
}

} // namespace

namespace {

class LockedTilesTest : public LobbyTest {};

TEST_F(LockedTilesTest, ATableOutOfReachShowsALockAndTheChipsMissing) {
    openLobby(1200);
    step();
    struct Case {
        const char* tile;
        bool locked;
        const char* missing;
    };
    // The missing amount is the stake less the balance: with 1,200 chips, London's 2,500 leaves
    // 1,300 and New York's 50,000 leaves 48,800. The first two tables are within reach and show no
    // lock.
    const Case cases[] = {
        {"General", false, ""}, {"Dubai", false, ""}, {"London", true, "NEED 1,300 MORE"},
        {"NewYork", true, "NEED 48,800 MORE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        const std::string lock = std::string("Buttons/TableList/") + c.tile + "/Picture/Lock";
        ASSERT_NE(node(lock), nullptr);
        EXPECT_EQ(node(lock)->activeInHierarchy(), c.locked);
        if (c.locked) {
            EXPECT_EQ(textOf(lock + "/Missing"), c.missing);
        }
    }
    // Opening a locked table still says why it cannot be entered.
    ASSERT_TRUE(tap("Buttons/TableList/London"));
    step();
    EXPECT_TRUE(node("NoChipsPanel")->activeInHierarchy());
}

} // namespace

namespace {

class WheelTest : public LobbyTest {};

TEST_F(WheelTest, TheMouseWheelScrollsTheHelp) {
    load("HelpScene");
    step();
    engine::ScrollView* view = eng().sceneRoot()->getInChildren<engine::ScrollView>();
    ASSERT_NE(view, nullptr);
    // A help text that fitted its view could not scroll, and the checks below would say nothing
    // about the wheel.
    ASSERT_GT(view->maxScroll(), 0.f);
    const engine::Vec3 at = view->node().position();
    eng().scrollWheel({at.x, at.y}, 2);  // two notches down
    step();
    const float down = view->scrollY;
    EXPECT_GT(down, 0.f);
    eng().scrollWheel({at.x, at.y}, -1);
    step();
    // One notch back after two down must land above the earlier position without running past the
    // top.
    EXPECT_LT(view->scrollY, down);
    EXPECT_GE(view->scrollY, 0.f);
}

} // namespace

namespace {

class ComfortLabelsTest : public LobbyTest {};

// Our own texts follow the rule for long text: what is drawn fits its box.
TEST_F(ComfortLabelsTest, LongNumbersStayInsideTheirLabels) {
    // The largest value a 32-bit int can hold gives the longest count a cell may have to show. The
    // other stored number sits just below it, and both also feed the row of totals.
    engine::Store::instance().setInt("stat_t6_played", 2147483647);
    engine::Store::instance().setInt("stat_t6_won", 2147483000);
    // With this balance New York's stake of 50,000 is 2,000,050,000 chips away, which makes its
    // "missing" label very long and still fits a 32-bit int.
    openLobby(-2000000000);  // a balance far below every stake
    step();
    ASSERT_TRUE(tap("StatisticsButton"));
    step();
    const char* paths[] = {
        "Comforts/StatisticsPanel/Panel/Row6/Col0",
        "Comforts/StatisticsPanel/Panel/Row7/Col1",
        "Buttons/TableList/NewYork/Picture/Lock/Missing",
        "Comforts/SettingsPanel/Panel/LastTrick/Name",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        engine::Node* n = node(path);
        ASSERT_NE(n, nullptr);
        const engine::Text& t = *n->get<engine::Text>();
        const engine::FittedLine& line = t.fitted();
        EXPECT_FALSE(line.text.empty());
        // Measures the line as it is drawn, after fitting, at the size the fitting chose. Half a
        // pixel is allowed for rounding.
        EXPECT_LE(engine::measureText(line.text, line.fontSize, t.bold), n->size().x + 0.5f);
    }
}

} // namespace
