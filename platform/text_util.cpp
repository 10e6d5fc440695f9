/*
 * Turns UTF-8 text and numbers into forms fit for display, logs and protocol comparison.
 * Upper-casing and trimming decode through ICU, whose lengths are int32_t, so both hand back
 * oversized text unchanged. The two log functions share one walker that splits text into kept
 * stretches and escapes; their callbacks decide whether to build a string or only note that an
 * escape occurred. The ASCII helpers fold single bytes and need no decoding.
 */
#include "platform/text_util.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace engine {
namespace {

// The cast matters where char is signed: bytes from 0x80 up would otherwise compare as negative
// and pass. Empty text counts as ASCII.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

std::string toUpperUnicode(std::string_view utf8) {
    if (isAscii(utf8)) {
        std::string out(utf8);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return out;
    }
    if (utf8.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() / 4)) return std::string(utf8);
    const auto length = static_cast<int32_t>(utf8.size());

    // Strict conversion: an ill-formed sequence is an error, never a replacement character.
    std::u16string wide(utf8.size(), u'\0');
    int32_t wideLength = 0;
    UErrorCode err = U_ZERO_ERROR;
    // One UTF-16 unit per input byte is always enough: sequences of one to three bytes give one
    // unit and four bytes give two.
    u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &wideLength, utf8.data(), length, &err);
    if (U_FAILURE(err)) return std::string(utf8);
    wide.resize(static_cast<size_t>(wideLength));

    // Upper case can grow ("ß" -> "SS", "ﬃ" -> "FFI"): retry once with the size ICU asks for.
    std::u16string upper(wide.size() + 8, u'\0');
    int32_t upperLength = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        err = U_ZERO_ERROR;
        upperLength = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()), wide.data(), wideLength, "", &err);
        if (err != U_BUFFER_OVERFLOW_ERROR) break;
        // On overflow ICU returns the length it needs. Nine "ß" make 9 units and a 17-unit buffer
        // but need 18, so the second pass runs with exactly 18.
        upper.assign(static_cast<size_t>(upperLength), u'\0');
    }
    // A result that fills the buffer exactly only sets a not-terminated warning, which U_FAILURE
    // does not count as an error.
    if (U_FAILURE(err)) return std::string(utf8);

    int32_t outLength = 0;
    err = U_ZERO_ERROR;
    // A null buffer of size zero makes this a measuring call: the overflow error is the expected
    // outcome and outLength receives the byte count.
    u_strToUTF8(nullptr, 0, &outLength, upper.data(), upperLength, &err);
    if (err != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(err)) return std::string(utf8);
    std::string out(static_cast<size_t>(outLength), '\0');
    err = U_ZERO_ERROR;
    u_strToUTF8(out.data(), outLength, &outLength, upper.data(), upperLength, &err);
    if (U_FAILURE(err)) return std::string(utf8);
    return out;
}

std::string groupDigits(long long value) { return groupDigits(value, currentLanguage()); }

std::string groupDigits(long long value, Language language) {
    // Through unsigned so the most negative value has a magnitude too.
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const std::string digits = std::to_string(magnitude);
    // Indian grouping: the last three digits, then pairs (12,34,567). Latin digits either way,
    // as the players' other apps show them.
    const bool indian = language == Language::Hindi || language == Language::Gujarati;
    std::string out;
    out.reserve(digits.size() + digits.size() / 2 + 1);
    if (value < 0) out += '-';
    for (size_t i = 0; i < digits.size(); ++i) {
        const size_t left = digits.size() - i;  // digits from here to the end
        // A separator goes in according to how many digits are left, never before the first. For
        // 1234567 the Indian rule fires with 5 and 3 left (12,34,567), the other with 6 and 3
        // (1,234,567).
        if (i > 0 && (indian ? left == 3 || (left > 3 && (left - 3) % 2 == 0) : left % 3 == 0)) out += ',';
        out += digits[i];
    }
    return out;
}

std::string trim(std::string_view text) {
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return std::string(text);
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());

    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    int32_t end = length;
    // Text that is all white space leaves begin at length, so this loop is skipped and the result
    // is empty. Passing begin as the lower bound keeps U8_PREV from stepping back into what was
    // already trimmed.
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(s, begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)));
}

} // namespace engine

namespace engine {
namespace {

bool isControl(UChar32 c) { return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f); }

// Walks the text; calls plain(offset, length) for kept stretches and escape(text) for the rest.
template <class Plain, class Escape>
void scanForLog(std::string_view text, Plain plain, Escape escape) {
    static const char* hex = "0123456789abcdef";
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int64_t>(text.size());
    int64_t i = 0;
    while (i < length) {
        const unsigned char b = s[i];
        if (b >= 0x20 && b < 0x7f) {
            int64_t j = i;
            while (j < length && s[j] >= 0x20 && s[j] < 0x7f) ++j;
            plain(size_t(i), size_t(j - i));
            i = j;
            continue;
        }
        const int64_t start = i;
        UChar32 c = 0;
        if (b < 0x80) {
            c = b;
            ++i;
        } else {
            // Long texts are walked in int32 windows; a sequence is at most 4 bytes.
            const int32_t window = int32_t(std::min<int64_t>(length - start, 8));
            int32_t k = 0;
            // U8_NEXT moves k on by at least one byte even for an ill-formed sequence, where c
            // turns negative, so the walk always ends.
            U8_NEXT(s + start, k, window, c);
            i = start + k;
        }
        if (c < 0) {
            // Each byte of a bad sequence gets its own escape: e2 82 cut short before "A" becomes
            // \xe2\x82 and the A is kept.
            for (int64_t k = start; k < i; ++k) {
                const char e[5] = {'\\', 'x', hex[s[k] >> 4], hex[s[k] & 0xf], 0};
                escape(std::string_view(e, 4));
            }
        } else if (isControl(c)) {
            switch (c) {
            case '\n': escape("\\n"); break;
            case '\r': escape("\\r"); break;
            case '\t': escape("\\t"); break;
            default:
                if (c < 0x80) {
                    const char e[5] = {'\\', 'x', hex[c >> 4], hex[c & 0xf], 0};
                    escape(std::string_view(e, 4));
                } else {
                    const char e[7] = {'\\', 'u', '0', '0', hex[(c >> 4) & 0xf], hex[c & 0xf], 0};
                    escape(std::string_view(e, 6));
                }
            }
        } else {
            plain(size_t(start), size_t(i - start));
        }
    }
}

} // namespace

bool needsLogEscape(std::string_view text) {
    bool needs = false;
    scanForLog(text, [](size_t, size_t) {}, [&](std::string_view) { needs = true; });
    return needs;
}

std::string escapeForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    scanForLog(text, [&](size_t at, size_t n) { out.append(text.substr(at, n)); },
               [&](std::string_view e) { out.append(e); });
    return out;
}

} // namespace engine

namespace engine {

namespace {
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
} // namespace

bool equalsNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

bool startsWithNoCaseAscii(std::string_view text, std::string_view prefix) {
    // The size check comes first, so a shorter text fails before the comparison; an empty prefix
    // matches every text.
    return text.size() >= prefix.size() && equalsNoCaseAscii(text.substr(0, prefix.size()), prefix);
}

} // namespace engine
