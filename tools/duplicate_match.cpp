// Plays duplicate deal pairs with chosen players in each seat and prints how the team of
// seats 0 and 2 did, with 95 % intervals, against the same seats all on the fixed choice.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "table/duplicate_match.h"

namespace {

void usage() {
    std::puts(
        "duplicate_match [--mode cut|hide] [--pairs N] [--seed S] [--worlds N]\n"
        "                [--seats P0,P1,P2,P3] [--no-baseline]\n"
        "  P: standard (the fixed choice), expert, first-bright (autoplay's first playable card)\n"
        "  default: --mode cut --pairs 2000 --seed 1 --worlds 50 --seats standard,standard,expert,standard\n"
        "  The baseline plays the same deals with every expert seat on the fixed choice.");
}

// Rates and their half-widths are fractions until printed here, so a mean of 0.53 shows as 53.0 %.
// The mindi and trick margins are printed unscaled, with an explicit sign.
void print(const char* label, const rules::MatchResult& r) {
    std::printf("%-10s team 0+2 wins %5.1f %% +- %.1f   mindis %+.2f +- %.2f   tricks %+.2f +- %.2f\n", label,
                100 * r.winRate.mean, 100 * r.winRate.halfWidth, r.mindiMargin.mean, r.mindiMargin.halfWidth,
                r.trickMargin.mean, r.trickMargin.halfWidth);
}

} // namespace

int main(int argc, char** argv) {
    rules::MatchOptions options;
    // Seat 2 alone is expert by default, so team 0+2 differs from the other team by a single
    // player.
    options.seats = {rules::SeatPlayer::Standard, rules::SeatPlayer::Standard, rules::SeatPlayer::Expert,
                     rules::SeatPlayer::Standard};
    bool baseline = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value matches no branch that needs one and drops to the
        // final else, which prints the usage and exits with 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "--mode" && hasValue) {
            const std::string mode = argv[++i];
            // The comma operator prints the usage first, then makes 2 the exit status.
            if (mode != "cut" && mode != "hide") return usage(), 2;
            options.gameMode = mode == "cut" ? rules::CUT_MODE : rules::HIDE_MODE;
        } else if (arg == "--pairs" && hasValue) {
            // atoi turns text without a leading number into 0, which the check after the loop
            // rejects.
            options.pairs = std::atoi(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--worlds" && hasValue) {
            options.worlds = std::atoi(argv[++i]);
        } else if (arg == "--seats" && hasValue) {
            std::string list = argv[++i];
            for (int s = 0; s < rules::NUM_OF_PLAYERS; ++s) {
                const std::size_t comma = list.find(',');
                // Without a comma, find gives npos and substr takes all that is left, so the last
                // name needs no case of its own.
                if (!rules::parseSeatPlayer(list.substr(0, comma), options.seats[std::size_t(s)])) return usage(), 2;
                // "expert,standard" gives seat 0 "expert" and seat 1 "standard"; seats 2 and 3 are
                // then parsed from an empty string.
                list = comma == std::string::npos ? "" : list.substr(comma + 1);
            }
        } else if (arg == "--no-baseline") {
            baseline = false;
        } else {
            usage();
            return arg == "--help" ? 0 : 2;
        }
    }
    // Checked once after the loop, so the order of the options doesn't matter.
    if (options.pairs <= 0 || options.worlds <= 0) return usage(), 2;

    std::printf("%s mode, %d deal pairs, seed %llu, seats", options.gameMode == rules::CUT_MODE ? "cut" : "hide",
                options.pairs, static_cast<unsigned long long>(options.seed));
    for (rules::SeatPlayer p : options.seats) std::printf(" %s", rules::seatPlayerName(p));
    std::printf(", %d worlds\n", options.worlds);

    const rules::MatchResult match = rules::playMatch(options);
    print("match", match);
    if (baseline) {
        // The copy keeps seed, pairs, mode and worlds, so only the expert seats differ between the
        // runs; first-bright seats stay as chosen.
        rules::MatchOptions standard = options;
        for (rules::SeatPlayer& p : standard.seats)
            if (p == rules::SeatPlayer::Expert) p = rules::SeatPlayer::Standard;
        const rules::MatchResult base = rules::playMatch(standard);
        print("baseline", base);
        const rules::Estimate gain = rules::winRateGain(match, base);
        // A gain of 0.03 prints as +3.0 points.
        std::printf("gain       %+.1f points +- %.1f\n", 100 * gain.mean, 100 * gain.halfWidth);
    }
    // Timings come from the chosen line-up's run, not the baseline, which has no expert seats.
    const rules::Timing t = rules::timingOf(match.decisionMs);
    std::printf("expert decisions %zu: mean %.3f ms, p95 %.3f ms, max %.3f ms\n", match.decisionMs.size(), t.mean,
                t.p95, t.max);
    return 0;
}
