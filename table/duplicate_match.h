#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "table/rules.h"

// Duplicate deals: every deal is played twice, the second time with the hands turned one seat
// on (and the first lead with them), so each team plays both sides of the same cards and the
// luck of the deal cancels out. No scene, no clock.
namespace rules {

enum class SeatPlayer : std::int32_t {
    Standard,     // the fixed choice
    Expert,       // rules::ExpertPlayer
    FirstBright,  // the human's stand-in of autoplay: the first playable card of the sorted hand
};

// "standard", "expert", "first-bright"; false for another name.
bool parseSeatPlayer(const std::string& name, SeatPlayer& player);
const char* seatPlayerName(SeatPlayer player);

struct MatchOptions {
    int gameMode = CUT_MODE;
    int pairs = 2000;
    std::uint64_t seed = 1;
    std::array<SeatPlayer, NUM_OF_PLAYERS> seats{SeatPlayer::Standard, SeatPlayer::Standard, SeatPlayer::Standard,
                                                 SeatPlayer::Standard};
    int worlds = 50;
};

// A mean with the half-width of its 95 % interval.
struct Estimate {
    double mean = 0;
    double halfWidth = 0;
};

struct MatchResult {
    // The team of seats 0 and 2, over both games of every pair.
    Estimate winRate;        // 0 to 1
    Estimate mindiMargin;    // our mindis less theirs, per game
    Estimate trickMargin;    // our tricks less theirs, per game
    // Per pair: the two games' results of the team, so two matches on the same deals compare.
    std::vector<double> pairWins;  // 0, 0.5 or 1
    // Milliseconds of every expert decision that had a choice to make.
    std::vector<double> decisionMs;
};

MatchResult playMatch(const MatchOptions& options);

// The paired difference of two matches on the same deals (a's team win rate less b's).
Estimate winRateGain(const MatchResult& a, const MatchResult& b);

struct Timing {
    double mean = 0, p95 = 0, max = 0;
};
Timing timingOf(const std::vector<double>& ms);

} // namespace rules
