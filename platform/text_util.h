#pragma once
#include <string>
#include <string_view>

#include "platform/language.h"

namespace engine {

// Upper case by Unicode's locale-neutral rules: "josé" -> "JOSÉ", "straße" -> "STRASSE".
// Text that is not valid UTF-8 comes back unchanged rather than mangled.
std::string toUpperUnicode(std::string_view utf8);

// Decimal digits grouped for the current language: in threes for English (1,234,567), the
// Indian way for Hindi and Gujarati (12,34,567). -1500 -> "-1,500".
std::string groupDigits(long long value);
std::string groupDigits(long long value, Language language);

// Without leading and trailing white space, Unicode's included (a no-break space typed into
// a name field counts). Invalid UTF-8 at an end stops the trimming there.
std::string trim(std::string_view text);

// ASCII-only comparisons for protocol text (schemes, header names, host names): no locale and
// no Unicode folding.
bool equalsNoCaseAscii(std::string_view a, std::string_view b);
bool startsWithNoCaseAscii(std::string_view text, std::string_view prefix);
std::string toLowerAscii(std::string_view text);

} // namespace engine

namespace engine {

// Text safe for a log line: control characters, C1 controls and bytes that are not valid
// UTF-8 become escapes ("\n", "\x1b", "\u0085", "\xff"); everything else is kept.
std::string escapeForLog(std::string_view text);
// Whether escapeForLog would change the text.
bool needsLogEscape(std::string_view text);

} // namespace engine
