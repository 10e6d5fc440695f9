#pragma once
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/ui.h"

// The diamonds counter, and the owner of the process-wide diamonds balance.
class Diamond_Manager : public engine::ComponentOf<Diamond_Manager> {
public:
    // The registered counter; a new one registers when none is, or the registered one is gone.
    static inline Diamond_Manager* Instance = nullptr;
    // Working diamonds balance, kept in step with the stored "Daimond".
    static inline int Daimond = 0;

    engine::Text* Daimontxt = nullptr;      // the counter
    engine::Node* DimondPenal = nullptr;    // success panel of the free-diamond video
    engine::Node* Loading = nullptr;        // loading panel

    // Registers, loads (or creates) the balance and shows it.
    void awake() override;
    // Shows the balance again every frame.
    void update() override;
    void onDestroy() override;

    // The free-diamond video paid out: show its success panel.
    void Dimond_Suc_Penal();
    // Collect button of that panel: credit 5 diamonds, hide the panel.
    void add();
    // A home button: loading panel, then the lobby 1 s later.
    void Home();

    static constexpr int kVideoDiamonds = 5;

private:
    void showBalance();
    engine::Routine goHome();

    engine::Routines routines;
};
