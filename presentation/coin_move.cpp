/*
 * Lays coins out in a small grid and flies each in two legs, the second started from a callback
 * when the first ends. The callbacks hold node refs, since a coin or the landing point may be gone
 * by then.
 */
#include "presentation/coin_move.h"

#include "platform/tween.h"

void coin_Move::start() { Play(); }

void coin_Move::Play() {
    // Three coins to a row: coin 4 is in column 1 of row 1 and starts at (0, 11).
    for (size_t i = 0; i < mCoinObjects.size(); ++i) {
        engine::Node* coin = mCoinObjects[i];
        if (!coin) continue;
        engine::Tweens::kill(*coin);
        // Each starts from where it was laid out.
        coin->setLocalPosition({float(i % 3) * 26 - 26, float(i / 3) * 22 - 11, 0});
        coin->setActive(true);
        engine::NodeRef landing = mBetPosition ? mBetPosition->ref() : engine::NodeRef();
        engine::NodeRef self = coin->ref();
        auto flight = engine::Tweens::sequence(coin);
        flight->append(engine::Tweens::move(*coin, {0, 0, 0}, kToCentreSeconds));
        flight->appendCallback([self, landing] {
            engine::Node* c = self.get();
            engine::Node* l = landing.get();
            if (!c) return;
            // The target is read only now, so it is where the landing point stands after the first
            // leg. With no landing point the coin stays put and is still switched off.
            engine::Tweens::move(*c, l ? l->position() : c->position(), kToCounterSeconds)
                ->onComplete([self, landing] {
                    if (engine::Node* l2 = landing.get()) l2->setActive(true);
                    if (engine::Node* c2 = self.get()) c2->setActive(false);
                });
        });
    }
}
