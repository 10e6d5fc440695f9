#include "state/diamond_manager.h"

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/text_util.h"
#include "platform/time.h"
#include "state/own_keys.h"
#include "state/shown_balance.h"
#include "state/wallet.h"

void Diamond_Manager::awake() {
    if (!Instance) Instance = this;
    Daimond = wallet::loadOrCreateDiamonds();
    showBalance();
}

void Diamond_Manager::update() { showBalance(); }

void Diamond_Manager::onDestroy() {
    // Only the registered counter clears the pointer, so destroying another one leaves it
    // registered.
    if (Instance == this) Instance = nullptr;
}

void Diamond_Manager::showBalance() {
    if (Daimontxt) Daimontxt->setText(engine::groupDigits(shown_balance::diamonds()));
}

void Diamond_Manager::Dimond_Suc_Penal() {
    // Earned: kept until collected, so a game that ends first shows the panel at the next start.
    wallet::write(own_keys::due_free_diamonds, 1);
    if (DimondPenal) DimondPenal->setActive(true);
}

void Diamond_Manager::add() {
    // The panel is the proof of the payout: collecting twice pays once.
    if (DimondPenal && !DimondPenal->activeSelf()) return;
    wallet::creditDiamonds(Daimond, kVideoDiamonds);
    wallet::write(own_keys::due_free_diamonds, 0);  // flushed with the credit
    engine::Log::write("Diamonds collected: " + std::to_string(Daimond));
    showBalance();
    if (DimondPenal) DimondPenal->setActive(false);
}

void Diamond_Manager::Home() { routines.start(goHome()); }

engine::Routine Diamond_Manager::goHome() {
    if (Loading) Loading->setActive(true);
    engine::Log::write("Home: " + std::to_string(engine::Time::time()));
    co_await engine::wait(1.0);
    engine::Engine::instance().loadScene("TitleScene");
}
