/*
 * Plays High-Low by reacting to game events and tapping the real buttons. Menu and turn events
 * start routines that wait briefly before acting, while the game-over screen is polled in update()
 * because it can be handled only once the UI is idle. A game limit ends the program, after the
 * payout if the last run won something.
 */
#include "highlow/autoplay.h"

#include "highlow/dealer.h"
#include "highlow/game_manager_new.h"
#include "highlow/rules.h"
#include "highlow/ui_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "state/diamond_manager.h"
#include "state/wallet.h"

using namespace engine;

void HighLowAutoplay::awake() {
    if (!sAutoplay) return;
    // Handlers are registered under this object, which is how onDestroy() finds them; left behind,
    // they would call into a destroyed component.
    GameManagerNew::PlayersTurn.add({this, "guess"}, [this](void*) { routines.start(guessLater()); });
    UIManager::MenuOpened.add({this, "play"}, [this](void*) { routines.start(playLater()); });
    GameManagerNew::ResetGameOnInit.add({this, "newRun"}, [this](void*) { counted_ = false; });
    GameManagerNew::GameOver.add({this, "gameOver"}, [this](void*) {
        if (counted_) return;  // raised twice a death
        counted_ = true;
        ++sGamesOver;
        // Zero or less means no limit; with 3, the third counted game over passes this line.
        if (sQuitAfterGames <= 0 || sGamesOver < sQuitAfterGames) return;
        if (GameManagerNew::lastRunWinnings <= 0) {
            Log::write("HighLow autoplay: " + std::to_string(sGamesOver) + " games played");
            Engine::instance().quit(0);
        } else {
            quitWhenPaid_ = true;
        }
    });
}

void HighLowAutoplay::onDestroy() {
    GameManagerNew::PlayersTurn.removeAll(this);
    UIManager::MenuOpened.removeAll(this);
    GameManagerNew::ResetGameOnInit.removeAll(this);
    GameManagerNew::GameOver.removeAll(this);
}

void HighLowAutoplay::press(Node* button) {
    if (button && button->activeInHierarchy()) Engine::instance().tapNode(*button);
}

bool HighLowAutoplay::cannotPay() const { return !wallet::covers(Diamond_Manager::Daimond, highlow::kDiamondsPerGame); }

void HighLowAutoplay::update() {
    if (!sAutoplay || !ui || !gm) return;
    if (quitWhenPaid_ && ui->paidOut()) {
        quitWhenPaid_ = false;
        Log::write("HighLow autoplay: " + std::to_string(sGamesOver) + " games played");
        Engine::instance().quit(0);
        return;
    }
    // acting_ stays set through the wait in atGameOver(), otherwise each frame of it would start
    // another routine.
    if (!acting_ && !ui->isBusy && !ui->collecting() && ui->CheckIfBusy(AnimBool::GameOver) &&
        gm->currentState == GameState::GameOver) {
        acting_ = true;
        routines.start(atGameOver());
    }
}

Routine HighLowAutoplay::playLater() {
    co_await wait(kScreenSeconds);
    if (cannotPay()) {
        Log::write("HighLow autoplay: not enough diamonds to play");
        Engine::instance().quit(kCannotPayStatus);
        co_return;
    }
    press(playButton);
}

Routine HighLowAutoplay::guessLater() {
    co_await wait(kThinkSeconds);
    // The turn may have changed during the wait, so it is checked again before guessing.
    if (!gm || !dealer || gm->currentTurn != GameTurn::Player) co_return;
    const auto& last = dealer->dealerHand.cards;
    if (last.empty()) co_return;
    const Result guess = highlow::autoplayGuess(last.back(), dealer->undealtCards());
    Node* button = guess == Result::Lower ? lowerButton : higherButton;
    if (button && button->activeInHierarchy() && Engine::instance().tapNode(*button)) co_return;
    // Reached when the button is missing, hidden or its tap is refused, so the guess still goes
    // through.
    if (player) guess == Result::Lower ? player->Lower() : player->Higher();
}

Routine HighLowAutoplay::atGameOver() {
    co_await wait(kScreenSeconds);
    // Cleared before the checks, so an early return lets update() try again.
    acting_ = false;
    if (!ui || !ui->CheckIfBusy(AnimBool::GameOver) || ui->collecting()) co_return;
    if (GameManagerNew::lastRunWinnings > 0) {
        press(collectButton);
        co_return;
    }
    if (cannotPay()) {
        Log::write("HighLow autoplay: not enough diamonds to play");
        Engine::instance().quit(kCannotPayStatus);
        co_return;
    }
    press(tryAgainButton);
}
