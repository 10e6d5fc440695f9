#pragma once
#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

// Strict readers for values given on the command line and in scripts: the whole text is the
// value (no spaces, signs only where the type has them, nothing after the number), whole
// numbers fit their type, times are finite and within their bounds.
namespace optval {

// The longest wait a run or a script may ask for.
inline constexpr double kMaxSeconds = 24 * 60 * 60;

template <class T>
bool parseInt(std::string_view text, T& out) {
    static_assert(std::is_integral_v<T>);
    T value{};
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

// A finite decimal number from `min` to `max`, both included.
bool parseNumber(std::string_view text, double min, double max, double& out);

// A wait or a moment of game time: from 0 to a day.
inline bool parseSeconds(std::string_view text, double& out) { return parseNumber(text, 0, kMaxSeconds, out); }

// The error text for an option's value, naming the option.
std::string badValue(std::string_view option, std::string_view value, std::string_view expected);

} // namespace optval
