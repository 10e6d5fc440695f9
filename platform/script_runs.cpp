/*
 * Cuts a UTF-8 text into script runs in one pass: kindOf() sorts each code point, and scriptRuns()
 * starts a new run where a letter's script differs from the current one. The runs are views into
 * the caller's text, so they hold only while that text does.
 */
#include "platform/script_runs.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace engine {
namespace {

enum class Kind { Latin, Devanagari, Gujarati, Neutral };

Kind kindOf(UChar32 c) {
    // Tested before the mark check below, so Devanagari's own vowel signs count as Devanagari, not
    // neutral.
    if ((c >= 0x0900 && c <= 0x097F) || (c >= 0xA8E0 && c <= 0xA8FF)) return Kind::Devanagari;
    if (c >= 0x0A80 && c <= 0x0AFF) return Kind::Gujarati;
    // U8_NEXT gives a negative value for ill-formed bytes.
    if (c < 0) return Kind::Latin;
    if (c == 0x200C || c == 0x200D) return Kind::Neutral;
    // ASCII spaces and punctuation are in every face; other symbols ("·", "—") only in the
    // Latin one.
    if (c < 0x80 && (u_isUWhiteSpace(c) || u_ispunct(c))) return Kind::Neutral;
    const int8_t type = u_charType(c);
    if (type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK) return Kind::Neutral;
    return Kind::Latin;
}

Script scriptOf(Kind k) {
    return k == Kind::Devanagari ? Script::Devanagari : k == Kind::Gujarati ? Script::Gujarati : Script::Latin;
}

} // namespace

std::vector<ScriptRun> scriptRuns(std::string_view utf8) {
    std::vector<ScriptRun> runs;
    if (utf8.size() > INT32_MAX) return {{Script::Latin, utf8}};
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t start = 0, i = 0;
    Kind current = Kind::Neutral;  // neutral until the first letter says otherwise
    while (i < length) {
        const int32_t at = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        const Kind k = kindOf(c);
        if (k == Kind::Neutral || k == current) continue;
        // Leading neutrals never cut: in "(राज" the bracket joins the Devanagari run.
        if (current != Kind::Neutral && scriptOf(k) != scriptOf(current)) {
            runs.push_back({scriptOf(current), utf8.substr(size_t(start), size_t(at - start))});
            start = at;
        }
        current = k;
    }
    // A text of neutrals alone becomes one Latin run; an empty text gives none.
    if (length > start) runs.push_back({scriptOf(current), utf8.substr(size_t(start))});
    return runs;
}

bool hasIndicScript(std::string_view utf8) {
    for (unsigned char c : utf8)
        if (c == 0xE0 || c == 0xEA) {  // the lead bytes of U+0900..0AFF and U+A8E0..A8FF
            // 0xE0 also leads other scripts, Thai for one, so the full cut decides.
            for (const ScriptRun& r : scriptRuns(utf8))
                if (r.script != Script::Latin) return true;
            return false;
        }
    return false;
}

} // namespace engine
