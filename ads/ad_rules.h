#pragma once
// The advert rules, apart from any scene: how interstitial requests alternate with rewarded
// videos, and which show a "rewarded" event pays.
#include <cstdint>
#include <optional>
#include <string>

namespace pacing {

enum class Turn { Interstitial, RewardedVideo };

struct Step {
    Turn turn;
    int stored;  // the new "Adcount"
};

// The stored counter as the pacing reads it: anything outside 0-1 (an older build, a damaged
// store) starts the alternation afresh.
constexpr int readCount(int stored) { return stored == 0 || stored == 1 ? stored : 0; }

// One interstitial request: every second one is a rewarded video instead.
constexpr Step next(int stored) {
    const int count = readCount(stored) + 1;
    if (count == 2) return {Turn::RewardedVideo, 0};
    return {Turn::Interstitial, count};
}

} // namespace pacing

// The rewarded videos shown, each under its own placement, and the one payment each may make.
// The SDK's "rewarded" names no show: it belongs to the show on screen, or else to the last
// closed one still unpaid (a reward reported after the close).
class RewardedShows {
public:
    // A show asked of the network by `owner` (its grant's registration, 0 for none); "" is a
    // show that pays nothing.
    void begin(std::string placement, uint64_t owner = 0);
    void opened();
    void closed();
    // A show that failed ends: a later video never pays its placement.
    void showFailed();
    // The show to pay for this "rewarded", if any; each show pays at most once.
    struct Paid {
        std::string placement;
        uint64_t owner = 0;
    };
    std::optional<Paid> rewarded();

    // Between begin and its close or failure.
    bool showing() const { return current_.has_value(); }
    // The placement of the show on screen.
    std::string currentPlacement() const { return current_ ? current_->placement : std::string(); }

private:
    struct Show {
        std::string placement;
        uint64_t owner = 0;
        bool opened = false;
        bool paid = false;
    };
    std::optional<Show> current_;
    std::optional<Show> previous_;  // the last closed show, while it may still be paid
};
