#pragma once
// The lobby's table list: which table the player sits at, what it costs to sit down, and the
// chips balance while the lobby is open. The table index crosses scenes through lvlcount.
#include "state/scene_values.h"
#include "state/stakes.h"
#include "platform/ui.h"

class Level_Manager : public engine::ComponentOf<Level_Manager>, public Level_ManagerValues {
public:
    engine::Text* Coinset = nullptr;
    engine::Node* NoInternet = nullptr;
    engine::Node* Nocoin_penal = nullptr;
    // What the too-few-chips panel says; optional.
    engine::Text* mNocoinMessage = nullptr;

    int delhichips = kCityStakes[0];
    int dubaichips = kCityStakes[1];
    int londonchips = kCityStakes[2];
    int thailandchips = kCityStakes[3];
    int sydeychips = kCityStakes[4];
    int newyorkchips = kCityStakes[5];

    void awake() override;
    void update() override;

    // Opening a table: needs a balance that covers its stake, then the mode dialog opens.
    void Ganral() { open(0); }
    void Delhi() { open(1); }
    void Dubai() { open(2); }
    void London() { open(3); }
    void Thailand() { open(4); }
    void Sayndy() { open(5); }
    void Newyork() { open(6); }

    // Entry charges, taken once the mode is picked.
    void OnPlayGanralGame();
    void OnDelhiplayGame() { chargeCity(delhichips); }
    void OnDubaiPlayGame() { chargeCity(dubaichips); }
    void OnLondonPlayGame() { chargeCity(londonchips); }
    void OnThailandPlayGame() { chargeCity(thailandchips); }
    void OnSayndyPlayGame() { chargeCity(sydeychips); }
    void OnNewyorkPlayGame() { chargeCity(newyorkchips); }

    // A city mode picked without a confirmed connection: the panel says so, whatever the
    // device reports (a silent refusal looked like a dead button).
    void PanelOPen();
    void back();
    void closeNocoin();

    // The entry charge of a table index, by the operation of that table.
    void chargeTable(int index);

    // Stake of a table index as this list charges it; 0 for no table.
    int stakeOf(int index) const;

private:
    void open(int index);
    void chargeCity(int stake);
};
