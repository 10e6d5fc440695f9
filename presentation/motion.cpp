/*
 * Moves art along cubic curves, spins it, and lets both fall still when input stops. Bezierfollow
 * runs one routine per route, and coroutineAllowed hands control back to its update() once the
 * rest is over. Rotate turns its node for as long as it is enabled. MotionRest leads both from a
 * deadline in unscaled time that input pushes forward: it switches followers on and off, and fades
 * each spin's speedFactor before disabling it.
 */
#include "presentation/motion.h"

#include <algorithm>
#include <vector>

#include "platform/engine.h"
#include "platform/time.h"

namespace motion {

engine::Vec2 cubicBezier(const Points& p, float t) {
    const float u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
}

// At 60 frames a second and a speed of 0.5, a frame adds about 0.0083 to t. From t = 0.995 the
// step gives 1.0033, which is still drawn, and then the caller's loop ends.
BezierStep bezierStep(const Points& p, float t, double frameSeconds, float speed) {
    const float next = t + float(frameSeconds) * speed;
    return {next, cubicBezier(p, next)};
}

} // namespace motion

void Bezierfollow::start() {
    routetogo = 0;
    tparam = 0;
    speedModefier = 0.5f;
    coroutineAllowed = true;
}

void Bezierfollow::update() {
    if (coroutineAllowed && !routes.empty()) routines.start(goByTheRoute(routetogo));
}

engine::Routine Bezierfollow::goByTheRoute(int routeNumber) {
    coroutineAllowed = false;
    motion::Points p{};
    // The points are copied once, so moving a route's children has no effect until that route is
    // run again. Points without a child keep their initial value.
    if (engine::Node* route = routes[size_t(routeNumber)])
        for (size_t i = 0; i < 4 && i < route->childCount(); ++i) {
            const engine::Vec3 at = route->child(i)->localPosition();
            p[i] = {at.x, at.y};
        }
    while (tparam < 1) {
        const motion::BezierStep s = motion::bezierStep(p, tparam, engine::Time::deltaTime(), speedModefier);
        tparam = s.t;
        catposition = s.point;
        node().setLocalPosition({catposition.x, catposition.y, 0});
        co_await engine::endOfFrame();
    }
    tparam = 0;
    routetogo += 1;
    // With three routes, index 2 moves on to 3, which is past the last one, and wraps to 0.
    if (routetogo > int(routes.size()) - 1) routetogo = 0;
    co_await engine::wait(kRestSeconds);
    coroutineAllowed = true;
}

void Rotate::onEnable() { routines.start(turn()); }
void Rotate::onDisable() { routines.stopAll(); }

engine::Routine Rotate::turn() {
    for (;;) {
        co_await engine::nextFrame();
        engine::Vec3 e = node().localEulerAngles();
        e.z += kDegreesPerSecond * speedFactor * float(engine::Time::deltaTime());
        // One subtraction is enough while a step stays under a full turn: 359.5 plus 1.67 (a 60th
        // of a second) becomes 1.17.
        if (e.z >= 360) e.z -= 360;
        node().setLocalEulerAngles(e);
    }
}

void MotionRest::start() { livelyUntil_ = engine::Time::unscaledTime() + kLivelySeconds; }

namespace {

// Whether `a` is drawn after (over) `b`; a node's own children do not count as over it.
bool drawnOver(const engine::Node* a, const engine::Node* b) {
    // Both paths run from the root down. After the shared part, the first differing ancestors are
    // siblings, and their order decides which node is drawn later.
    std::vector<const engine::Node*> pa, pb;
    for (const engine::Node* n = a; n; n = n->parent()) pa.insert(pa.begin(), n);
    for (const engine::Node* n = b; n; n = n->parent()) pb.insert(pb.begin(), n);
    size_t i = 0;
    while (i < pa.size() && i < pb.size() && pa[i] == pb[i]) ++i;
    if (i == pa.size() || i == pb.size()) return false;  // one holds the other
    return pa[i]->siblingIndex() > pb[i]->siblingIndex();
}

} // namespace

bool MotionRest::covered() const {
    const engine::Vec3 c = node().position();
    const engine::Node* hit = engine::Engine::instance().hitTest({c.x, c.y});
    return hit && drawnOver(hit, &node());
}

void MotionRest::update() {
    const double now = engine::Time::unscaledTime();
    // Input on a panel over the logo (the wheel, a dialog) does not wake it: nobody sees it move.
    if (engine::Input::anyInput() && !covered()) livelyUntil_ = now + kLivelySeconds;
    const bool lively = now < livelyUntil_;
    // A follower switched off still ends its route and its rest; it starts no other.
    for (Bezierfollow* f : followers)
        if (f->enabled() != lively) f->setEnabled(lively);
    const float ease = float(engine::Time::unscaledDeltaTime() / kEaseSeconds);
    for (Rotate* r : spins) {
        if (lively) {
            if (!r->enabled()) r->setEnabled(true);
            // The clamps land exactly on 1 and 0, so the test against 0 below is reliable. A full
            // fade takes kEaseSeconds.
            r->speedFactor = std::min(1.f, r->speedFactor + ease);
        } else if (r->enabled()) {
            r->speedFactor = std::max(0.f, r->speedFactor - ease);
            if (r->speedFactor == 0) r->setEnabled(false);
        }
    }
}

bool MotionRest::resting() const {
    for (const Rotate* r : spins)
        if (r->enabled()) return false;
    // A disabled follower may still be finishing its route; only coroutineAllowed shows that its
    // rest has ended too.
    for (const Bezierfollow* f : followers)
        if (f->enabled() || !f->coroutineAllowed) return false;
    return true;
}
