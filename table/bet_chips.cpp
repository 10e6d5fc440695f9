/*
 * Flies the chips from their places to the bet spot with tweens, then puts the hidden chips back
 * where they started. Nodes are held as references and tested before use, since they may be gone
 * after a wait.
 */
#include "table/bet_chips.h"

#include <string>

#include "platform/log.h"
#include "platform/tween.h"

namespace bet_chips {

engine::Routine placeYourChips(std::array<engine::NodeRef, 4> coins, engine::NodeRef betPosition,
                               bool* placedAlready, std::function<void()> chipStarts,
                               std::function<int()> balance) {
    if (*placedAlready) co_return;
    *placedAlready = true;

    co_await engine::wait(kFirstWait);

    // A null coin is skipped in both loops, so its zero entry is never used.
    std::array<engine::Vec3, 4> starts{};
    for (size_t k = 0; k < coins.size(); ++k) {
        engine::Node* coin = coins[k].get();
        if (!coin) continue;
        coin->setActive(true);
        starts[k] = coin->position();
        const engine::Vec3 spot = betPosition ? betPosition->position() : engine::Vec3{};
        auto flight = engine::Tweens::sequence(coin);
        flight->append(engine::Tweens::move(*coin, {0, 0, 0}, kToMiddle));
        flight->append(engine::Tweens::move(*coin, spot, kToBet));
        engine::NodeRef chip = coins[k];
        flight->onComplete([chip, betPosition] {
            if (engine::Node* b = betPosition.get()) b->setActive(true);
            if (engine::Node* c = chip.get()) c->setActive(false);
        });
        if (chipStarts) chipStarts();
    }

    // The flights take 0.4 + 0.3 = 0.7 seconds, so after this full second the chips have landed
    // and been hidden before they are moved back.
    co_await engine::wait(kSettle);

    for (size_t k = 0; k < coins.size(); ++k)
        if (engine::Node* coin = coins[k].get()) coin->setPosition(starts[k]);
    engine::Log::write("placeYourChips: " + std::to_string(balance ? balance() : 0));
}

} // namespace bet_chips
