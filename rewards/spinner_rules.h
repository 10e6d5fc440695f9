#pragma once
// The wheel's rules: its eight prizes, the draw of a spin, where the wheel comes to rest, and
// the 12-hour free-spin clock kept in "Gift".
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace spinner {

enum class Currency { Chips, Diamonds };

struct Prize {
    int amount;
    Currency currency;
    std::string_view message;  // on the reward panel
};

// Segment index = position on the wheel, counted from segment 0 in the positive sense.
inline constexpr std::array<Prize, 8> kPrizes{{
    {500, Currency::Chips, "500 CHIPS RECEIVED"},
    {12, Currency::Diamonds, "12 DIAMOND RECEIVED"},
    {2000, Currency::Chips, "2000 CHIPS RECEIVED"},
    {5, Currency::Diamonds, "5 DIAMOND RECEIVED"},
    {1000, Currency::Chips, "1000 CHIPS RECEIVED"},
    {5000, Currency::Chips, "5000 CHIPS RECEIVED"},
    {8, Currency::Diamonds, "8 DIAMOND RECEIVED"},
    {10, Currency::Diamonds, "10 DIAMOND RECEIVED"},
}};
inline constexpr int kSegments = int(kPrizes.size());

inline constexpr float kRestAngle = 20;      // the wheel's angle between spins: segment 0 under the pointer
inline constexpr float kSegmentDegrees = 45;
inline constexpr float kFullTurns = 3600;    // ten turns before the segment's own angle
inline constexpr float kJitterDegrees = 10;  // the stop lands this close to the segment's centre line
inline constexpr double kSpinSeconds = 4;
inline constexpr double kAwardAfterStop = 0.6;
inline constexpr double kResetAfterStop = 2;
inline constexpr double kFreeSpinHours = 12;

// One spin's draw: the segment, and how far from its centre line the wheel stops.
struct Draw {
    int index = 0;
    float jitter = 0;
};
// Draws from the game's one random source: the segment first, then the jitter.
Draw draw();
// How far the wheel turns from its rest angle (negative: clockwise).
float turnBy(const Draw& d);

// The segment under the pointer at a wheel angle, and how far its centre line is from the
// pointer (in -22.5 .. 22.5 degrees).
struct Landing {
    int index;
    float offCentre;
};
Landing landing(float wheelAngle);

// ---- free-spin clock (date-time ticks, see platform/date_time.h) ----

inline constexpr int64_t kFreeSpinTicks = int64_t(kFreeSpinHours * 3600) * 10'000'000;

// A free spin is due once the clock has reached "Gift".
constexpr bool freeSpinDue(int64_t giftTicks, int64_t nowTicks) { return giftTicks - nowTicks <= 0; }

// The instant of the next free spin from the stored text: none stored or unreadable means due
// now; one further ahead than a full interval (a clock that was ahead at the spin) is brought
// back to now + 12 h for this run only: the clock may be the one that is wrong now, and writing
// the clamp back would move the next free spin earlier once it is right again.
struct GiftLoad {
    int64_t gift;
    bool rewrite;  // the stored text must be replaced by `gift`
    const char* wrong = nullptr;  // why a stored text was not used as it is, for the log
};
GiftLoad loadGift(const std::optional<std::string>& stored, int64_t nowTicks, int64_t utcOffsetSeconds);

// "HH:MM:SS" of the time left; nothing left shows as 00:00:00.
std::string formatRemaining(int64_t remainingTicks);

} // namespace spinner
