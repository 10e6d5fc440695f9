// The Bézier route follower and the spin: the step scene-free, the timing on the engine's
// virtual clock, and their places in the lobby's art.
#include <cmath>
#include <vector>

#include "platform/sdl/sdl_front.h"
#include "lobby/title_layout.h"
#include "presentation/motion.h"
#include "tests/support/lobby_fixture.h"

using engine::Node;
using engine::Vec2;

namespace {
// A symmetric arch. The middle points pull the curve upwards without lying on it, so it peaks at y
// = 45 and not at 60.
const motion::Points kArc{{{0, 0}, {30, 60}, {70, 60}, {100, 0}}};

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
} // namespace

TEST(Bezier, TheCurveStartsAndEndsAtItsEndPoints) {
    EXPECT_LT(distance(motion::cubicBezier(kArc, 0), kArc[0]), 1e-4f);
    EXPECT_LT(distance(motion::cubicBezier(kArc, 1), kArc[3]), 1e-4f);
    // Halfway: (P0 + 3 P1 + 3 P2 + P3) / 8.
    EXPECT_LT(distance(motion::cubicBezier(kArc, 0.5f), {50, 45}), 1e-4f);
}

TEST(Bezier, AtHalfSpeedARouteTakesTwoSecondsOfFramesAndMayEndJustPastItsEnd) {
    // The last frame length does not divide the route evenly: 0.07 seconds move t by 0.035, so it
    // stands at 0.98 after 28 steps and ends at 1.015 after 29, or 2.03 seconds.
    for (double frame : {1.0 / 60, 1.0 / 30, 0.07}) {
        SCOPED_TRACE(frame);
        float t = 0;
        double seconds = 0;
        Vec2 last{};
        while (t < 1) {
            const motion::BezierStep s = motion::bezierStep(kArc, t, frame, 0.5f);
            EXPECT_GT(s.t, t) << "the parameter moves on before the point is taken";
            t = s.t;
            last = s.point;
            seconds += frame;
        }
        EXPECT_NEAR(seconds, 2.0, frame + 1e-9);
        // The curve leaves P3 along 3 (P3 - P2) = (90, -180), about 201 units per unit of t. As t
        // overshoots by at most about half the frame time, the miss is near 100 * frame at worst,
        // and 150 leaves some room.
        EXPECT_LT(distance(last, kArc[3]), 150 * float(frame)) << "the last point lies at or a little past P3";
        // The point has to belong to the t returned with it, not to the one passed in.
        EXPECT_LT(distance(last, motion::cubicBezier(kArc, t)), 1e-4f);
    }
}

class MotionTest : public HeadlessTest {
protected:
    // A follower with `routes` copies of the arc, each shifted 1000 further right.
    Bezierfollow& follower(int routes) {
        // The count is captured by value because the builder is stored with the scene and runs
        // when the scene is loaded.
        eng().registerScene("Motion", [routes](Node& root) {
            Node& art = root.addChild("Art");
            auto& f = art.addChild("Sparkle").add<Bezierfollow>();
            for (int r = 0; r < routes; ++r) {
                Node& route = art.addChild("Route" + std::to_string(r));
                route.add<Route>();
                for (const Vec2& p : kArc) route.addChild("Point").setLocalPosition({p.x + 1000.f * float(r), p.y, 0});
                // The follower holds plain pointers to nodes of its own scene, and the order of
                // this list is the order in which it flies them.
                f.routes.push_back(&route);
            }
        });
        load("Motion");
        // The reference points into the loaded scene, so it must not be used once another scene
        // has replaced it.
        return *node("Art/Sparkle")->get<Bezierfollow>();
    }
    Vec2 at() {
        const auto p = node("Art/Sparkle")->localPosition();
        return {p.x, p.y};
    }
};

TEST_F(MotionTest, ASingleRouteRepeatsEveryThreeSecondsTwoOfTravelOneOfRest) {
    follower(1);
    std::vector<double> starts, rests;
    Vec2 before = at();
    double stillSince = -1;
    // Thirteen seconds hold four periods of three. The first departure is no jump and goes
    // uncounted, so returns are expected at about 3, 6, 9 and 12 seconds, which gives the four
    // starts asked for below.
    for (int frame = 0; frame < 60 * 13; ++frame) {
        step();
        const Vec2 now = at();
        const double t = engine::Time::time();
        // A new round shows as a jump: within one frame the sparkle goes from the far end, 100
        // units away, to less than 5 units from the first point.
        if (distance(now, kArc[0]) < 5 && distance(before, kArc[0]) > 50) starts.push_back(t);
        if (distance(now, before) < 1e-3f) {
            if (stillSince < 0) stillSince = t;
        } else if (stillSince >= 0) {
            // A rest is recorded only when movement resumes, so one cut off by the end of the loop
            // is not measured as too short.
            rests.push_back(t - stillSince);
            stillSince = -1;
        }
        before = now;
    }
    ASSERT_GE(starts.size(), 4u);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], 3.0, 3 * kFrame);
    ASSERT_GE(rests.size(), 3u);
    for (double r : rests) EXPECT_NEAR(r, 1.0, 2 * kFrame) << "a second of rest after each route";
}

TEST_F(MotionTest, RoutesAreFollowedInTurnAndStartAgainAtTheFirst) {
    Bezierfollow& f = follower(3);
    std::vector<int> order;
    int last = -1;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        step();
        // Only the first twentieth of a route is looked at. There x is a few units past the
        // route's own offset, so a position of about 2004 divides and rounds to route 2.
        if (f.tparam > 0 && f.tparam < 0.05f) {
            const int route = int(std::lround(at().x / 1000));
            // Several frames fall into that window, and comparing with the last route lists each
            // start once. Ten seconds at three per route reach the fourth start, which has to be
            // route 0 again.
            if (route != last) order.push_back(route);
            last = route;
        }
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(MotionTest, RotateTurnsAHundredDegreesASecondAndKeepsTheWindowDrawing) {
    eng().registerScene("Spin", [](Node& root) { root.addChild("Light").add<Rotate>(); });
    load("Spin");
    const float start = node("Light")->localEulerAngles().z;
    advance(1.0);
    // The tolerance is the angle turned in two frames, since the first and last frame of the
    // second may or may not be counted.
    EXPECT_NEAR(node("Light")->localEulerAngles().z - start, 100.f, 100 * 2 * kFrame);
    EXPECT_TRUE(eng().busy()) << "a turning light needs every frame drawn";
    node("Light")->setActive(false);
    step();
    EXPECT_FALSE(eng().busy()) << "a hidden one costs nothing";
}

// The lobby's art: a light turning behind the logo and a sparkle on its routes.
TEST_F(LobbyTest, TheLobbyLightTurnsBehindTheLogoAndTheSparkleFliesItsRoutes) {
    openLobby(1000);
    Node* light = node("LogoLight");
    Node* logo = node("Logo");
    Node* sparkle = node("SparkleRoutes/Sparkle");
    ASSERT_TRUE(light && logo && sparkle);
    ASSERT_NE(light->get<Rotate>(), nullptr);
    ASSERT_NE(sparkle->get<Bezierfollow>(), nullptr);
    EXPECT_EQ(sparkle->get<Bezierfollow>()->routes.size(), 2u);
    EXPECT_LT(light->siblingIndex(), logo->siblingIndex()) << "the light is drawn behind the logo";
    // The angle and the position are only compared for change; the speed and the timing are
    // covered by the tests above.
    const float angle = light->localEulerAngles().z;
    const auto p = sparkle->localPosition();
    advance(0.5);
    EXPECT_NE(light->localEulerAngles().z, angle);
    EXPECT_NE(sparkle->localPosition(), p);
}

// Left alone, the lobby's light and sparkle come to rest, the engine has nothing to draw and
// a frame draws nothing; any input brings the motion back for a while, and it rests again.
TEST_F(LobbyTest, LeftAloneTheLobbyComesToRestAndAnInputWakesItsMotion) {
    openLobby(1000);
    // A real front is needed to count draw calls. It renders offscreen here, alongside the scene
    // that the fixture drives.
    engine::SdlFront front;
    ASSERT_TRUE(front.init(offscreenFront()));
    Node* light = node("LogoLight");
    Node* sparkle = node("SparkleRoutes/Sparkle");
    auto* rest = node("Logo")->get<MotionRest>();
    ASSERT_TRUE(light && sparkle && rest);
    const auto comesToRest = [&](double within) {
        const double from = engine::Time::unscaledTime();
        // The search may run one second longer than allowed, so a lobby that rests a little late
        // fails on the measured time below and not merely by never resting.
        EXPECT_TRUE(advanceUntil([&] { return rest->resting(); }, within + 1));
        EXPECT_LE(engine::Time::unscaledTime() - from, within);
        // Draws what changed up to the moment of rest. Without it the render after the five quiet
        // seconds would still have that to draw, and its count could not be 0.
        front.render();
        const float angle = light->localEulerAngles().z;
        const auto at = sparkle->localPosition();
        advance(5);
        EXPECT_EQ(light->localEulerAngles().z, angle);
        EXPECT_EQ(sparkle->localPosition(), at);
        EXPECT_FALSE(eng().busy()) << "nothing asks for the next frame";
        // Finds the nearest end point among all routes, because which route the sparkle flew last
        // depends on how often it was woken.
        float toEnd = 1e9f;
        for (const auto& route : title_layout::kSparkleRoutes) toEnd = std::min(toEnd, distance({at.x, at.y}, route[3]));
        EXPECT_LT(toEnd, 3.f) << "the sparkle waits at the end of a route, not on its way";
        front.render();
        EXPECT_EQ(front.lastDrawCalls(), 0) << "a lobby at rest draws nothing";
    };
    {
        SCOPED_TRACE("after the lobby appears: one route, a turn of the light slowing down");
        comesToRest(MotionRest::kLivelySeconds + MotionRest::kEaseSeconds + 0.1);
    }
    struct Case {
        const char* what;
        std::function<void()> input;
    } cases[] = {
        {"a tap on the background", [&] { eng().pointerDown({0, -340}); eng().pointerUp({0, -340}); }},
        {"a key", [&] { eng().pressKey("Left"); }},
    };
    // Each case relies on the lobby being at rest, which the comesToRest() before it has brought
    // about, so the angle and position read here are resting values.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float angle = light->localEulerAngles().z;
        const auto at = sparkle->localPosition();
        c.input();
        advance(0.5);
        EXPECT_NE(light->localEulerAngles().z, angle);
        EXPECT_NE(sparkle->localPosition(), at) << "the sparkle flies its next route";
        EXPECT_TRUE(eng().busy());
        // The route it began ends within the lively time, and the light slows down after.
        comesToRest(MotionRest::kLivelySeconds + MotionRest::kEaseSeconds);
    }
    {
        SCOPED_TRACE("input on a panel over the logo wakes nothing");
        ASSERT_TRUE(tap("SettingsButton"));
        // The tap that opened the panel is an input too, so the lobby is first given the time to
        // settle. Only then can a key show that it wakes nothing.
        comesToRest(MotionRest::kLivelySeconds + MotionRest::kEaseSeconds);
        eng().pressKey("Left");
        eng().pointerDown({0, -340});
        eng().pointerUp({0, -340});
        advance(0.5);
        EXPECT_TRUE(rest->resting());
        back();
        // Leaves the panel time to close before the key is pressed, so that the key reaches an
        // uncovered lobby.
        advance(0.5);
        eng().pressKey("Left");
        advance(0.5);
        EXPECT_FALSE(rest->resting()) << "with the panel closed a key wakes it again";
    }
    front.shutdown();
}
