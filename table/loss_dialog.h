#pragma once
#include "table/result_dialog.h"

// The panel shown when the opponents won a game.
class LossDialog final : public ComponentFrom<LossDialog, ResultDialog> {
public:
    static constexpr double kWobbleRepeatWait = 1.0;

    engine::Text* gocoin = nullptr;    // stored chips
    engine::Text* godimond = nullptr;  // stored diamonds

    double wobbleRepeatWait() const override { return kWobbleRepeatWait; }

protected:
    engine::Text* coinText() const override { return gocoin; }
    engine::Text* diamondText() const override { return godimond; }
};

// Root "LossDialog", laid out as the win dialog.
engine::Node& buildLossDialog(engine::Node& parent, ResultDialogSetup setup = {});
