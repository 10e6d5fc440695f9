#pragma once
// Coins that fly to a counter: each shows, moves to the middle of the screen, then on to the
// landing point, which shows as they arrive; all fly together. Runs when the object starts
// and each time it is played again.
#include <vector>

#include "platform/node.h"

class coin_Move : public engine::ComponentOf<coin_Move> {
public:
    static constexpr double kToCentreSeconds = 0.4;
    static constexpr double kToCounterSeconds = 0.3;

    std::vector<engine::Node*> mCoinObjects;
    engine::Node* mBetPosition = nullptr;

    void start() override;
    void Play();
};
