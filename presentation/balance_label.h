#pragma once
// A counter that shows a stored balance, grouped, from its first frame: a label that starts
// at "0" and catches up a frame later reads as a lost balance.
#include "platform/ui.h"
#include "state/wallet.h"

class BalanceLabel : public engine::ComponentOf<BalanceLabel> {
public:
    engine::Text* text = nullptr;
    const wallet::KeyInfo* key = &wallet::keys::chips;
    // Shown as it is enabled, before the frame that first draws it.
    void onEnable() override { show(); }
    void start() override { show(); }
    void update() override { show(); }

private:
    void show();
};
