/*
 * Converts a window's position and size to "x,y,w,h" text and back, and tests whether a place is
 * still visible. Parsing checks only the form and the ranges; the test against the displays is a
 * separate step for the caller.
 */
#include "platform/window_place.h"

#include <algorithm>
#include <charconv>

namespace engine {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::optional<int> number(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it can't use, so "12a" reads 12 and is refused by
    // the end check; a value too large for int is refused through ec.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

} // namespace

std::optional<WindowPlace> parseWindowPlace(std::string_view text) {
    int v[4];
    for (int i = 0; i < 4; ++i) {
        const std::size_t comma = text.find(',');
        // The first three fields need a comma after them and the fourth must have none, so "1,2,3"
        // and "1,2,3,4,5" are both refused.
        if ((i < 3) == (comma == std::string_view::npos)) return std::nullopt;
        const auto n = number(text.substr(0, comma));
        if (!n) return std::nullopt;
        v[i] = *n;
        text = i < 3 ? text.substr(comma + 1) : std::string_view{};
    }
    const WindowPlace p{v[0], v[1], v[2], v[3]};
    if (p.w < kMinWindowW || p.h < kMinWindowH || p.w > kMaxWindowSide || p.h > kMaxWindowSide) return std::nullopt;
    // Far outside any desktop: an overflow waiting to happen, never a real place.
    if (p.x < -kMaxWindowSide * 4 || p.x > kMaxWindowSide * 4 || p.y < -kMaxWindowSide * 4 || p.y > kMaxWindowSide * 4)
        return std::nullopt;
    return p;
}

std::string formatWindowPlace(const WindowPlace& p) {
    return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.w) + "," + std::to_string(p.h);
}

bool placeOnSomeDisplay(const WindowPlace& p, std::span<const WindowPlace> displays) {
    const int needW = std::min(p.w, 64), needH = std::min(p.h, 32);
    for (const WindowPlace& d : displays) {
        // The 64-bit sums keep x + w from overflowing. A window at x 1900 on a display spanning 0
        // to 1920 overlaps it by 20, less than 64, and fails; one wholly beside it gives a
        // negative overlap.
        const long long w = std::min(1LL * p.x + p.w, 1LL * d.x + d.w) - std::max(p.x, d.x);
        const long long h = std::min(1LL * p.y + p.h, 1LL * d.y + d.h) - std::max(p.y, d.y);
        if (w >= needW && h >= needH) return true;
    }
    return false;
}

} // namespace engine
