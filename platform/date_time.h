#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Date-times as the saved game keeps them: 100-nanosecond ticks since 0001-01-01 00:00, packed
// with their kind into a signed 64-bit value whose decimal text is stored. A local instant is
// written as its universal ticks with the top bit set.
namespace engine::datetime {

inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerHour = 3600 * kTicksPerSecond;
inline constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
// 9999-12-31 23:59:59.9999999
inline constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;
// 1970-01-01 00:00 UTC
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// Ticks of a proleptic Gregorian calendar date and time (no range check beyond the calendar's).
int64_t fromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The stored text of a local instant given by its universal ticks.
std::string encodeLocal(int64_t utcTicks);

// The universal ticks of a stored value: a local or universal value as written, an unspecified
// one read as local time at `utcOffsetSeconds`. Accepts a leading '+', '-' or U+2212 and
// surrounding blanks; anything else, or a date outside years 1 to 9999, gives nothing.
std::optional<int64_t> decode(std::string_view text, int64_t utcOffsetSeconds);

} // namespace engine::datetime
