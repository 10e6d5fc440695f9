#pragma once
#include <cstdint>
#include <optional>

// The game's tamper-resistant clock: the wall time is read once when the run starts and
// advanced by monotonic time since, plus an offset the clock keeps. Changing the device's
// clock during a run therefore changes nothing. Headless, it follows the virtual clock.
namespace engine {

class TrustedClock {
public:
    // Reads the wall clock now. `followVirtual`: advance with the engine's unscaled virtual
    // time instead of the monotonic clock (headless runs and tests).
    static void begin(bool followVirtual);
    // Starts at a given wall time instead (tests).
    static void beginAt(int64_t unixMicros, bool followVirtual);

    // The current instant, in universal date-time ticks (platform/date_time.h).
    static int64_t nowUtcTicks();
    // The local zone's offset from universal time at the current instant.
    static int64_t utcOffsetSeconds();

    // The offset the clock adds to its reading.
    static void setOffsetSeconds(int64_t seconds);
    static int64_t offsetSeconds();
    // Fixes the local zone's offset (tests); nothing restores the system's zone.
    static void setUtcOffsetOverride(std::optional<int64_t> seconds);
};

} // namespace engine
