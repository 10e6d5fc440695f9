/*
 * Keeps UTC time from one starting moment plus the time elapsed since, so that later changes to
 * the system's clock don't move it. beginAt stores the starting points, elapsedUs measures from
 * them by the steady clock or the engine's unscaled time, and nowUtcTicks adds the manual offset.
 * The state is shared and has no lock.
 */
#include "platform/trusted_clock.h"

#include <chrono>
#include <ctime>

#include "platform/date_time.h"
#include "platform/time.h"

namespace engine {
namespace {

struct State {
    bool begun = false;
    bool followVirtual = false;
    int64_t wallAtStartUs = 0;  // since the Unix epoch
    std::chrono::steady_clock::time_point monotonicAtStart;
    int64_t virtualAtStartUs = 0;
    int64_t offsetSeconds = 0;
    std::optional<int64_t> utcOffsetOverride;
};

State& state() {
    static State s;
    return s;
}

int64_t wallNowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t elapsedUs(const State& s) {
    if (s.followVirtual) {
        // The engine's clock restarts when a test resets it: never run backwards past the start.
        const int64_t d = Time::unscaledTimeUs() - s.virtualAtStartUs;
        return d > 0 ? d : 0;
    }
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now() - s.monotonicAtStart).count();
}

} // namespace

void TrustedClock::begin(bool followVirtual) { beginAt(wallNowUs(), followVirtual); }

void TrustedClock::beginAt(int64_t unixMicros, bool followVirtual) {
    State& s = state();
    s.begun = true;
    s.followVirtual = followVirtual;
    s.wallAtStartUs = unixMicros;
    // Both clocks are noted whichever one is followed, so elapsed time starts from zero here.
    s.monotonicAtStart = std::chrono::steady_clock::now();
    s.virtualAtStartUs = Time::unscaledTimeUs();
}

int64_t TrustedClock::nowUtcTicks() {
    State& s = state();
    // A first reading without a begin starts from the system's clock and follows real time.
    if (!s.begun) begin(false);
    const int64_t us = s.wallAtStartUs + elapsedUs(s) + s.offsetSeconds * 1'000'000;
    // A tick is a tenth of a microsecond, so 1,000,000 µs make 10,000,000 ticks.
    return datetime::kUnixEpochTicks + us * 10;
}

int64_t TrustedClock::utcOffsetSeconds() {
    const State& s = state();
    if (s.utcOffsetOverride) return *s.utcOffsetOverride;
    // The zone's offset is looked up for this clock's own time, so daylight saving follows the
    // manual offset too.
    const int64_t ticks = nowUtcTicks();
    const std::time_t t = std::time_t((ticks - datetime::kUnixEpochTicks) / datetime::kTicksPerSecond);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return local.tm_gmtoff;
}

void TrustedClock::setOffsetSeconds(int64_t seconds) { state().offsetSeconds = seconds; }
int64_t TrustedClock::offsetSeconds() { return state().offsetSeconds; }
void TrustedClock::setUtcOffsetOverride(std::optional<int64_t> seconds) { state().utcOffsetOverride = seconds; }

} // namespace engine
