#pragma once
#include "state/scene_values.h"
#include "table/result_dialog.h"

// The panel shown when the player's team won a game. It also counts wins for the rate prompt.
class WinDialog final : public ComponentFrom<WinDialog, ResultDialog>, public WinDialogValues {
public:
    static constexpr double kWobbleRepeatWait = 0.8;

    engine::Text* gwcoin = nullptr;    // stored chips
    // What this win pays, on a line of its own ("+500"); empty when it pays nothing. Set by the
    // table before show(); the wallet texts keep showing the stored balance.
    engine::Text* mPrizeLine = nullptr;
    int mPrize = 0;
    engine::Text* gwdimond = nullptr;  // stored diamonds

    void update() override;
    void setPrize(int prize);
    double wobbleRepeatWait() const override { return kWobbleRepeatWait; }

protected:
    engine::Text* coinText() const override { return gwcoin; }
    engine::Text* diamondText() const override { return gwdimond; }
    void counted() override;
};

// Root "WinDialog" with the sliding "Panel": "Panel/OurTeam", "Panel/TheirTeam",
// "Panel/OurMindis", "Panel/TheirMindis", "Panel/OurHands", "Panel/TheirHands", "Panel/Coins",
// "Panel/Chips", "Panel/Diamonds", "Panel/SingleRow", "Panel/DoubleRow".
engine::Node& buildWinDialog(engine::Node& parent, ResultDialogSetup setup = {});
