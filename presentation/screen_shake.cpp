/*
 * Throws a canvas to a random offset each frame for _duration seconds, then returns it to its
 * local origin. One instance is registered at a time, and a later one destroys its own node.
 */
#include "presentation/screen_shake.h"

#include "platform/random.h"
#include "platform/time.h"

using namespace engine;

namespace {
// A uniformly random point inside the unit sphere.
Vec3 insideUnitSphere() {
    // Draws from the enclosing cube until a point falls inside the sphere; about 52% do, so two
    // tries are typical.
    for (;;) {
        Vec3 p{Random::range(-1.f, 1.f), Random::range(-1.f, 1.f), Random::range(-1.f, 1.f)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1) return p;
    }
}
} // namespace

void ScreenShake::awake() {
    if (instance && instance != this) {
        node().destroy();
        return;
    }
    instance = this;
}

void ScreenShake::onDestroy() {
    if (instance == this) instance = nullptr;
    if (_canvas) _canvas->setLocalPosition({0, 0, 0});
}

void ScreenShake::Shake() {
    // The old routine must stop first, or two would write the canvas position.
    routines.stopAll();
    routines.start(shake());
}

Routine ScreenShake::shake() {
    timeSpent = 0;
    while (timeSpent < _duration) {
        const float x = insideUnitSphere().x, y = insideUnitSphere().y;
        if (_canvas) _canvas->setLocalPosition({x * _shakeAmount, y * _shakeAmount, 0});
        timeSpent += Time::deltaTime();
        co_await nextFrame();
    }
    if (_canvas) _canvas->setLocalPosition({0, 0, 0});
    co_await nextFrame();
}
