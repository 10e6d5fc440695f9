#include "rewards/spinner_rules.h"

#include <cmath>
#include <cstdio>

#include "platform/date_time.h"
#include "platform/random.h"

namespace spinner {

Draw draw() {
    Draw d;
    d.index = engine::Random::range(0, kSegments);
    d.jitter = engine::Random::range(-kJitterDegrees, kJitterDegrees);
    return d;
}

float turnBy(const Draw& d) { return d.jitter - (kFullTurns + kSegmentDegrees * float(d.index)); }

// Index 2 with jitter 3 turns the wheel by -3687, from 20 to -3667; landing folds that to 87,
// rounds 87 / 45 to 2 and gives offCentre -3.
Landing landing(float wheelAngle) {
    // How far the wheel has turned clockwise from rest, folded into one turn.
    double turned = std::fmod(double(kRestAngle) - double(wheelAngle), 360.0);
    if (turned < 0) turned += 360;
    const int nearest = int(std::lround(turned / kSegmentDegrees));
    // At 350 degrees nearest is 8, which wraps to segment 0 with offCentre -10.
    return {nearest % kSegments, float(turned - double(nearest) * kSegmentDegrees)};
}

GiftLoad loadGift(const std::optional<std::string>& stored, int64_t nowTicks, int64_t utcOffsetSeconds) {
    if (!stored) return {nowTicks, true};
    const auto gift = engine::datetime::decode(*stored, utcOffsetSeconds);
    if (!gift) return {nowTicks, true, "not a date; read as now"};
    if (*gift - nowTicks > kFreeSpinTicks)
        return {nowTicks + kFreeSpinTicks, false, "more than 12 hours ahead; read as 12 hours from now"};
    return {*gift, false};
}

std::string formatRemaining(int64_t remainingTicks) {
    if (remainingTicks < 0) remainingTicks = 0;
    const int64_t seconds = remainingTicks / engine::datetime::kTicksPerSecond;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", (long long)(seconds / 3600 % 24),
                  (long long)(seconds / 60 % 60), (long long)(seconds % 60));
    return buf;
}

} // namespace spinner
