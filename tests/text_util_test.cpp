/*
 * Checks the engine's text helpers against tables of inputs and expected results: upper-casing and
 * trimming of UTF-8, digit grouping by language, language choice from a locale name, and escaping
 * of log text. Most tests walk a local table and compare whole strings, so a wrong byte anywhere
 * fails the row. Two pieces of state outlive a single call: the engine's current language, which
 * decides how numbers are grouped when none is passed, and the log's capture buffer. The tests
 * that change these work on process-wide settings, so order matters inside them.
 */
#include "platform/text_util.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct TextCase {
    const char* input;
    const char* expected;
};

TEST(TextUtil, UpperCase) {
    // Some literals are split because a hex escape takes every hex digit after it: "\x9Fe" would
    // be read as one escape, not as the byte 9F and an "e".
    const TextCase cases[] = {
        {"", ""},
        {"you", "YOU"},
        {"Player 1!", "PLAYER 1!"},
        {"jos\xC3\xA9", "JOS\xC3\x89"},                         // josé
        {"stra\xC3\x9F" "e", "STRASSE"},                        // straße
        {"\xC3\xBCnal \xC3\xB8ystein", "\xC3\x9CNAL \xC3\x98YSTEIN"}, // ünal øystein
        {"\xCF\x83\xCF\x82", "\xCE\xA3\xCE\xA3"},               // σς
        {"\xEF\xAC\x81" "n", "FIN"},                            // ﬁn (ligature)
        {"\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD", "\xD0\x98\xD0\x92\xD0\x90\xD0\x9D"}, // иван
        {"\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\x9C", "\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\x9C"}, // राज: no case
        {"\xF0\x9F\x83\x8F ace", "\xF0\x9F\x83\x8F ACE"},       // a card emoji stays whole
    };
    for (const auto& c : cases) EXPECT_EQ(engine::toUpperUnicode(c.input), c.expected) << c.input;
}

TEST(TextUtil, InvalidUtf8ComesBackUnchanged) {
    // One bad sequence leaves the whole text alone, valid letters included: "jos\xC3" keeps its
    // lower-case "jos".
    const std::string cases[] = {
        "jos\xC3",             // cut off in the middle of é
        "\xC3(abc",            // bad continuation
        "ab\xFF" "cd",         // never valid
        "\xED\xA0\x80x",       // an encoded surrogate
        "\xC0\xAFz",           // overlong "/"
        std::string("a\0\xE9", 3),
    };
    for (const auto& c : cases) EXPECT_EQ(engine::toUpperUnicode(c), c);
}

TEST(TextUtil, EmbeddedNulIsKept) {
    // The explicit length of 4 counts a, NUL, C3 and A9; without it the string would end at the
    // NUL.
    EXPECT_EQ(engine::toUpperUnicode(std::string("a\0\xC3\xA9", 4)), std::string("A\0\xC3\x89", 4));
}

TEST(TextUtil, GroupDigits) {
    struct Case {
        long long value;
        const char* expected;
    };
    // No language is passed, so these rows rely on the current one grouping by threes. LLONG_MIN
    // has no positive counterpart in long long, so its digits can't come from plain negation.
    const Case cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {10000, "10,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {-1, "-1"},
        {-1500, "-1,500"},
        {-999999, "-999,999"},
        {INT_MAX, "2,147,483,647"},
        {LLONG_MAX, "9,223,372,036,854,775,807"},
        {LLONG_MIN, "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::groupDigits(c.value), c.expected) << c.value;
}

TEST(TextUtil, GroupDigitsIndianWayInHindiAndGujarati) {
    struct Case {
        long long value;
        const char* expected;
    };
    // The last three digits form one group, the rest go in pairs: 1234567 splits into 12, 34 and
    // 567. Up to 99999 this matches grouping by threes.
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {99999, "99,999"},
        {100000, "1,00,000"},
        {1234567, "12,34,567"},
        {10000000, "1,00,00,000"},
        {-1500, "-1,500"},
        {-123456, "-1,23,456"},
        {INT_MIN, "-2,14,74,83,648"},
        {LLONG_MIN, "-92,23,37,20,36,85,47,75,808"},
    };
    for (const auto language : {engine::Language::Hindi, engine::Language::Gujarati})
        for (const auto& c : cases)
            EXPECT_EQ(engine::groupDigits(c.value, language), c.expected)
                << c.value << " in " << engine::languageCode(language);
    EXPECT_EQ(engine::groupDigits(INT_MIN, engine::Language::English), "-2,147,483,648");
}

TEST(TextUtil, GroupDigitsFollowsTheCurrentLanguage) {
    // The destructor puts the earlier language back even when an ASSERT leaves the test early, so
    // later tests group digits as before.
    struct Restore {
        engine::Language was = engine::currentLanguage();
        ~Restore() { engine::setLanguage(was); }
    } restore;
    ASSERT_TRUE(engine::setLanguage("hi"));
    EXPECT_EQ(engine::groupDigits(1234567), "12,34,567");
    ASSERT_TRUE(engine::setLanguage("en"));
    EXPECT_EQ(engine::groupDigits(1234567), "1,234,567");
    // An unknown code is refused and the language set before it stays.
    EXPECT_FALSE(engine::setLanguage("fr"));
    EXPECT_EQ(engine::currentLanguage(), engine::Language::English);
}

TEST(TextUtil, LanguageFromLocale) {
    struct Case {
        const char* locale;
        engine::Language expected;
    };
    // The language part must match whole: "his" starts with "hi" but still falls back to English,
    // as do "C" and the empty name.
    const Case cases[] = {
        {"hi", engine::Language::Hindi},          {"hi_IN.UTF-8", engine::Language::Hindi},
        {"gu_IN", engine::Language::Gujarati},    {"gu", engine::Language::Gujarati},
        {"en_GB.UTF-8", engine::Language::English}, {"C", engine::Language::English},
        {"", engine::Language::English},          {"his", engine::Language::English},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::languageFromLocale(c.locale), c.expected) << c.locale;
}

TEST(TextUtil, Trim) {
    const TextCase cases[] = {
        {"", ""},
        {"   ", ""},
        {"Asha", "Asha"},
        {"  Asha  ", "Asha"},
        {"\t\r\nRavi Kumar\n", "Ravi Kumar"},
        {"\xC2\xA0jos\xC3\xA9\xE3\x80\x80", "jos\xC3\xA9"}, // no-break and ideographic spaces
        {"a  b", "a  b"},
        {" \xFF ", "\xFF"}, // stops at invalid bytes instead of eating them
    };
    for (const auto& c : cases) EXPECT_EQ(engine::trim(c.input), c.expected) << '"' << c.input << '"';
}

} // namespace

// Texts from outside (a stored name) reach a log line escaped, never raw.
TEST(TextUtil, LogLinesEscapeControlsAndInvalidUtf8) {
    // Strings rather than char pointers, so a row can hold a NUL.
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"Asha", "Asha"},
        {"jos\xC3\xA9 \xE2\x99\xA0", "jos\xC3\xA9 \xE2\x99\xA0"},
        {"a\nb\tc\r", "a\\nb\\tc\\r"},
        {"\x1b[31mred", "\\x1b[31mred"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"bad\xff\xfe", "bad\\xff\\xfe"},
        {"cut\xE2\x99", "cut\\xe2\\x99"},
        {"\xC2\x85next", "\\u0085next"},
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},  // a UTF-16 surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::escapeForLog(c.in), c.out);
        // The check must say yes exactly when escaping would change the text.
        EXPECT_EQ(engine::needsLogEscape(c.in), c.in != c.out);
    }
    engine::Log::setQuiet(true);
    engine::Log::setCapture(true);
    // Drops lines kept earlier, so the count of one below covers just this write.
    engine::Log::clearCaptured();
    engine::Log::write("name: \x1b]0;owned\x07\xff");
    ASSERT_EQ(engine::Log::captured().size(), 1u);
    EXPECT_EQ(engine::Log::captured()[0], "name: \\x1b]0;owned\\x07\\xff");
    engine::Log::setCapture(false);
    engine::Log::clearCaptured();
}
