/*
 * Converts between calendar dates, tick counts and the packed decimal text of a save. The top two
 * bits of the 64-bit value hold the kind and the low 62 the ticks. encodeLocal() packs and prints;
 * decode() parses, splits off the kind and brings the result to universal ticks, returning nothing
 * for bad text or an out-of-range date.
 */
#include "platform/date_time.h"

#include <charconv>

namespace engine::datetime {
namespace {

constexpr uint64_t kLocalMask = 0x8000'0000'0000'0000ull;
constexpr uint64_t kUtcKind = 0x4000'0000'0000'0000ull;
constexpr uint64_t kKindMask = 0xC000'0000'0000'0000ull;
constexpr int64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFll;
constexpr int64_t kTicksCeiling = 0x4000'0000'0000'0000ll;

// Days from 0001-01-01 to the date (Howard Hinnant's days-from-civil, shifted to year 1).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last, so January and February belong
    // to the year before. For 0001-01-01, y becomes 0, doy 306 and fromUnix -719162, giving day 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t fromUnix = era * 146097 + int64_t(doe) - 719468;
    return fromUnix + 719162;  // 0001-01-01 is 719162 days before 1970-01-01
}

std::string_view trimBlanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<int64_t> parseSigned(std::string_view s) {
    s = trimBlanks(s);
    bool negative = false;
    constexpr std::string_view kMinusSign = "\xE2\x88\x92";  // U+2212
    if (s.starts_with(kMinusSign)) {
        negative = true;
        s.remove_prefix(kMinusSign.size());
    } else if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // A digit must follow the sign directly, so "+", "--5" and "- 5" all give nothing.
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    // Parsed as the magnitude so that the most negative value still fits.
    uint64_t magnitude = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    // Rejects both overflow and trailing characters, such as "12x".
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    constexpr uint64_t kLimit = uint64_t(1) << 63;
    if (negative) {
        if (magnitude > kLimit) return std::nullopt;
        // 2^63 does not fit in int64_t, so it cannot be converted and then negated like the
        // others.
        return magnitude == kLimit ? INT64_MIN : -int64_t(magnitude);
    }
    if (magnitude >= kLimit) return std::nullopt;
    return int64_t(magnitude);
}

bool inRange(int64_t ticks) { return ticks >= 0 && ticks <= kMaxTicks; }

} // namespace

int64_t fromCivil(int year, int month, int day, int hour, int minute, int second) {
    const int64_t days = daysFromCivil(year, unsigned(month), unsigned(day));
    // The time of day is added unchecked, so hour 24 lands on midnight of the next day.
    return ((days * 24 + hour) * 60 + minute) * 60 * kTicksPerSecond + int64_t(second) * kTicksPerSecond;
}

std::string encodeLocal(int64_t utcTicks) {
    int64_t stored = utcTicks;
    // A local time near year 1 may be before the universal epoch: kept in the 62-bit range.
    if (stored < 0) stored += kTicksCeiling;
    // The top bit makes the signed value negative, so the text of a local time starts with '-'.
    const uint64_t bits = (uint64_t(stored) & uint64_t(kTicksMask)) | kLocalMask;
    return std::to_string(static_cast<int64_t>(bits));
}

std::optional<int64_t> decode(std::string_view text, int64_t utcOffsetSeconds) {
    const auto value = parseSigned(text);
    if (!value) return std::nullopt;
    const uint64_t bits = uint64_t(*value);
    const int64_t offsetTicks = utcOffsetSeconds * kTicksPerSecond;
    int64_t ticks = int64_t(bits & uint64_t(kTicksMask));
    if (bits & kLocalMask) {
        // Undoes the wrap in encodeLocal(): ticks less than a day below the ceiling stand for a
        // negative count, so a stored ceiling minus 1 reads as -1. Real dates end at kMaxTicks,
        // far below that zone.
        if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
        // The local wall time must be in range, not the universal one: an hour before year 1
        // passes at an offset of +3600 seconds.
        if (!inRange(ticks + offsetTicks)) return std::nullopt;
        return ticks;
    }
    if (!inRange(ticks)) return std::nullopt;
    if ((bits & kKindMask) == kUtcKind) return ticks;
    // At an offset of +7200 seconds, 12:00 on the wall is 10:00 universal.
    return ticks - offsetTicks;  // unspecified: a local wall time
}

} // namespace engine::datetime
