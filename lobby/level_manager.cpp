/*
 * Keeps the lobby's chips balance in step with the store and decides who may sit at a table. open
 * compares the balance with the table's stake, then either shows the too-few-chips panel or
 * records the index in lvlcount and hands over to the title scene's script. Nothing is paid at
 * that point: chargeTable takes the stake in a later call.
 */
#include "lobby/level_manager.h"

#include "platform/catalogue.h"

#include "lobby/title_scene_script.h"
#include "state/wallet.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/text_util.h"
#include "services/constants_new.h"
#include "state/scene_values.h"

void Level_Manager::awake() {
    if (ConstantsNew::isNetworkReachable()) {
        engine::Log::write("Data On");
        if (NoInternet) NoInternet->setActive(false);
    } else {
        engine::Log::write("Data Off");
    }
    // lvlcount outlives the scene, so a table chosen on an earlier visit is cleared here.
    lvlcount = kNoTable;
    wallet::grantFirstRunChips(GameManagerValues::mChips);
}

void Level_Manager::update() {
    if (engine::Input::backDown() && NoInternet) NoInternet->setActive(false);
    // In the lobby the store leads: the working balance and the counter follow it every frame.
    GameManagerValues::mChips = wallet::readInt(wallet::keys::chips);
    if (Coinset) Coinset->setText(engine::groupDigits(wallet::readInt(wallet::keys::chips)));
}

// The city fields start one place behind the index: index 1 has kCityStakes[0], index 6 has
// kCityStakes[5].
int Level_Manager::stakeOf(int index) const {
    switch (index) {
    case 0: return kGeneralStake;
    case 1: return delhichips;
    case 2: return dubaichips;
    case 3: return londonchips;
    case 4: return thailandchips;
    case 5: return sydeychips;
    case 6: return newyorkchips;
    default: return 0;
    }
}

void Level_Manager::open(int index) {
    const int stake = stakeOf(index);
    // A refusal returns before lvlcount changes. The index has to be 0 to 6 for the name lookup,
    // as the table methods pass it.
    if (!wallet::covers(GameManagerValues::mChips, stake)) {
        if (mNocoinMessage)
            mNocoinMessage->setText(engine::fill(engine::tr("You need {1} chips to sit at the {2} table."),
                                                 {engine::groupDigits(stake), engine::tr(kTableNames[index])}));
        if (Nocoin_penal) Nocoin_penal->setActive(true);
        return;
    }
    lvlcount = index;
    if (TitleSceneScript::Instance) TitleSceneScript::Instance->onPlay();
}

// Not checked again: the table was opened only with the stake covered.
void Level_Manager::OnPlayGanralGame() { wallet::debitChips(GameManagerValues::mChips, kGeneralStake); }

void Level_Manager::chargeTable(int index) {
    switch (index) {
    case 0: OnPlayGanralGame(); break;
    case 1: OnDelhiplayGame(); break;
    case 2: OnDubaiPlayGame(); break;
    case 3: OnLondonPlayGame(); break;
    case 4: OnThailandPlayGame(); break;
    case 5: OnSayndyPlayGame(); break;
    case 6: OnNewyorkPlayGame(); break;
    default: break;
    }
}

void Level_Manager::chargeCity(int stake) {
    // Unlike table 0, a city compares the balance with the stake again and leaves it untouched if
    // it falls short.
    if (!wallet::covers(GameManagerValues::mChips, stake)) return;
    wallet::debitChips(GameManagerValues::mChips, stake);
}

void Level_Manager::PanelOPen() {
    if (NoInternet) NoInternet->setActive(true);
}

void Level_Manager::back() {
    if (NoInternet) NoInternet->setActive(false);
}

void Level_Manager::closeNocoin() {
    if (Nocoin_penal) Nocoin_penal->setActive(false);
}
