/*
 * Holds the number reader and the message builder; parseNumber writes its output only on success,
 * so a caller's default survives a refused value.
 */
#include "app/option_values.h"

#include <cmath>

namespace optval {

bool parseNumber(std::string_view text, double min, double max, double& out) {
    double value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    // from_chars also accepts inf and nan, and nan would slip through both range comparisons.
    if (!std::isfinite(value) || value < min || value > max) return false;
    out = value == 0 ? 0.0 : value;  // no -0
    return true;
}

std::string badValue(std::string_view option, std::string_view value, std::string_view expected) {
    return std::string(option) + ": \"" + std::string(value) + "\" is not " + std::string(expected);
}

} // namespace optval
