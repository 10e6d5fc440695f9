// A whole game at the table scene, headless at the default frame time: scene start, the
// first-turn draw, the deal and every trick up to the score card, the human seat on autoplay.
#include <benchmark/benchmark.h>

#include "lobby/level_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/time.h"
#include "table/game_manager.h"
#include "table/online_game_scene.h"

using namespace engine;

namespace {

void BM_TableSceneGame(benchmark::State& state) {
    const int mode = int(state.range(0));
    auto& eng = Engine::instance();
    Log::setQuiet(true);
    Log::setCapture(false);
    Store::instance().close();
    Level_Manager::lvlcount = 0;
    ConstantsNew::IS_GUEST = true;
    GameManager::sAutoplay = true;
    GameManager::sQuitAfterGames = 0;
    GameManager::mGameMode = mode;
    uint64_t seed = 1;
    double gameSeconds = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        eng.reset();
        Random::seed(seed++);
        registerTableScenes();
        eng.loadScene("OnlineGame");
        eng.frame(1.0 / 60);
        GameManager* gm = eng.find("Table")->get<GameManager>();
        const int64_t startFrame = Time::frameCount();
        eng.advanceUntil([gm] { return gm->mGamesScored > 0; }, 600, 1.0 / 60);
        gameSeconds += Time::time();
        frames += Time::frameCount() - startFrame;
        benchmark::DoNotOptimize(gm->mNumOfHands);
    }
    eng.reset();
    GameManager::sAutoplay = false;
    state.counters["game_seconds"] = benchmark::Counter(gameSeconds / double(state.iterations()));
    state.counters["frames"] = benchmark::Counter(double(frames) / double(state.iterations()));
}
BENCHMARK(BM_TableSceneGame)->Arg(GameManager::CUT_MODE)->Arg(GameManager::HIDE_MODE)->Unit(benchmark::kMillisecond);

} // namespace
