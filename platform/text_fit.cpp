/*
 * Measures a line of text and fits it to a width by a smaller size, a cut with an ellipsis, or
 * both. measureText asks the installed measure, or else estimates from the kinds of characters;
 * fitLine measures through it and takes its cutting points from characterStarts. The measure and
 * its generation counter are globals without a lock, and the counter rises with each change so
 * that a caller can tell when an earlier result is stale.
 */
#include "platform/text_fit.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

TextMeasure& installed() {
    static TextMeasure m;
    return m;
}
uint64_t generation = 1;

// Without a font: DejaVu Sans's advances, roughly, by the kind of character.
float estimateWidth(std::string_view utf8, float fontSize, bool bold) {
    float em = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto n = static_cast<int32_t>(std::min<size_t>(utf8.size(), std::numeric_limits<int32_t>::max()));
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        U8_NEXT(s, i, n, c);
        // An ill-formed sequence decodes to a negative value and gets an ordinary letter's width.
        // Further down, the c < 0x80 test matters because of the cast to char: U+0169 would be cut
        // to 0x69 and pass for a narrow 'i'.
        if (c < 0) em += 0.6f;
        else if (c >= 0x0300 && c < 0x0370) continue;  // combining marks take no room
        else if (c >= 0x1100 && (c < 0x11FF || (c >= 0x2E80 && c < 0xA4D0) || (c >= 0xAC00 && c < 0xD7A4) ||
                                 (c >= 0xF900 && c < 0xFB00) || (c >= 0xFF00 && c < 0xFF61)))
            em += 1.0f;
        else if (c == ' ') em += 0.32f;
        else if (std::string_view("iIl.,:;'|!").find(char(c)) != std::string_view::npos && c < 0x80) em += 0.3f;
        else if (c == 'm' || c == 'w' || c == 'M' || c == 'W') em += 0.9f;
        else if (c >= 'A' && c <= 'Z') em += 0.7f;
        else em += 0.6f;
    }
    return em * fontSize * (bold ? 1.08f : 1.0f);
}

std::string trimEnd(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}
std::string trimStart(std::string s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

} // namespace

void setTextMeasure(TextMeasure measure) {
    installed() = std::move(measure);
    textMeasureChanged();
}

void textMeasureChanged() { ++generation; }
uint64_t textMeasureGeneration() { return generation; }

float measureText(std::string_view utf8, float fontSize, bool bold) {
    if (utf8.empty() || fontSize <= 0) return 0;
    if (const auto& m = installed()) return m(utf8, fontSize, bold);
    return estimateWidth(utf8, fontSize, bold);
}

std::vector<size_t> characterStarts(std::string_view utf8) {
    std::vector<size_t> starts;
    if (utf8.empty()) return starts;
    UErrorCode err = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &err);
    UBreakIterator* it = U_SUCCESS(err) ? ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &err) : nullptr;
    if (it && U_SUCCESS(err)) ubrk_setUText(it, text, &err);
    // Boundaries must fall on whole UTF-8 sequences; ill-formed text is counted byte by byte.
    bool wellFormed = U_SUCCESS(err) && it;
    if (wellFormed) {
        const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
        const auto n = static_cast<int32_t>(std::min<size_t>(utf8.size(), std::numeric_limits<int32_t>::max()));
        for (int32_t i = 0; i < n && wellFormed;) {
            UChar32 c;
            U8_NEXT(s, i, n, c);
            wellFormed = c >= 0;
        }
    }
    if (wellFormed) {
        // The boundary at the end of the text starts no character and is left out. An "e" with a
        // combining U+0301, then "a", is 4 bytes and gives 0 and 3.
        for (int32_t b = ubrk_first(it); b != UBRK_DONE && size_t(b) < utf8.size(); b = ubrk_next(it))
            starts.push_back(size_t(b));
    } else {
        for (size_t i = 0; i < utf8.size(); ++i) starts.push_back(i);
    }
    if (it) ubrk_close(it);
    if (text) utext_close(text);
    return starts;
}

size_t characterCount(std::string_view utf8) { return characterStarts(utf8).size(); }

FittedLine fitLine(std::string_view text, float fontSize, bool bold, float width, TextFit fit, float minFontSize,
                   bool keepEnd) {
    FittedLine out{std::string(text), fontSize};
    if (fit == TextFit::None || fit == TextFit::Clip || width <= 0 || text.empty()) return out;
    const float full = measureText(text, fontSize, bold);
    if (full <= width) return out;

    if (fit == TextFit::Shrink || fit == TextFit::ShrinkThenEllipsis || fit == TextFit::ShrinkThenClip) {
        const float floor = minFontSize > 0 ? std::min(minFontSize, fontSize) : fontSize * 0.7f;
        // Widths grow about in proportion to the size: start there and step down in halves.
        float size = std::max(floor, std::floor(fontSize * width / full * 2) / 2);
        while (size > floor && measureText(text, size, bold) > width) size = std::max(floor, size - 0.5f);
        out.fontSize = size;
        // Only ShrinkThenEllipsis goes on to the cut; the other shrinking fits keep the whole
        // text, even if it is still too wide at the floor.
        if (measureText(text, size, bold) <= width || fit != TextFit::ShrinkThenEllipsis) return out;
    }

    // The longest run of whole characters that fits with the ellipsis.
    const std::vector<size_t> starts = characterStarts(text);
    // Builds the line with `keep` characters left, from the end or the start. Blanks next to the
    // cut go, so that "Hello " becomes "Hello…".
    auto candidate = [&](size_t keep) {
        if (keepEnd) {
            const size_t from = keep == 0 ? text.size() : starts[starts.size() - keep];
            return std::string(kEllipsis) + trimStart(std::string(text.substr(from)));
        }
        const size_t to = keep < starts.size() ? starts[keep] : text.size();
        return trimEnd(std::string(text.substr(0, to))) + std::string(kEllipsis);
    };
    // The whole text is already known to be too wide, so at least one character goes. `starts` has
    // an entry here because empty text returned earlier.
    size_t lo = 0, hi = starts.size() - 1;  // `lo` always fits (the ellipsis alone is the last resort)
    while (lo < hi) {
        // Rounded up so that the search ends: with lo 2 and hi 3, rounding down would try 2 again
        // and leave lo where it was.
        const size_t mid = (lo + hi + 1) / 2;
        if (measureText(candidate(mid), out.fontSize, bold) <= width) lo = mid;
        else hi = mid - 1;
    }
    out.text = candidate(lo);
    return out;
}

} // namespace engine
