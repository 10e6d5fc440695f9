/*
 * Times the engine's update and its software drawing separately. Each benchmark resets the shared
 * Engine, registers and loads its own scene and runs one frame before timing. The update benchmark
 * then adds tweens and routines and times eng.frame alone; the drawing one leaves the scene as it
 * is and times the front's redraw.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/sdl/sdl_front.h"
#include "platform/tween.h"
#include "platform/ui.h"

using namespace engine;

namespace {

class Ticker : public ComponentOf<Ticker> {
public:
    int frames = 0;
    void update() override { ++frames; }
    // Has no end of its own: it goes back to waiting after each period, so its load lasts through
    // the whole run.
    Routine loop(double period) {
        for (;;) co_await wait(period);
    }
    Routines routines;
};

// One frame of update for 300 nodes, 100 running tweens and 50 routines.
void BM_EngineFrame(benchmark::State& state) {
    auto& eng = Engine::instance();
    eng.reset();
    Log::setQuiet(true);
    eng.registerScene("Bench", [](Node& root) {
        for (int i = 0; i < 300; ++i) {
            Node& n = root.addChild("n" + std::to_string(i));
            n.setSize({40, 40});
            n.add<Ticker>();
        }
    });
    eng.loadScene("Bench");
    eng.frame(1.0 / 60);
    Node* root = eng.sceneRoot();
    // Nodes 0 to 99 get a tween and nodes 200 to 249 a routine, so no node carries both.
    for (int i = 0; i < 100; ++i)
        Tweens::moveLocal(*root->child(i), {float(i), 100, 0}, 1.0)->setLoops(-1, LoopType::Yoyo);
    for (int i = 0; i < 50; ++i) {
        auto* t = root->child(200 + i)->get<Ticker>();
        // Periods run from 0.05 to 0.54 seconds, which spreads the wake-ups over different frames.
        t->routines.start(t->loop(0.05 + 0.01 * i));
    }
    for (auto _ : state) eng.frame(1.0 / 60);
    eng.reset();
}
BENCHMARK(BM_EngineFrame);

// An offscreen software render of 52 card-sized pictures and 20 texts.
void BM_RenderCards(benchmark::State& state) {
    auto& eng = Engine::instance();
    eng.reset();
    Log::setQuiet(true);
    eng.registerScene("Cards", [](Node& root) {
        Node& bg = root.addChild("felt");
        bg.setSize({1280, 720});
        bg.add<Image>(Picture::asset("table/felt.svg"));
        for (int i = 0; i < 52; ++i) {
            Node& c = root.addChild("card" + std::to_string(i));
            c.setSize({110, 154});
            // Four rows of 13: card 0 sits at (-560, 200) and card 51 at (520, -190). The step of
            // 90 is less than the width of 110, so neighbours overlap.
            c.setLocalPosition({-560.f + float(i % 13) * 90, 200.f - float(i / 13) * 130, 0});
            // The last card of each row lies on its side, so rotated drawing is measured too.
            c.setLocalEulerAngles({0, 0, i % 13 == 12 ? 90.f : 0.f});
            c.add<Image>(Picture::asset(i % 2 ? "cards/face.svg" : "cards/back.svg"));
        }
        for (int i = 0; i < 20; ++i) {
            Node& t = root.addChild("text" + std::to_string(i));
            t.setLocalPosition({-500.f + float(i % 5) * 250, -300.f + float(i / 5) * 30, 0});
            t.add<Text>("Hands: " + std::to_string(i), 24);
        }
    });
    eng.loadScene("Cards");
    eng.frame(1.0 / 60);
    SdlFront front;
    SdlFront::Config cfg;
    cfg.headless = true;
    cfg.assetsDir = std::string(MINDI_ASSETS_DIR);
    if (!front.init(cfg)) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    front.render();  // rasterise and cache once
    // The whole frame each time: an unchanged frame would otherwise draw nothing.
    for (auto _ : state) {
        front.invalidate();
        front.render();
    }
    state.counters["draws"] = front.lastDrawCalls();
    front.shutdown();
    eng.reset();
}
BENCHMARK(BM_RenderCards)->Unit(benchmark::kMillisecond);

} // namespace
