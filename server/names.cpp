/*
 * Makes a name fit to show. Short plain ASCII names return at once; others are decoded code point
 * by code point, filtered and encoded again until the limit.
 */
#include "server/names.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>

namespace server {

std::string displayName(std::string_view raw) {
    // The common case, short plain ASCII, passes untouched.
    if (raw.size() <= kMaxNameChars &&
        std::all_of(raw.begin(), raw.end(), [](char c) { return c >= 0x20 && c < 0x7F; }) &&
        (raw.empty() || (raw.front() != ' ' && raw.back() != ' '))) {
        return std::string(raw);
    }
    std::string out;
    std::size_t kept = 0;
    const auto* s = reinterpret_cast<const std::uint8_t*>(raw.data());
    // ICU indexes with 32-bit integers, so longer input is cut before the cast.
    const std::int32_t length = std::int32_t(std::min<std::size_t>(raw.size(), 1u << 20));
    std::int32_t i = 0;
    while (i < length && kept < kMaxNameChars) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        // Ill-formed bytes decode to a negative value; their replacement counts as a character.
        if (c < 0) c = 0xFFFD;
        const std::int8_t type = u_charType(c);
        if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR ||
            type == U_PARAGRAPH_SEPARATOR || type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR ||
            type == U_SURROGATE) {
            continue;
        }
        // Leading white space is skipped uncounted.
        if (kept == 0 && u_isUWhiteSpace(c)) continue;
        char bytes[4];
        std::int32_t n = 0;
        U8_APPEND_UNSAFE(bytes, n, c);
        // The limit counts code points, so 32 may take 128 bytes.
        out.append(bytes, std::size_t(n));
        ++kept;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace server
