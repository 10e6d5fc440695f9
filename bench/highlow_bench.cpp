// High-Low: a level judged by the rules alone, a headless cheat run of four levels, and a
// software-drawn play frame with a full pile.
#include <benchmark/benchmark.h>

#include "highlow/autoplay.h"
#include "highlow/cards.h"
#include "highlow/card_views.h"
#include "highlow/game_manager_new.h"
#include "highlow/highlow_scene.h"
#include "highlow/rules.h"
#include "highlow/ui_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/sdl/sdl_front.h"
#include "platform/store.h"

using namespace engine;

namespace {

// Four suits, 52 cards: each dealt, compared with the one before, judged and scored.
void BM_HighLowLevelRules(benchmark::State& state) {
    Random::seed(5);
    DealerDecks dealer;
    dealer._numberOfSuits = 4;
    int score = 0;
    for (auto _ : state) {
        dealer.ResetDecks();
        dealer.AssembleDecks();
        std::optional<CardNew> previous;
        int combo = 0;
        while (auto card = dealer.DrawCard()) {
            const Result r = compareCards(previous, card);
            if (previous) {
                const Result guess = highlow::autoplayGuess(*previous, {});
                if (highlow::isCorrectGuess(guess, r, false)) score += highlow::scoreMultiplier(++combo, 4);
                else combo = 0;
            }
            previous = card;
        }
        benchmark::DoNotOptimize(score);
    }
}
BENCHMARK(BM_HighLowLevelRules)->Unit(benchmark::kMicrosecond);

void prepare() {
    Log::setQuiet(true);
    Log::setCapture(false);
    Store::instance().close();
    Store::instance().deleteAll();
    HighLowAutoplay::sAutoplay = true;
    HighLowAutoplay::sDevCheats = true;
    HighLowAutoplay::sQuitAfterGames = 0;
}

// From the menu to the fifth level's intro: 13 + 26 + 39 + 52 cards.
void BM_HighLowCheatRun(benchmark::State& state) {
    auto& eng = Engine::instance();
    prepare();
    uint64_t seed = 1;
    for (auto _ : state) {
        eng.reset();
        Random::seed(seed++);
        Store::instance().setInt("Daimond", 10);
        registerHighLowScenes();
        eng.loadScene("HighLow");
        eng.frame(1.0 / 60);
        eng.advanceUntil([] { return GameManagerNew::instance && GameManagerNew::instance->CurrentLvl() >= 5; }, 600,
                         1.0 / 60);
        if (!GameManagerNew::instance || GameManagerNew::instance->CurrentLvl() < 5) state.SkipWithError("run stalled");
    }
    eng.reset();
    HighLowAutoplay::sAutoplay = false;
    HighLowAutoplay::sDevCheats = false;
}
BENCHMARK(BM_HighLowCheatRun)->Unit(benchmark::kMillisecond);

// The play screen with a full pile of landed cards, drawn by the software renderer.
void BM_HighLowPlayFrame(benchmark::State& state) {
    auto& eng = Engine::instance();
    prepare();
    eng.reset();
    Random::seed(9);
    Store::instance().setInt("Daimond", 10);
    registerHighLowScenes();
    eng.loadScene("HighLow");
    eng.frame(1.0 / 60);
    eng.advanceUntil([] { return HandUI::instance && HandUI::instance->cards.size() >= 5 && !UIManager::instance->isBusy; },
                     60, 1.0 / 60);
    HighLowAutoplay::sAutoplay = false;  // the picture stays as it is
    SdlFront front;
    SdlFront::Config cfg;
    cfg.headless = true;
    cfg.assetsDir = std::string(MINDI_SOURCE_DIR) + "/assets";
    if (!front.init(cfg)) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    front.render();  // rasterise and cache once
    for (auto _ : state) front.render();
    state.counters["cards"] = double(HandUI::instance ? HandUI::instance->cards.size() : 0);
    front.shutdown();
    eng.reset();
    HighLowAutoplay::sDevCheats = false;
}
BENCHMARK(BM_HighLowPlayFrame)->Unit(benchmark::kMillisecond);

} // namespace
