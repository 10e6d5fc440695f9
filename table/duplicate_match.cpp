/*
 * Plays whole games between chosen kinds of players and turns the results into means with error
 * margins. playMatch draws each deal from one generator, runs it twice through TableGame, asks the
 * player of the seat to move for each card, and folds both games into one sample per pair. The
 * estimates run over pairs, not games, because two games on one deal are not independent.
 * winRateGain matches results by pair index, so its two matches need the same seed.
 */
#include "table/duplicate_match.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>

#include "table/computer_player.h"
#include "table/deck_codes.h"
#include "table/expert_player.h"
#include "table/table_game.h"

namespace rules {
namespace {

// Mean and 1.96 standard errors, the variance taken with n - 1. Values 0 and 1 give mean 0.5 and
// half-width 1.96 * sqrt(0.5 / 1 / 2) = 0.98. No values give zeros, and a single one a half-width
// of 0.
Estimate estimate(const std::vector<double>& values) {
    Estimate e;
    if (values.empty()) return e;
    const double n = double(values.size());
    e.mean = std::accumulate(values.begin(), values.end(), 0.0) / n;
    if (values.size() < 2) return e;
    double squares = 0;
    for (double v : values) squares += (v - e.mean) * (v - e.mean);
    e.halfWidth = 1.96 * std::sqrt(squares / (n - 1) / n);
    return e;
}

// Autoplay's tap: the first bright card of the hand in the order the table shows it.
Move firstBrightCard(const SeatView& view) {
    const std::vector<Card> playable = playableCards(view);
    if (playable.empty()) return view.trumpHidden ? Move::reveal(view.seat) : computerMove(view);
    // sortOrder yields indexes into the hand, so the outer loop sets the preference and the inner
    // one only tests whether that card is playable.
    for (std::size_t i : sortOrder(view.hand))
        for (const Card& card : playable)
            if (sameCard(card, view.hand[i])) return Move::play(view.seat, card);
    return Move::play(view.seat, playable.front());
}

} // namespace

bool parseSeatPlayer(const std::string& name, SeatPlayer& player) {
    // Compares against seatPlayerName's own spellings, so a new player needs adding to this list
    // too. Without a match, player keeps its old value.
    for (SeatPlayer p : {SeatPlayer::Standard, SeatPlayer::Expert, SeatPlayer::FirstBright})
        if (name == seatPlayerName(p)) {
            player = p;
            return true;
        }
    return false;
}

const char* seatPlayerName(SeatPlayer player) {
    switch (player) {
    case SeatPlayer::Standard: return "standard";
    case SeatPlayer::Expert: return "expert";
    case SeatPlayer::FirstBright: return "first-bright";
    }
    return "?";
}

MatchResult playMatch(const MatchOptions& options) {
    MatchResult result;
    // Drawn from in the same order for each pair: shuffle, first lead, hide pick. The seats'
    // players never touch it, so the same seed gives the same deals whoever plays.
    std::mt19937_64 dealer(options.seed);
    std::vector<double> mindis, tricks;
    std::vector<int> shoe(CARDS_PER_PACK);
    for (int pair = 0; pair < options.pairs; ++pair) {
        std::iota(shoe.begin(), shoe.end(), 0);
        std::shuffle(shoe.begin(), shoe.end(), dealer);
        std::array<std::vector<Card>, NUM_OF_PLAYERS> dealt;
        for (std::size_t k = 0; k < shoe.size(); ++k) dealt[k % NUM_OF_PLAYERS].push_back(cardAtShoeIndex(shoe[k]));
        const int first = std::uniform_int_distribution<int>(0, NUM_OF_PLAYERS - 1)(dealer);
        const std::size_t hidePick = std::uniform_int_distribution<std::size_t>(0, NUM_OF_CARDS - 1)(dealer);

        double pairWins = 0, pairMindis = 0, pairTricks = 0;
        for (int turn = 0; turn < 2; ++turn) {
            std::array<std::vector<Card>, NUM_OF_PLAYERS> hands;
            // In the second game seat 1 takes dealt[0] and seat 0 takes dealt[3]. Adding
            // NUM_OF_PLAYERS keeps the index from going negative.
            for (int s = 0; s < NUM_OF_PLAYERS; ++s)
                hands[std::size_t(s)] = dealt[std::size_t((s + NUM_OF_PLAYERS - turn) % NUM_OF_PLAYERS)];
            TableGame game({options.gameMode, 1, (first + turn) % NUM_OF_PLAYERS});
            game.apply(Move::deal(hands));

            std::array<std::unique_ptr<ExpertPlayer>, NUM_OF_PLAYERS> experts;
            for (int s = 0; s < NUM_OF_PLAYERS; ++s) {
                if (options.seats[std::size_t(s)] != SeatPlayer::Expert) continue;
                ExpertOptions expert;
                expert.worlds = options.worlds;
                // Only opponents are read this way; a partner's plays rule nothing out, even when
                // it is Standard too.
                for (int o = 0; o < NUM_OF_PLAYERS; ++o)
                    expert.fixedChoiceSeats[std::size_t(o)] =
                        isOurTeam(o) != isOurTeam(s) && options.seats[std::size_t(o)] == SeatPlayer::Standard;
                // turn * 4 + s runs from 0 to 7, so pair * 8 keeps the numbers apart: pair 3, turn
                // 1, seat 2 gives 24 + 6 = 30.
                const std::uint64_t seed = mixSeed(options.seed ^ mixSeed(std::uint64_t(pair) * 8 + std::uint64_t(turn * 4 + s)));
                experts[std::size_t(s)] = std::make_unique<ExpertPlayer>(seed, expert);
            }

            SeatView view;
            std::vector<Event> events;
            while (!game.isOver()) {
                const int seat = game.toMove();
                game.view(seat, view);
                Move move;
                if (view.phase == Phase::Hide) {
                    // Every hider hides the same card of the same hand in both games of a pair.
                    move = Move::hide(seat, view.hand[hidePick % view.hand.size()]);
                } else if (experts[std::size_t(seat)]) {
                    // Forced moves return without sampling and would pull the times down. This
                    // test runs before the clock starts.
                    const bool choice = playableCards(view).size() > 1;
                    const auto start = std::chrono::steady_clock::now();
                    move = experts[std::size_t(seat)]->choose(view);
                    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
                    if (choice) result.decisionMs.push_back(took.count());
                } else if (options.seats[std::size_t(seat)] == SeatPlayer::FirstBright) {
                    move = firstBrightCard(view);
                } else {
                    move = computerMove(view);
                }
                events.clear();
                if (!game.apply(move, events)) break;
            }
            const GameScore& score = game.score();
            // The halves make a pair's sum a per-game average: mindi margins of 3 and -1 add up to
            // 1.5 - 0.5 = 1.
            pairWins += game.won() ? 0.5 : 0;
            pairMindis += 0.5 * (score.mOurMindiScore - score.mTheirMindiScore);
            pairTricks += 0.5 * (score.mOurScore - score.mTheirScore);
        }
        result.pairWins.push_back(pairWins);
        mindis.push_back(pairMindis);
        tricks.push_back(pairTricks);
    }
    result.winRate = estimate(result.pairWins);
    result.mindiMargin = estimate(mindis);
    result.trickMargin = estimate(tricks);
    return result;
}

// Wins {1, 0.5} against {0.5, 0.5} give differences {0.5, 0} and a mean of 0.25. Pairs that only
// the longer list has are left out.
Estimate winRateGain(const MatchResult& a, const MatchResult& b) {
    std::vector<double> diff;
    for (std::size_t i = 0; i < std::min(a.pairWins.size(), b.pairWins.size()); ++i)
        diff.push_back(a.pairWins[i] - b.pairWins[i]);
    return estimate(diff);
}

Timing timingOf(const std::vector<double>& ms) {
    Timing t;
    if (ms.empty()) return t;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    t.mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / double(sorted.size());
    // The index is rounded down: 50 times give 47.5, so sorted[47], the third largest.
    t.p95 = sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * 0.95))];
    t.max = sorted.back();
    return t;
}

} // namespace rules
