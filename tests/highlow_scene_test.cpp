// The High-Low scene played headless: the price, dealing and judging, levels, collecting,
// leaving with winnings, the back key, skipping the intro, the card views, achievements,
// handlers across reloads and the effect sources.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "ads/ad_reward_manager.h"
#include "ads/iron_inter.h"
#include "platform/text_util.h"
#include "highlow/autoplay.h"
#include "highlow/card_views.h"
#include "highlow/dealer.h"
#include "highlow/feedback.h"
#include "highlow/game_manager_new.h"
#include "highlow/game_prefs.h"
#include "highlow/highlow_scene.h"
#include "highlow/score_manager.h"
#include "highlow/ui_manager.h"
#include "platform/sdl/sdl_front.h"
#include "presentation/screen_shake.h"
#include "presentation/sound_manager_new.h"
#include "platform/text_fit.h"
#include "state/diamond_manager.h"
#include "state/scene_values.h"
#include "support/fake_games_service.h"
#include "support/headless.h"

using engine::Node;

namespace {

// Drives the whole scene through taps, keys and simulated time, with a fake games service in place
// of a real one. The helpers build on each other: openMenu loads, startPaid begins a run, and
// guess, correctGuesses and loseRun play it. An ASSERT inside a helper leaves just that helper, so
// the test body goes on after it.
class HighLowSceneTest : public HeadlessTest {
protected:
    // A borrowed pointer: the provider owns the fake from SetUp on and destroys it in TearDown.
    testsupport::FakeGamesService* games = nullptr;

    void SetUp() override {
        HeadlessTest::SetUp();
        // These values are static and survive a scene, so a run left unfinished by one test would
        // otherwise hand its coins, cheats or game count to the next.
        HighLowAutoplay::sAutoplay = false;
        HighLowAutoplay::sDevCheats = false;
        HighLowAutoplay::sQuitAfterGames = 0;
        HighLowAutoplay::sGamesOver = 0;
        GameManagerNew::coinhighcount = 0;
        GameManagerValues::mChips = 0;
        auto fake = std::make_unique<testsupport::FakeGamesService>();
        games = fake.get();
        GamesServiceProvider::setInstance(std::move(fake));
        registerHighLowScenes();
        eng().registerScene("TitleScene", [](Node& root) { root.addChild("LobbyStandIn"); });
    }
    // The fake is removed after the base teardown, because a High-Low scene that goes in the
    // middle of a run still submits its score.
    void TearDown() override {
        HeadlessTest::TearDown();
        GamesServiceProvider::setInstance(nullptr);
        HighLowAutoplay::sAutoplay = false;
        HighLowAutoplay::sDevCheats = false;
    }

    UIManager& ui() { return *UIManager::instance; }
    GameManagerNew& gm() { return *GameManagerNew::instance; }
    // The instance is tested first since none exists before the scene is up. CheckIfBusy tells
    // that the menu is shown and isBusy that a screen routine is still running, so both are needed
    // before a tap counts.
    bool menuReady() { return UIManager::instance && ui().CheckIfBusy(AnimBool::MainMenu) && !ui().isBusy; }
    bool playerTurn() { return GameManagerNew::instance && gm().currentTurn == GameTurn::Player && !ui().isBusy; }

    // Loads the scene with this many diamonds and waits for its main menu.
    void openMenu(int diamonds, bool cheats = false) {
        // The scene takes its diamonds from the store while loading, so the count and the cheat
        // flag are set before load.
        engine::Store::instance().setInt("Daimond", diamonds);
        HighLowAutoplay::sDevCheats = cheats;
        load("HighLow");
        ASSERT_TRUE(advanceUntil([&] { return menuReady(); }, 5));
    }
    void startPaid() {
        ASSERT_TRUE(tap("HighLow/Canvas/MainMenu/PlayButton"));
        ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
    }
    // Presses a guess and waits until it is judged and the next turn is settled.
    void guess(bool higher) {
        ASSERT_TRUE(tap(higher ? "HighLow/Canvas/InGame/HigherButton" : "HighLow/Canvas/InGame/LowerButton"));
        // The wait ends in three ways: the player's next turn, the end of the run, or no turn at
        // all while a level changes. The result is not checked, so a caller that needs the
        // player's turn has to wait for it itself.
        advanceUntil([&] { return playerTurn() || gm().currentState != GameState::InGame || gm().currentTurn == GameTurn::None; }, 5);
    }
    // A guess that will be wrong: against the card just dealt, pick the side with no chance.
    bool wrongGuessIsPossible(bool& higher) {
        const auto& cards = gm().dealer->dealerHand.cards;
        Rank last = cards.back().rank;
        // Nothing beats an ace and nothing lies below a two, so these guesses can be right just by
        // a tie, which counts as correct. That is why loseRun has to be ready to try again.
        if (last == Rank::Ace) { higher = true; return true; }
        if (last == Rank::Two) { higher = false; return true; }
        return false;
    }
    // Guesses right (with the cheat) n times.
    void correctGuesses(int n) {
        for (int i = 0; i < n; ++i) {
            // The helper does not switch the cheat on itself. Without it, guess(true) is an honest
            // Higher and may end the run.
            ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
            guess(true);
        }
    }
    // `n` right guesses, then the run ends with a wrong one.
    void winThenLose(int n) {
        gm().devCheats = true;
        correctGuesses(n);
        gm().devCheats = false;
        loseRun();
    }
    // Ends the run with a wrong guess (no cheat): waits for an ace or a two and guesses past it.
    void loseRun(bool forfeit = false) {
        // At most 60 turns are tried. On a seven the cheat is on and Higher passes whatever comes;
        // on an ace it is off, so Higher fails unless another ace follows, and then the loop goes
        // on. The run may therefore win more than the guesses the test asked for.
        for (int i = 0; i < 60 && gm().currentState == GameState::InGame; ++i) {
            ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
            bool higher = true;
            gm().devCheats = !wrongGuessIsPossible(higher);
            // The coins are cleared right before the guess that can lose, since the cheated
            // guesses on the way earn some. Should that guess tie, the next attempt clears them
            // again.
            if (forfeit && !gm().devCheats) GameManagerNew::coinhighcount = 0;
            guess(higher);
        }
        gm().devCheats = false;
        ASSERT_TRUE(advanceUntil([&] { return ui().CheckIfBusy(AnimBool::GameOver) && !ui().isBusy; }, 5));
    }
};

TEST_F(HighLowSceneTest, TheDiamondsCountIsDrawnOverTheMenusDimming) {
    openMenu(10);
    engine::SdlFront front;
    ASSERT_TRUE(front.init(offscreenFront()));
    Node* icon = node("HighLow/Canvas/TopBar/DiamondIcon");
    ASSERT_NE(icon, nullptr);
    const engine::Rect r = eng().windowRect(*icon);
    // The pixels lie in rows of 1280, so the index is the middle row of the icon times 1280 plus
    // its middle column.
    const size_t at = size_t(r.y + r.h / 2) * 1280 + size_t(r.x + r.w / 2);
    front.render();
    const uint32_t overMenu = front.readPixels()[at];
    // The same pixel is read with and without the menu. If the dimming were drawn over the top
    // bar, hiding the menu would make the icon brighter and the two values would differ.
    node("HighLow/Canvas/MainMenu")->setActive(false);
    front.render();
    EXPECT_EQ(front.readPixels()[at], overMenu) << "the menu darkens the diamond icon";
    front.shutdown();
}

TEST_F(HighLowSceneTest, TwoDiamondsStartAGameAndOneShowsTheRedMessage) {
    openMenu(2);
    EXPECT_EQ(node("HighLow/Canvas/MainMenu/Price")->get<engine::Text>()->text(), UIManager::kPriceText);
    startPaid();
    EXPECT_EQ(Diamond_Manager::Daimond, 0);
    EXPECT_EQ(engine::Store::instance().getInt("Daimond"), 0);
    EXPECT_TRUE(logged("HighLow start: 2 diamonds, balance 0"));

    openMenu(1);
    // Earlier taps may have left haptic calls behind. After clearing, the list compared below
    // holds what the refused press caused and nothing else.
    engine::Haptics::clear();
    ASSERT_TRUE(tap("HighLow/Canvas/MainMenu/PlayButton"));
    advance(2);
    EXPECT_EQ(Diamond_Manager::Daimond, 1);
    EXPECT_EQ(gm().currentState, GameState::Inactive);
    EXPECT_TRUE(ui().CheckIfBusy(AnimBool::MainMenu));
    auto* price = node("HighLow/Canvas/MainMenu/Price")->get<engine::Text>();
    EXPECT_EQ(price->text(), UIManager::kNoDiamondsText);
    EXPECT_GT(price->color().r, 0.8f);
    EXPECT_LT(price->color().g, 0.4f);
    EXPECT_EQ(engine::Haptics::calls(), std::vector<std::string>{"pulse:warning"});
}

TEST_F(HighLowSceneTest, AStartDroppedWhileBusyChargesNothing) {
    openMenu(6);
    // Two presses in one frame: one game, one charge.
    ui().EnableInGame();
    // The first call has made the screens busy, so the second is dropped before it charges. With 6
    // diamonds and a price of 2, 4 are left; a double charge would leave 2.
    ui().EnableInGame();
    ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
    EXPECT_EQ(Diamond_Manager::Daimond, 4);
    EXPECT_EQ(loggedCount("HighLow start:"), 1u);
}

TEST_F(HighLowSceneTest, CheatRunDealsThirteenCardsForTwelveGuessesThenTwoSuits) {
    openMenu(2, true);
    startPaid();
    EXPECT_TRUE(logged("HighLow level 1: "));
    correctGuesses(12);
    ASSERT_TRUE(advanceUntil([&] { return logged("HighLow level 1 completed"); }, 5));
    // The first card of a level has nothing to be compared with, so 13 cards make 12 guesses. At
    // 500 coins for each right guess that comes to 6000.
    EXPECT_EQ(loggedCount("HighLow deal "), 13u);
    EXPECT_EQ(loggedCount("HighLow guess "), 12u);
    EXPECT_EQ(loggedCount(": Higher correct") + loggedCount(": Lower correct") + loggedCount(": Equal correct"), 12u);
    EXPECT_EQ(GameManagerNew::coinhighcount, 12 * 500);
    // Level 2: 26 cards of two different suits, and play resumes after the intro.
    const auto& lines = engine::Log::captured();
    auto it = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("HighLow level 2: ", 0) == 0; });
    ASSERT_NE(it, lines.end());
    EXPECT_NE(it->find(" 26 cards"), std::string::npos) << *it;
    // The head \"HighLow level 2: \" is 17 characters long, so the suits start at index 17 and run
    // to the next space, joined by a comma. A change in the log's wording shifts this offset.
    const std::string suits = it->substr(17, it->find(' ', 17) - 17);
    ASSERT_NE(suits.find(','), std::string::npos) << suits;
    EXPECT_NE(suits.substr(0, suits.find(',')), suits.substr(suits.find(',') + 1));
    ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
    EXPECT_EQ(gm().CurrentLvl(), 2);
    // The new level holds 26 cards and its first one is already on the table when the player's
    // turn comes.
    EXPECT_EQ(gm().dealer->CardsLeft(), 25);
    EXPECT_EQ(games->count("achievement_your_first_suit"), 1u);
}

TEST_F(HighLowSceneTest, CollectPressedTwicePaysOnceWithOneInterstitial) {
    GameManagerValues::mChips = 1000;
    openMenu(2);
    startPaid();
    winThenLose(3);
    // The sum is read from the game and not worked out here: three right guesses give 1500, but
    // loseRun may add more while it waits for an ace or a two.
    const int won = GameManagerNew::lastRunWinnings;
    ASSERT_GE(won, 1500);
    EXPECT_TRUE(shown("HighLow/Canvas/GameOver/Panel/CollectButton"));
    EXPECT_FALSE(shown("HighLow/Canvas/GameOver/Panel/TryAgainButton"));
    EXPECT_EQ(node("HighLow/Canvas/GameOver/Panel/Count")->get<engine::Text>()->text(), engine::groupDigits(won) + " Chips");
    const int ads = IronInter::requests();
    ASSERT_TRUE(tap("HighLow/Canvas/GameOver/Panel/CollectButton"));
    step();
    // Tap, Home and the double all try to pay the same run. The balance may grow by the winnings
    // once, both right away and after the menu has come back, and the collect line may be logged
    // once.
    ui().Home();
    ui().Dubblecoin();  // the double grant after a collect pays nothing more
    EXPECT_EQ(GameManagerValues::mChips, 1000 + won);
    ASSERT_TRUE(advanceUntil([&] { return UIManager::instance && UIManager::instance->CheckIfBusy(AnimBool::MainMenu); }, 5));
    EXPECT_EQ(GameManagerValues::mChips, 1000 + won);
    EXPECT_EQ(engine::Store::instance().getInt("chips"), 1000 + won);
    EXPECT_EQ(IronInter::requests(), ads + 1);
    EXPECT_EQ(GameManagerNew::coinhighcount, 0);
    EXPECT_EQ(loggedCount("HighLow collect "), 1u);
}

TEST_F(HighLowSceneTest, DoubleGrantPaysTwiceOnceAndNoInterstitial) {
    openMenu(2);
    startPaid();
    gm().devCheats = true;
    correctGuesses(2);
    gm().devCheats = false;
    // A double is refused while a run is in play, since there are no final winnings to double yet.
    // The balance must still be 0.
    ui().Dubblecoin();  // not while playing
    EXPECT_EQ(GameManagerValues::mChips, 0);
    loseRun();
    const int won = GameManagerNew::lastRunWinnings;
    const int ads = IronInter::requests();
    ASSERT_TRUE(tap("HighLow/Canvas/GameOver/Panel/DoubleCollectButton"));
    EXPECT_TRUE(logged("DubbleCoinHighlow"));  // asked of the rewarded videos
    EXPECT_EQ(GameManagerValues::mChips, won);  // paid at the game over; the request adds nothing
    EXPECT_TRUE(AdRewardManager::grant(AdRewardManager::kDubbleCoinHighlow));
    // A second grant is accepted by the ad manager but pays nothing. The run is worth its winnings
    // once at the game over and once more for the first grant, hence 2 * won, and Home after that
    // adds neither chips nor an interstitial.
    EXPECT_TRUE(AdRewardManager::grant(AdRewardManager::kDubbleCoinHighlow));
    ui().Home();
    EXPECT_EQ(GameManagerValues::mChips, 2 * won);
    advance(3);
    EXPECT_EQ(GameManagerValues::mChips, 2 * won);
    EXPECT_EQ(IronInter::requests(), ads);
}

TEST_F(HighLowSceneTest, AVideoWatchedWhileTheScreensAreBusyStartsItsGameOnce) {
    openMenu(0);
    ASSERT_TRUE(tap("HighLow/Canvas/MainMenu/VideoButton"));
    EXPECT_TRUE(logged("PlayHighLow"));  // asked of the rewarded videos
    // Opening the offer panel keeps the screens busy while the reward arrives. The start has to be
    // kept as pending and carried out once the screens are free; dropping it would cost the player
    // the watched video, and keeping it after the start would begin a second game.
    ui().EnableUpsell();  // the offer panel is on its way when the reward comes
    step();
    ASSERT_TRUE(ui().isBusy);
    EXPECT_TRUE(AdRewardManager::grant(AdRewardManager::kPlayHighLow));
    ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
    EXPECT_EQ(loggedCount("HighLow start: video"), 1u);
    EXPECT_EQ(Diamond_Manager::Daimond, 0);
    EXPECT_FALSE(ui().videoStartPending());
    // Signed out at every start: achievements hidden, leaderboard dimmed.
    EXPECT_FALSE(shown("HighLow/Canvas/MainMenu/AchievementsButton"));
    EXPECT_EQ(node("HighLow/Canvas/MainMenu/LeaderboardButton")->get<engine::Image>()->picture().path,
              "highlow/leaderboard_off.svg");
}

TEST_F(HighLowSceneTest, WinningsLeftByThePauseMenuArePaidOnceOnLeaving) {
    openMenu(2, true);
    startPaid();
    correctGuesses(4);
    ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
    back();
    ASSERT_TRUE(advanceUntil([&] { return ui().CheckIfBusy(AnimBool::Popup) && !ui().isBusy; }, 3));
    back();  // a second press while it is open does nothing
    EXPECT_TRUE(ui().CheckIfBusy(AnimBool::Popup));
    ASSERT_TRUE(tap("HighLow/Canvas/Popup/Panel/MenuButton"));
    ASSERT_TRUE(advanceUntil([&] { return menuReady(); }, 5));
    // Going to the menu ends the run for the score but not for the coins: the 4 * 500 stay in
    // coinhighcount, and the chips are still 0. They are paid on the way out through the home
    // button.
    EXPECT_EQ(games->submitted.size(), 1u);
    EXPECT_EQ(GameManagerNew::coinhighcount, 2000);  // still pending, carried to the next run
    EXPECT_EQ(GameManagerValues::mChips, 0);
    ASSERT_TRUE(tap("HighLow/Canvas/MainMenu/HomeButton"));
    step(2);
    EXPECT_EQ(eng().sceneName(), "TitleScene");
    EXPECT_EQ(GameManagerValues::mChips, 2000);
    EXPECT_EQ(GameManagerNew::coinhighcount, 0);
    EXPECT_EQ(loggedCount("HighLow collect 2000 chips, balance 2000"), 1u);
}

TEST_F(HighLowSceneTest, QuittingFromTheMenuCreditsPendingWinningsOnce) {
    openMenu(2, true);
    startPaid();
    correctGuesses(2);
    ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
    back();
    ASSERT_TRUE(advanceUntil([&] { return ui().CheckIfBusy(AnimBool::Popup) && !ui().isBusy; }, 3));
    ui().EnableMainMenu();
    ASSERT_TRUE(advanceUntil([&] { return menuReady(); }, 5));
    back();  // quits from the main menu
    EXPECT_TRUE(eng().quitRequested());
    EXPECT_EQ(GameManagerValues::mChips, 1000);
    // Tearing the scene down is a second path that could pay pending coins. The 2 * 500 were
    // already credited when the quit was asked for, so the balance must not move again.
    eng().reset();  // the scene goes with the process
    EXPECT_EQ(GameManagerValues::mChips, 1000);
    EXPECT_EQ(loggedCount("HighLow collect "), 1u);
}

TEST_F(HighLowSceneTest, BackKeyByScreen) {
    openMenu(4);
    ui().EnableUpsell();
    ASSERT_TRUE(advanceUntil([&] { return ui().CheckIfBusy(AnimBool::Upsell) && !ui().isBusy; }, 3));
    back();  // offer panel over the menu: back to the menu
    ASSERT_TRUE(advanceUntil([&] { return menuReady(); }, 3));
    EXPECT_FALSE(ui().CheckIfBusy(AnimBool::Upsell));
    startPaid();
    // The flag is set by hand to stand for a running screen routine, and taken back before
    // loseRun, whose waits need it to be false.
    ui().isBusy = true;
    back();  // ignored while a screen routine runs
    EXPECT_FALSE(ui().CheckIfBusy(AnimBool::Popup));
    ui().isBusy = false;
    loseRun();
    back();  // game over: to the main menu
    ASSERT_TRUE(advanceUntil([&] { return menuReady(); }, 5));
    EXPECT_EQ(gm().currentState, GameState::Inactive);
    EXPECT_FALSE(eng().quitRequested());
}

TEST_F(HighLowSceneTest, NoSkipTimingStallsARun) {
    // The moments run from the very start of the intro to 3 seconds in, so that the skip falls
    // before, between and after the steps of the animation. Each pass loads the scene anew.
    for (double skipAt : {0.0, 0.02, 0.2, 0.35, 0.6, 1.0, 1.9, 2.35, 2.7, 3.0}) {
        SCOPED_TRACE(skipAt);
        openMenu(2, true);
        ASSERT_TRUE(tap("HighLow/Canvas/MainMenu/PlayButton"));
        ASSERT_TRUE(advanceUntil([&] { return ui().CheckIfBusy(AnimBool::Feedback); }, 3));
        advance(skipAt);
        ui().DisableFeedback();
        ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 6));
        // And at a level change: the sweep and the intro meet whatever the skip.
        correctGuesses(12);
        ASSERT_TRUE(advanceUntil([&] { return ui().CheckIfBusy(AnimBool::Feedback); }, 3));
        advance(skipAt);
        ui().DisableFeedback();
        ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 6));
        EXPECT_EQ(gm().CurrentLvl(), 2);
        // One card in the dealer's hand and one view on the table show that the old level's cards
        // were swept away and the new first card was dealt exactly once.
        EXPECT_EQ(gm().dealer->dealerHand.cards.size(), 1u);
        EXPECT_EQ(HandUI::instance->cards.size(), 1u);
    }
}

TEST_F(HighLowSceneTest, RetryAfterANoWinRunStartsLevelOneAfterTheSweep) {
    openMenu(4);
    startPaid();
    // Without forfeit the cheated guesses would leave winnings, and the screen would offer COLLECT
    // instead of TRY AGAIN.
    loseRun(true);  // as if nothing had been won
    EXPECT_TRUE(shown("HighLow/Canvas/GameOver/Panel/TryAgainButton"));
    EXPECT_EQ(node("HighLow/Canvas/GameOver/Panel/Count")->get<engine::Text>()->text(), "You Have Not Recived Any Coin");
    ASSERT_TRUE(tap("HighLow/Canvas/GameOver/Panel/TryAgainButton"));
    ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
    EXPECT_EQ(GamePrefs::instance->Retries(), 1);
    EXPECT_EQ(gm().CurrentLvl(), 1);
    // Level 1 has 13 cards and one is dealt. The four diamonds pay for two starts at 2 each, the
    // first game and the retry, so none are left.
    EXPECT_EQ(gm().dealer->CardsLeft(), 12);
    EXPECT_EQ(HandUI::instance->cards.size(), 1u);
    EXPECT_EQ(Diamond_Manager::Daimond, 0);
}

TEST_F(HighLowSceneTest, LongCheatRunUsesOnlyTheStockAndShowsNoViewTwice) {
    openMenu(2, true);
    startPaid();
    CardPool& pool = *CardPool::instance;
    HandUI& hand = *HandUI::instance;
    for (int g = 0; g < 60; ++g) {
        ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
        guess(g % 2 == 0);
        // One set takes the views of the pool and then those of the hand, so a failed insert means
        // a view is listed twice, in one list or across both. Such a view would be dealt out while
        // still on the table.
        std::set<CardUI*> seen;
        for (CardUI* v : pool.cardPool) EXPECT_TRUE(seen.insert(v).second);
        for (CardUI* v : hand.cards) EXPECT_TRUE(seen.insert(v).second) << "a view in the pool and the hand";
    }
    // The pool can make more views when it runs dry. None created after 60 guesses shows that the
    // 8 it starts with are all returned in time.
    EXPECT_EQ(pool.created, 0);
    EXPECT_EQ(pool.allViews.size(), 8u);
    // A reset in the middle of a flight and a fade returns every view once.
    ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
    guess(true);
    // Two frames after the guess the cards are still moving, which is the moment when a view could
    // be lost or returned twice. After the reset each one must also be opaque again and no longer
    // marked as set, or it would show up wrong when next dealt.
    step(2);
    hand.Reset(true);
    advance(1);
    EXPECT_EQ(pool.cardPool.size(), 8u);
    std::set<CardUI*> unique(pool.cardPool.begin(), pool.cardPool.end());
    EXPECT_EQ(unique.size(), 8u);
    for (CardUI* v : pool.cardPool) {
        EXPECT_EQ(v->where, CardUI::Where::Pool);
        EXPECT_FLOAT_EQ(v->alpha(), 1.f);
        EXPECT_FALSE(v->isSet);
    }
}

TEST_F(HighLowSceneTest, LandedCardShowsItsFaceInItsColour) {
    openMenu(2, true);
    startPaid();
    CardUI* top = HandUI::instance->newest();
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->isSet);
    const bool red = top->card.suit == Suit::Hearts || top->card.suit == Suit::Diamonds;
    EXPECT_EQ(top->rankImage->color(), red ? CardUI::kRed : CardUI::kBlack);
    EXPECT_EQ(CardSpriteManager::assetName(top->rankImage->picture()), rankName(top->card.rank));
    EXPECT_EQ(CardSpriteManager::assetName(top->suitImage->picture()), suitName(top->card.suit));
    EXPECT_TRUE(CardSpriteManager::instance->GetSprite("CARD_BACK"));
    // Without a suit there is no face to show, so the view turns to the card back and counts as
    // not set, whatever rank is passed.
    top->SetCardUI(Rank::Seven, Suit::None);
    EXPECT_FALSE(top->isSet);
    EXPECT_EQ(CardSpriteManager::assetName(top->cardImage->picture()), "card_back");
}

TEST_F(HighLowSceneTest, OnePopupPerGuessShowsItsOwnMultiplier) {
    openMenu(2, true);
    startPaid();
    correctGuesses(11);  // the eleventh is worth 2
    auto* t1 = node("HighLow/Canvas/InGame/ScorePopups/Popup1/Text")->get<engine::Text>();
    auto* t2 = node("HighLow/Canvas/InGame/ScorePopups/Popup2/Text")->get<engine::Text>();
    // Ten guesses score 1 each and the eleventh 2, which gives the 12 checked below. The popups
    // take turns on two nodes, so either of them may hold the last text.
    EXPECT_TRUE(t1->text() == "+2" || t2->text() == "+2");
    EXPECT_EQ(GamePrefs::instance->Score(), 12);
}

TEST_F(HighLowSceneTest, AchievementsThroughTheGamesService) {
    openMenu(2, true);
    startPaid();
    // Four levels in a cheat run.
    for (int level = 1; level <= 4; ++level) {
        // A level's first card takes no guess, so the levels need 12, 25, 38 and 51 guesses. The
        // loop must not ask for more, or it would play into the next level.
        const int guesses = 13 * std::min(level, 4) - 1;
        correctGuesses(guesses);
        ASSERT_TRUE(advanceUntil([&] { return logged("HighLow level " + std::to_string(level) + " completed"); }, 10));
    }
    for (const char* a : {"achievement_your_first_suit", "achievement_halfway_there", "achievement_time_for_a_deck",
                          "achievement_luck_or_skill"})
        EXPECT_EQ(games->count(a), 1u) << a;
    EXPECT_EQ(games->count("achievement_close_call"), 0u);
    EXPECT_TRUE(logged("HighLow level 5: "));

    // Retries: only the tenth.
    games->unlocked.clear();
    // RetryGame is called directly, eleven times. The tenth call unlocks the achievement and the
    // eleventh must not unlock it again.
    for (int i = 0; i < 11; ++i) gm().RetryGame();
    EXPECT_EQ(games->unlocked, std::vector<std::string>{"achievement_retry_retry_retry"});

    // Card pairs judged correct.
    struct Case {
        CardNew prev, next;
        std::vector<std::string> unlocks;
    } cases[] = {
        {{Suit::Clubs, Rank::King}, {Suit::Hearts, Rank::Ace}, {"achievement_risk_and_reward"}},
        {{Suit::Clubs, Rank::Three}, {Suit::Hearts, Rank::Two}, {"achievement_risk_and_reward"}},
        {{Suit::Clubs, Rank::Seven}, {Suit::Hearts, Rank::Seven}, {"achievement_dont_panic"}},
        {{Suit::Clubs, Rank::Ace}, {Suit::Hearts, Rank::King}, {}},
    };
    for (const auto& c : cases) {
        games->unlocked.clear();
        // The hand is emptied and filled with the pair, since CheckAnswer judges the last two
        // cards. The cheat is still on from openMenu, so Higher is accepted even for three to two,
        // and what unlocks depends on the cards and not on the button.
        DealerHand& h = gm().dealer->dealerHand;
        h.Reset();
        h.AddCard(c.prev);
        h.AddCard(c.next);
        gm().CheckAnswer(Result::Higher);
        EXPECT_EQ(games->unlocked, c.unlocks);
    }
}

TEST_F(HighLowSceneTest, ThreeReloadsLeaveOneHandlerPerLiveSubscriber) {
    openMenu(2);
    const size_t correct = GameManagerNew::PlayerCorrectAnswer.size();
    const size_t over = GameManagerNew::GameOver.size();
    const size_t turns = GameManagerNew::DealersTurn.size();
    const size_t dealt = HandUI::DealtCards.size();
    const size_t empty = DeckNew::EmptyDeck.size();
    // Each load destroys one scene and builds another. A subscriber that failed to remove its
    // handler would raise the counts by one a time and, worse, leave a call into a destroyed
    // object.
    for (int i = 0; i < 3; ++i) openMenu(2);
    EXPECT_EQ(GameManagerNew::PlayerCorrectAnswer.size(), correct);
    EXPECT_EQ(GameManagerNew::GameOver.size(), over);
    EXPECT_EQ(GameManagerNew::DealersTurn.size(), turns);
    EXPECT_EQ(HandUI::DealtCards.size(), dealt);
    EXPECT_EQ(DeckNew::EmptyDeck.size(), empty);
    // Scorer, achievements, screens and sound follow correct answers (and the do-nothing one).
    EXPECT_EQ(correct, 5u);
    // With the scene gone only the do-nothing handler remains on these two events, so the four
    // others on correct answers were removed by their owners.
    eng().reset();
    EXPECT_EQ(GameManagerNew::PlayerCorrectAnswer.size(), 1u);
    EXPECT_EQ(GameManagerNew::GameOver.size(), 1u);
}

TEST_F(HighLowSceneTest, WrongGuessShakesEvenWithVibrationOffAndTheCanvasComesBack) {
    openMenu(2);
    GamePrefs::instance->Vibration(false);
    startPaid();
    engine::Haptics::clear();
    loseRun();
    EXPECT_TRUE(std::find(engine::Haptics::calls().begin(), engine::Haptics::calls().end(), "vibrate") ==
                engine::Haptics::calls().end());
    EXPECT_FALSE(ScreenShake::instance->shaking());
    // The shake moves the canvas itself. If it ended anywhere but at the origin, the whole screen
    // would stay shifted for the next game.
    EXPECT_EQ(node("HighLow/Canvas")->localPosition(), engine::Vec3(0, 0, 0));
    // The game-over clip starts once although the game over is raised twice.
    size_t overClips = std::count(engine::Audio::history().begin(), engine::Audio::history().end(),
                                  std::string("sounds/hl_game_over.wav"));
    EXPECT_EQ(overClips, 1u);
    EXPECT_EQ(loggedCount("HighLow game over:"), 1u);
}

TEST_F(HighLowSceneTest, AnIntroPanelWithoutImagesSaysSoAndFollowsNothing) {
    // The panel is built without the image nodes it expects. It has to log that and subscribe to
    // nothing, because a handler on a half-built panel would run at the next wrong answer or
    // level-up.
    eng().registerScene("Bare", [](Node& root) { root.addChild("Intro").add<Feedback>(); });
    const size_t wrong = GameManagerNew::PlayerWrongAnswer.size(), levelUp = GameManagerNew::ResetLvlUp.size();
    load("Bare");
    EXPECT_TRUE(logged(Feedback::kMissingImages));
    EXPECT_EQ(GameManagerNew::PlayerWrongAnswer.size(), wrong);
    EXPECT_EQ(GameManagerNew::ResetLvlUp.size(), levelUp);
}

// Voices that keep playing until stopped, so the three sources stay busy.
class BusyAudio : public engine::AudioBackend {
public:
    // Voice numbers start at 1 and are not used twice, so a voice that was stopped cannot be
    // mistaken for a later one. A voice counts as playing until stop takes it out of the set.
    int play(const engine::AudioClip&, float, bool) override { playing.insert(next); return next++; }
    void stop(int v) override { playing.erase(v); }
    bool isPlaying(int v) const override { return playing.count(v) > 0; }
    void setVolume(int, float) override {}
    std::set<int> playing;
    int next = 1;
};

TEST_F(HighLowSceneTest, FourEffectsOnThreeBusySources) {
    // Audio takes ownership of the backend. It is put in place before the scene loads so that
    // every voice of the scene comes from it, and it is taken out again at the end for the tests
    // that follow.
    engine::Audio::setBackend(std::make_unique<BusyAudio>());
    openMenu(2);
    SoundManagerNew& s = *SoundManagerNew::instance;
    s.SetAndPlay(s.levelUp);
    s.SetAndPlay(s.pointEarned);
    s.SetAndPlay(s.dealCard);
    EXPECT_EQ(s.source->clip.path, s.levelUp.path);
    EXPECT_EQ(s.source2->clip.path, s.pointEarned.path);
    EXPECT_EQ(s.source3->clip.path, s.dealCard.path);
    // All three sources are busy by now, so the fourth effect has to take one over: the first is
    // cut and the other two play on.
    s.SetAndPlay(s.gameOver);
    EXPECT_EQ(s.source->clip.path, s.gameOver.path);  // the first source is cut
    EXPECT_EQ(s.source2->clip.path, s.pointEarned.path);
    EXPECT_TRUE(s.source2->isPlaying());
    s.SetAudioMute(true);
    EXPECT_EQ(s.source3->volume(), 0.f);
    engine::Audio::setBackend(nullptr);
}

TEST_F(HighLowSceneTest, AutoplayedGuessesAgreeWithTheirCards) {
    HighLowAutoplay::sAutoplay = true;
    HighLowAutoplay::sQuitAfterGames = 3;
    engine::Store::instance().setInt("Daimond", 10);
    load("HighLow");
    // Three games at 2 diamonds each need 6 of the 10, so the run cannot stop for lack of
    // diamonds. The limit is simulated time.
    ASSERT_TRUE(advanceUntil([&] { return eng().quitRequested(); }, 300));
    EXPECT_EQ(eng().exitCode(), 0);
    int previous = -1, current = -1, guesses = 0;
    for (const std::string& l : engine::Log::captured()) {
        int rank = 0, a = 0, b = 0;
        char suit[16], said[16], was[16], verdict[16];
        // The widths of 15 leave room for the closing zero in the 16-byte buffers. The number of
        // fields read tells a deal line from a guess line, so a line of another kind matches
        // neither.
        if (std::sscanf(l.c_str(), "HighLow deal %d %15[A-Za-z],", &rank, suit) == 2) {
            previous = current;
            current = rank;
        } else if (std::sscanf(l.c_str(), "HighLow guess %15s %d -> %d: %15s %15[a-z],", said, &a, &b, was, verdict) == 5) {
            ++guesses;
            // A card is logged before the guess on it. After deals of 7 and then 11, previous is 7
            // and current 11, and the guess line has to read 7 -> 11.
            EXPECT_EQ(a, previous) << l;
            EXPECT_EQ(b, current) << l;
            const char* truth = b > a ? "Higher" : b < a ? "Lower" : "Equal";
            EXPECT_STREQ(was, truth) << l;
            // The verdict is worked out again from the two ranks alone, so the test does not lean
            // on the rules it checks. A tie makes either guess right.
            const bool right = std::string(said) == truth || std::string(truth) == "Equal";
            EXPECT_STREQ(verdict, right ? "correct" : "wrong") << l;
        } else if (l.rfind("HighLow level ", 0) == 0 && l.find(" cards") != std::string::npos) {
            // A new level starts a new hand, and its first card has no card before it. Without the
            // reset, the last card of the old level would pass for its predecessor.
            previous = current = -1;
        }
    }
    EXPECT_GT(guesses, 3);
    EXPECT_EQ(HighLowAutoplay::sGamesOver, 3);
}

// What a second reader of the store's file sees: what a game killed now would come back to.
std::string onDisk(const std::string& path, const char* key) {
    // A separate read-only connection sees what has been committed to the file and nothing the
    // game still holds in memory. A missing file, table or key all give \"(none)\".
    sqlite3* db = nullptr;
    std::string v = "(none)";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) v = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        // The statement is finalized before the connection closes, since an open statement would
        // keep sqlite3_close from closing it. Both calls accept a null pointer, and the close is
        // needed even after a failed open.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return v;
}

// Searches from the newest line back, because the same head is logged at each save and the last
// one counts. Without a match it returns an empty string, which then fails the comparison instead
// of stopping the test.
std::string lastLogged(std::string_view head) {
    const auto& lines = engine::Log::captured();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (it->rfind(head, 0) == 0) return *it;
    return "";
}

TEST_F(HighLowSceneTest, EverySaveIsOnDiskWhenLoggedAndAFinishedRunIsPaidAtItsGameOver) {
    // The process number in the name keeps test runs that go on at the same time from sharing a
    // file. A leftover with the same name is removed before opening.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("mindi_hl_saves_" + std::to_string(::getpid()) + ".sqlite3")).string();
    std::filesystem::remove(path);
    ASSERT_TRUE(engine::Store::instance().open(path));
    GameManagerValues::mChips = 1000;
    engine::Store::instance().setInt("chips", 1000);
    openMenu(5);
    // Builds the line the log should hold from the values on disk. If a save were logged before
    // its commit, the two would differ.
    auto diskMatchesLog = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(lastLogged("saveHighLow: "),
                  "saveHighLow: chips: " + onDisk(path, "chips") + ", Daimond: " + onDisk(path, "Daimond"));
    };
    ASSERT_TRUE(tap("HighLow/Canvas/MainMenu/PlayButton"));
    // Just one frame passes between the tap and the look at the file, so the 5 - 2 = 3 diamonds
    // have to be written as part of the charge.
    step();
    EXPECT_EQ(onDisk(path, "Daimond"), "3") << "the charge waits for the store's schedule";
    diskMatchesLog("after the charge");

    ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
    winThenLose(3);
    const int won = GameManagerNew::lastRunWinnings;
    ASSERT_GE(won, 1500);
    // Killed on the game-over screen, before COLLECT: the winnings are already kept.
    EXPECT_EQ(onDisk(path, "chips"), std::to_string(1000 + won));
    diskMatchesLog("at the game over");
    EXPECT_TRUE(shown("HighLow/Canvas/GameOver/Panel/Note"));

    ASSERT_TRUE(tap("HighLow/Canvas/GameOver/Panel/DoubleCollectButton"));
    EXPECT_TRUE(AdRewardManager::grant(AdRewardManager::kDubbleCoinHighlow));
    EXPECT_EQ(onDisk(path, "chips"), std::to_string(1000 + 2 * won));
    diskMatchesLog("after the double");
    ASSERT_TRUE(advanceUntil([&] { return menuReady(); }, 5));
    EXPECT_EQ(GameManagerValues::mChips, 1000 + 2 * won);
    EXPECT_EQ(loggedCount("HighLow collect "), 1u);
    // The store lets go of the file before it is deleted. The two other names are the side files
    // SQLite keeps next to a database in write-ahead mode.
    engine::Store::instance().close();
    std::filesystem::remove(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
}

TEST_F(HighLowSceneTest, EveryRunIsScoredAndSubmittedOnceHoweverItEnds) {
    enum class End { WrongGuess, PauseMenu, SceneLeftInPlay };
    for (End end : {End::WrongGuess, End::PauseMenu, End::SceneLeftInPlay}) {
        SCOPED_TRACE(int(end));
        games->submitted.clear();
        // A stored best of 1 is beaten by any run of three right guesses, so each of the three
        // endings has to write a new high score.
        engine::Store::instance().setInt("highscore", 1);
        openMenu(2, true);
        startPaid();
        correctGuesses(3);
        ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
        if (end == End::WrongGuess) {
            loseRun();
        } else if (end == End::PauseMenu) {
            back();
            ASSERT_TRUE(advanceUntil([&] { return ui().CheckIfBusy(AnimBool::Popup) && !ui().isBusy; }, 3));
            ASSERT_TRUE(tap("HighLow/Canvas/Popup/Panel/MenuButton"));
            ASSERT_TRUE(advanceUntil([&] { return menuReady(); }, 5));
        }
        // The score is read while GamePrefs still exists; the reset below destroys the scene. In
        // that last case the teardown itself has to save and submit the score, once.
        const int score = GamePrefs::instance->Score();
        ASSERT_GT(score, 1);
        if (end == End::SceneLeftInPlay) eng().reset();
        else EXPECT_EQ(node("HighLow/Canvas/InGame/Highscore")->get<engine::Text>()->text(), std::to_string(score));
        EXPECT_EQ(engine::Store::instance().getInt("highscore"), score);
        ASSERT_EQ(games->submitted.size(), 1u);
        EXPECT_EQ(games->submitted[0].first, score);
        EXPECT_EQ(games->submitted[0].second, GPGSConstants::leaderboard_highscores);
    }
}

TEST_F(HighLowSceneTest, TryAgainWithoutDiamondsSaysSoOnTheGameOverScreenAndOffersTheVideo) {
    openMenu(2);
    startPaid();
    // The first game used both diamonds and its winnings were forfeited, which brings up the
    // screen with TRY AGAIN and nothing to pay for it.
    loseRun(true);
    ASSERT_EQ(Diamond_Manager::Daimond, 0);
    EXPECT_FALSE(shown("HighLow/Canvas/GameOver/Panel/Refusal"));
    EXPECT_TRUE(shown("HighLow/Canvas/GameOver/Panel/VideoTryAgainButton"));
    ASSERT_TRUE(tap("HighLow/Canvas/GameOver/Panel/TryAgainButton"));
    step();
    ASSERT_TRUE(shown("HighLow/Canvas/GameOver/Panel/Refusal"));
    EXPECT_EQ(node("HighLow/Canvas/GameOver/Panel/Refusal")->get<engine::Text>()->text(), UIManager::kNoDiamondsText);
    ASSERT_TRUE(tap("HighLow/Canvas/GameOver/Panel/VideoTryAgainButton"));
    EXPECT_TRUE(logged("PlayHighLow"));
    // The video pays for the retry, so the game starts with 0 diamonds. It still counts as one
    // retry, while the refused tap before it counted as none.
    EXPECT_TRUE(AdRewardManager::grant(AdRewardManager::kPlayHighLow));
    ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
    EXPECT_EQ(loggedCount("HighLow start: video"), 1u);
    EXPECT_EQ(GamePrefs::instance->Retries(), 1);
    // The next game over starts with its line cleared.
    loseRun(true);
    EXPECT_FALSE(shown("HighLow/Canvas/GameOver/Panel/Refusal"));
}

// Texts drawn now under `root` whose line is wider than their box, and button labels that break
// into two lines.
void overflowing(Node& n, std::vector<std::string>& out) {
    // An inactive node hides its whole subtree, so the walk can stop here. Texts on hidden screens
    // are not measured.
    if (!n.activeInHierarchy()) return;
    const auto* t = n.get<engine::Text>();
    const bool onButton = n.parent() && n.parent()->get<engine::Button>();
    if (t && !t->text().empty() && (!t->wrap || onButton)) {
        // A text on one line is measured as it is drawn, at the size it was fitted to. A wrapping
        // button label is measured whole at its own size, because being wider than the box means
        // that it breaks. Half a unit is allowed for rounding.
        const engine::FittedLine& line = t->fitted();
        const float width = t->wrap ? engine::measureText(t->text(), t->fontSize(), t->bold)
                                    : engine::measureText(line.text, line.fontSize, t->bold);
        if (width > n.size().x + 0.5f) out.push_back(n.path());
    }
    for (const auto& c : n.children()) overflowing(*c, out);
}

TEST_F(HighLowSceneTest, TheLosingCardStaysInSightOneLifeIsShownAndEveryLineFits) {
    engine::SdlFront front;
    ASSERT_TRUE(front.init(offscreenFront()));
    std::vector<std::string> wide;
    openMenu(1);
    EXPECT_EQ(node("HighLow/Canvas/MainMenu/Price")->get<engine::Text>()->text(), UIManager::kNoDiamondsText);
    openMenu(2);
    // Measured twice, once over the menu and once over the game-over screen, into one list. An
    // empty list at the end covers both.
    overflowing(*node("HighLow/Canvas"), wide);
    startPaid();
    auto heartsShown = [&] {
        int n = 0;
        for (const auto& c : node("HighLow/Canvas/InGame/Lives")->children()) n += c->activeInHierarchy();
        return n;
    };
    EXPECT_EQ(heartsShown(), 1);
    winThenLose(2);
    step();
    EXPECT_EQ(heartsShown(), 0) << "the one life is gone";
    overflowing(*node("HighLow/Canvas"), wide);
    EXPECT_TRUE(wide.empty()) << ::testing::PrintToString(wide);

    CardUI* losing = HandUI::instance->newest();
    ASSERT_TRUE(losing && losing->node().activeInHierarchy());
    const engine::Rect card = eng().windowRect(losing->node());
    const engine::Rect panel = eng().windowRect(*node("HighLow/Canvas/GameOver/Panel"));
    // Two rectangles are apart when one lies wholly to the left, right, above or below the other;
    // any one of the four is enough.
    EXPECT_TRUE(card.x + card.w <= panel.x || panel.x + panel.w <= card.x || card.y + card.h <= panel.y ||
                panel.y + panel.h <= card.y)
        << "the panel covers the losing card";
    // Nothing of the game-over screen darkens it either.
    const size_t at = size_t(card.y + card.h / 2) * 1280 + size_t(card.x + card.w / 2);
    front.render();
    const uint32_t withScreen = front.readPixels()[at];
    node("HighLow/Canvas/GameOver")->setActive(false);
    front.render();
    EXPECT_EQ(front.readPixels()[at], withScreen);
    // The screen is switched back on before the back key, which has to act on the game-over screen
    // as the player sees it.
    node("HighLow/Canvas/GameOver")->setActive(true);
    // The menu after a game that used the last diamonds still names a price.
    back();
    ASSERT_TRUE(advanceUntil([&] { return menuReady(); }, 5));
    EXPECT_EQ(node("HighLow/Canvas/MainMenu/Price")->get<engine::Text>()->text(), UIManager::kNoDiamondsText);
    front.shutdown();
}

} // namespace

// On a keyboard: Up or H guesses higher, Down or L lower, each only while its button could be
// pressed; Escape pauses and resumes, while the phone's back key leaves the pause as it is.
TEST_F(HighLowSceneTest, KeysGuessAndEscapeTogglesThePause) {
    openMenu(4, true);
    startPaid();
    const auto dealt = [&] { return gm().dealer->dealerHand.cards.size(); };
    for (const char* key : {"Up", "H", "Down", "L"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
        const size_t before = dealt();
        eng().pressKey(key);
        // Each accepted guess deals the next card, so a longer hand is proof that the key worked.
        // Four guesses stay well within the 13 cards of level 1, so no level change empties the
        // hand meanwhile.
        ASSERT_TRUE(advanceUntil([&] { return dealt() > before; }, 5)) << "the key made a guess";
        gm().devCheats = true;
    }
    ASSERT_TRUE(advanceUntil([&] { return playerTurn(); }, 10));
    eng().pressKey("Escape");
    ASSERT_TRUE(advanceUntil([&] { return ui().CheckIfBusy(AnimBool::Popup) && !ui().isBusy; }, 3));
    // The count is taken once the pause is fully open and serves twice: it must stay the same
    // while the panel is up, and it must grow with the first guess after it closes.
    const size_t paused = dealt();
    eng().pressKey("Up");
    advance(1);
    EXPECT_EQ(dealt(), paused) << "no guess under the pause panel";
    back();
    advance(1);
    EXPECT_TRUE(ui().CheckIfBusy(AnimBool::Popup)) << "the phone's back key leaves the pause";
    eng().pressKey("Escape");
    ASSERT_TRUE(advanceUntil([&] { return !ui().CheckIfBusy(AnimBool::Popup) && playerTurn(); }, 3));
    advance(0.5);  // the pause panel fades out
    eng().pressKey("L");
    ASSERT_TRUE(advanceUntil([&] { return dealt() > paused; }, 5)) << "playing on after the pause";
}
