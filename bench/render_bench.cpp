// Drawing and start-up in the offscreen software renderer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/sdl/sdl_front.h"
#include "platform/store.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// One table frame while the human's turn ring runs (the glow breathing, the ring emptying):
// only the regions that changed drawn over the kept last frame, against the whole frame drawn
// again. "redrawn" is the share of the window drawn per frame.
void BM_TableFrame(benchmark::State& state) {
    const bool partial = state.range(0) == 1;
    auto& eng = Engine::instance();
    eng.reset();
    Log::setQuiet(true);
    Log::setCapture(false);
    Store::instance().close();
    Store::instance().deleteAll();
    Store::instance().setInt("chips", 1000);
    Random::seed(3);
    registerScenes();
    eng.loadScene("OnlineGame");
    eng.frame(1.0 / 60);
    Node* ring = nullptr;
    eng.advanceUntil([&] {
        ring = eng.find("Table/YourBase/TurnTimer");
        return ring && ring->activeInHierarchy();
    }, 120, 1.0 / 60);
    if (!ring || !ring->activeInHierarchy()) {
        state.SkipWithError("the human's turn never came");
        return;
    }
    SdlFront front;
    SdlFront::Config cfg;
    cfg.headless = true;
    cfg.assetsDir = MINDI_ASSETS_DIR;
    if (!front.init(cfg)) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    front.setPartialRedraw(partial);
    front.render();
    double pixels = 0;
    for (auto _ : state) {
        eng.frame(1.0 / 60);
        front.render();
        for (const auto& r : front.lastRedrawn()) pixels += double(r.w) * r.h;
    }
    state.counters["redrawn"] = pixels / double(state.iterations()) / (1280.0 * 720.0);
    front.shutdown();
    eng.reset();
}
// 600 frames: ten seconds of the ring, well inside the turn.
BENCHMARK(BM_TableFrame)->ArgName("partial")->Arg(1)->Arg(0)->Iterations(600)->Unit(benchmark::kMicrosecond);

// The game started headless, from main to its first frame drawn (the "ms after main" the game
// logs), on a fresh data folder and on one a run before left behind.
void BM_StartUpToFirstFrame(benchmark::State& state) {
    const bool fresh = state.range(0) == 1;
    const fs::path dir = fs::temp_directory_path() / ("mindi_startup_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream(dir / "quit.txt") << "quit\n";
    }
    setenv("MINDI_ASSETS", MINDI_ASSETS_DIR, 1);
    const std::vector<std::string> args{"--headless", "--quiet", "--seed", "1", "--data-dir",
                                        (dir / "data").string(), "--script", (dir / "quit.txt").string()};
    if (!fresh) runApp(args);
    for (auto _ : state) {
        if (fresh) fs::remove_all(dir / "data");
        Log::setCapture(true);
        Log::clearCaptured();
        runApp(args);
        double ms = -1;
        for (const auto& line : Log::captured()) {
            auto at = line.find(" ms after main");
            if (line.rfind("First picture after", 0) != 0 || at == std::string::npos) continue;
            auto start = line.rfind(' ', at - 1);
            ms = std::stod(line.substr(start + 1, at - start - 1));
        }
        Engine::instance().reset();
        if (ms < 0) {
            state.SkipWithError("no first-picture line in the log");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
    Log::setCapture(false);
    Log::setQuiet(false);
    fs::remove_all(dir);
}
BENCHMARK(BM_StartUpToFirstFrame)->ArgName("fresh")->Arg(1)->Arg(0)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
