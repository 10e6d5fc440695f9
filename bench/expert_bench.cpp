// One decision of the expert computer player in the middle of a game, per mode.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/random.h"
#include "table/computer_player.h"
#include "table/deck_codes.h"
#include "table/expert_player.h"
#include "table/table_game.h"

namespace {

// Positions a few tricks into games dealt at random, each with a choice for the seat to move.
std::vector<rules::SeatView> midGameViews(int mode) {
    engine::Random::seed(2024);
    std::vector<rules::SeatView> views;
    for (int n = 0; views.size() < 64; ++n) {
        rules::TableGame game({mode, 1, n % 4});
        game.apply(rules::randomDeal(1));
        const int moves = 12 + n % 12;  // tricks 4 to 6
        for (int k = 0; k < moves && !game.isOver(); ++k) game.apply(rules::computerMove(game.view(game.toMove())));
        if (game.isOver()) continue;
        rules::SeatView view = game.view(game.toMove());
        if (rules::playableCards(view).size() > 1) views.push_back(std::move(view));
    }
    return views;
}

void BM_ExpertDecision(benchmark::State& state) {
    const int mode = int(state.range(0));
    const std::vector<rules::SeatView> views = midGameViews(mode);
    rules::ExpertOptions options;
    for (int s = 0; s < rules::NUM_OF_PLAYERS; ++s) options.fixedChoiceSeats[std::size_t(s)] = true;
    rules::ExpertPlayer expert(7, options);
    std::size_t next = 0;
    for (auto _ : state) {
        const rules::Move move = expert.choose(views[next++ % views.size()]);
        benchmark::DoNotOptimize(move.card.mRank);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpertDecision)->ArgName("mode")->Arg(rules::CUT_MODE)->Arg(rules::HIDE_MODE)->Unit(benchmark::kMicrosecond);

} // namespace
