/*
 * Times the table rules with no scene involved, once for whole games and once with the dealing
 * moved out of the timed loop.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "platform/random.h"
#include "table/deck_codes.h"
#include "table/computer_player.h"
#include "table/rules.h"
#include "table/table_game.h"

namespace {

// A whole game per iteration: shoe built and shuffled, 52 cards dealt, 13 tricks (or fewer
// when a team takes all the mindis) played by four computer seats.
void BM_RulesGame(benchmark::State& state) {
    const int mode = int(state.range(0));
    const int packs = int(state.range(1));
    // Seeded once, outside the loop, so successive iterations play different games while a rerun
    // with the same iteration count repeats the same series.
    engine::Random::seed(42);
    int firstTurn = 0;
    long tricks = 0;
    for (auto _ : state) {
        const rules::TableGame game = rules::playRandomGame({mode, packs, firstTurn});
        tricks += long(game.tricks().size());
        benchmark::DoNotOptimize(game.score());
        firstTurn = rules::nextSeat(firstTurn);
    }
    state.SetItemsProcessed(state.iterations());
    // Games can end early, so this average tells whether a change in time per game comes from
    // slower tricks or simply from more of them.
    state.counters["tricks/game"] = benchmark::Counter(double(tricks) / double(state.iterations()));
}
BENCHMARK(BM_RulesGame)
    ->ArgNames({"mode", "packs"})
    ->Args({rules::CUT_MODE, 1})
    ->Args({rules::HIDE_MODE, 1})
    ->Args({rules::CUT_MODE, 3})
    ->Args({rules::HIDE_MODE, 3})
    ->Unit(benchmark::kMicrosecond);

// The tricks alone, on deals made beforehand.
void BM_RulesPlayoutOnly(benchmark::State& state) {
    const int mode = int(state.range(0));
    engine::Random::seed(7);
    std::vector<rules::Move> deals;
    for (int i = 0; i < 64; ++i) deals.push_back(rules::randomDeal(1));
    std::size_t next = 0;
    for (auto _ : state) {
        // The deals repeat every 64 iterations and the seats every 4, so a deal keeps its first
        // seat: deal 5 starts at seat 1 both at next = 5 and at next = 69.
        rules::TableGame game({mode, 1, int(next % 4)});
        game.apply(deals[next % deals.size()]);
        rules::playComputerMoves(game);
        benchmark::DoNotOptimize(game.score());
        ++next;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RulesPlayoutOnly)
    ->ArgNames({"mode"})
    ->Arg(rules::CUT_MODE)
    ->Arg(rules::HIDE_MODE)
    ->Unit(benchmark::kMicrosecond);

} // namespace
