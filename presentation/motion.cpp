#include "presentation/motion.h"

#include "platform/time.h"

namespace motion {

engine::Vec2 cubicBezier(const Points& p, float t) {
    const float u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
}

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
        e.z += kDegreesPerSecond * float(engine::Time::deltaTime());
        if (e.z >= 360) e.z -= 360;
        node().setLocalEulerAngles(e);
    }
}
