#pragma once
// Motion for the art: a follower of cubic Bézier routes and a constant spin. Pure motion: no
// rule of any game reads them.
#include <array>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/routine.h"

namespace motion {

using Points = std::array<engine::Vec2, 4>;

// (1-t)^3 P0 + 3(1-t)^2 t P1 + 3(1-t) t^2 P2 + t^3 P3.
engine::Vec2 cubicBezier(const Points& p, float t);

// One frame along a route: the parameter moves on first, then the point is taken there, so
// the last point of a route may lie a little past P3.
struct BezierStep {
    float t;
    engine::Vec2 point;
};
BezierStep bezierStep(const Points& p, float t, double frameSeconds, float speed);

} // namespace motion

// A route: its four control points are its children 0 to 3; it does nothing by itself.
class Route : public engine::ComponentOf<Route> {
public:
    Route() : ComponentOf(false) {}
    std::array<engine::Node*, 4> controlpoints{};
};

// Moves its object along the routes in turn, each in about 2 s at the speed of 0.5, with a
// rest of 1 s after each; the routes repeat without end. Positions are local, in the space
// the route points share with the object.
class Bezierfollow : public engine::ComponentOf<Bezierfollow> {
public:
    static constexpr double kRestSeconds = 1.0;

    std::vector<engine::Node*> routes;  // each with four child points
    int routetogo = 0;
    float tparam = 0;
    engine::Vec2 catposition{};
    float speedModefier = 0.5f;
    bool coroutineAllowed = true;  // lets the next route begin

    void start() override;
    void update() override;

private:
    engine::Routine goByTheRoute(int routeNumber);
    engine::Routines routines;  // last: its routines never outlive what they use
};

// Turns its object about z by 100° a second.
class Rotate : public engine::ComponentOf<Rotate> {
public:
    static constexpr float kDegreesPerSecond = 100;
    float speedFactor = 1;  // 0 to 1: a spin coming to rest slows down first
    Rotate() : ComponentOf(false) {}
    void onEnable() override;
    void onDisable() override;

private:
    // A routine that waits a frame at a time, so the window keeps drawing while it turns.
    engine::Routine turn();
    engine::Routines routines;
};

// Lets the art's motion run for a while after the scene appears and after each input, then
// brings it to rest until the next input, so a screen nobody touches draws nothing: a spin
// slows to a stop (and picks up again), a follower ends the route it is on and waits there.
class MotionRest : public engine::ComponentOf<MotionRest> {
public:
    // A route with its rest, and about one turn of the light with the slowing down.
    static constexpr double kLivelySeconds = 3.0;
    static constexpr double kEaseSeconds = 1.0;

    std::vector<Rotate*> spins;
    std::vector<Bezierfollow*> followers;

    void start() override;
    void update() override;
    // Nothing it leads moves any more.
    bool resting() const;

private:
    // Something a tap would reach lies over the logo's middle.
    bool covered() const;
    double livelyUntil_ = 0;
};
