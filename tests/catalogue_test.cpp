// The message catalogue: the hand-written .mo reader against what msgfmt writes, the shipped
// translations (none empty, none missing for a text the code asks for), and the language row
// of the settings panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <optional>
#include <set>
#include <unistd.h>
#include <sstream>
#include <string>

#include "platform/catalogue.h"
#include "platform/language.h"
#include "platform/store.h"
#include "state/language_choice.h"
#include "support/lobby_fixture.h"

namespace {

// Binary mode keeps the zero bytes and line ends of a .mo file as they are. A file that cannot be
// opened gives an empty string, not an error, so callers have to notice that themselves.
std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Declare one before the first setLanguage() of a test: the language to return to is read when the
// guard is built. The destructor also runs when an ASSERT leaves the test early, so later tests do
// not inherit its language. The folder goes back to a fixed path, not to whatever was set before.
struct LanguageGuard {
    engine::Language was = engine::currentLanguage();
    ~LanguageGuard() {
        engine::setLanguage(was);
        engine::setCatalogueFolder("assets/locale");
    }
};

// A small catalogue compiled by msgfmt itself.
std::string compiledSample() {
    // The process id keeps test processes running side by side out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("mindi_mo_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before msgfmt reads it.
    std::ofstream(dir / "sample.po") << R"(msgid ""
msgstr ""
"Content-Type: text/plain; charset=UTF-8\n"
"Plural-Forms: nplurals=2; plural=(n > 1);\n"

msgid "Language"
msgstr "भाषा"

msgctxt "card"
msgid "Ten"
msgstr "मेंडी"

msgid "Ten"
msgstr "दस"

msgid "Not yet"
msgstr ""

msgid "chip"
msgid_plural "chips"
msgstr[0] "चिप"
msgstr[1] "चिप्स"
)";
    const std::string command = std::string(MINDI_MSGFMT) + " -o '" + (dir / "sample.mo").string() + "' '" +
                                (dir / "sample.po").string() + "'";
    // A function that returns a value cannot use ASSERT. If msgfmt fails and leaves no output, the
    // bytes come back empty and the callers' own ASSERT on parse() stops the test.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::string bytes = readAll(dir / "sample.mo");
    std::filesystem::remove_all(dir);
    return bytes;
}

TEST(MessageCatalogue, ReadsWhatMsgfmtWrites) {
    const std::string bytes = compiledSample();
    const auto catalogue = engine::MessageCatalogue::parse(bytes);
    ASSERT_TRUE(catalogue);
    struct Case {
        const char* context;
        const char* text;
        const char* expected;  // nullptr: no translation
    };
    // "Ten" stands in the sample twice, with the context "card" and without one, so a lookup that
    // ignored the context would give the wrong word for one of them. For "chip" the plain lookup
    // is to give the first plural form.
    const Case cases[] = {
        {"", "Language", "भाषा"},
        {"card", "Ten", "मेंडी"},
        {"", "Ten", "दस"},
        {"table", "Ten", nullptr},  // a context of its own has no fallback to the plain text
        {"", "Not yet", nullptr},  // untranslated: msgfmt leaves it out
        {"", "chip", "चिप"},
        {"", "", nullptr},  // the header is no text
        {"", "Missing", nullptr},
    };
    // A missing translation is reported without being dereferenced, so the remaining cases still
    // run.
    for (const Case& c : cases) {
        const std::string* found = catalogue->find(c.text, c.context);
        SCOPED_TRACE(std::string(c.context) + "|" + c.text);
        if (!c.expected) EXPECT_EQ(found, nullptr);
        else if (!found) ADD_FAILURE() << "no translation";
        else EXPECT_EQ(*found, c.expected);
    }
}

TEST(MessageCatalogue, RefusesAFileCutShortOrNotACatalogue) {
    const std::string bytes = compiledSample();
    // The undamaged bytes must parse first, otherwise the refusals below would prove nothing. A
    // .mo header is seven 32-bit words, 28 bytes: 4 leaves only the magic number, 27 is one byte
    // short of the header, and 40 ends inside the string tables that follow it. Dropping two bytes
    // takes the terminator and the last byte of the final string.
    ASSERT_TRUE(engine::MessageCatalogue::parse(bytes));
    // (the last byte is the final string's terminator, which the reader needs not)
    for (size_t cut : {size_t(0), size_t(4), size_t(27), size_t(40), bytes.size() - 2})
        EXPECT_FALSE(engine::MessageCatalogue::parse(std::string_view(bytes).substr(0, cut))) << "cut at " << cut;
    // The magic number fills the first four bytes, and one changed byte is enough to make it
    // wrong.
    std::string wrongMagic = bytes;
    wrongMagic[0] ^= 0x55;
    EXPECT_FALSE(engine::MessageCatalogue::parse(wrongMagic));
    // Bytes 12 to 15 hold the offset of the table of originals. With the low three set to 0x7f, a
    // little-endian file points at 0x7f7f7f, about 8.3 million, far beyond this small sample.
    std::string farOffset = bytes;
    farOffset[12] = farOffset[13] = farOffset[14] = char(0x7f);  // the table of originals past the end
    EXPECT_FALSE(engine::MessageCatalogue::parse(farOffset));
}

TEST(MessageCatalogue, TrFollowsTheCurrentLanguage) {
    LanguageGuard guard;
    engine::setCatalogueFolder(MINDI_ASSETS_DIR "/locale");
    struct Case {
        const char* code;
        const char* expected;
    };
    // The unknown text is asked for in each language too: tr() hands back the text it was given
    // when the catalogue has no entry for it.
    for (const Case& c : {Case{"en", "Language"}, Case{"hi", "भाषा"}, Case{"gu", "ભાષા"}}) {
        ASSERT_TRUE(engine::setLanguage(c.code));
        EXPECT_EQ(engine::tr("Language"), c.expected) << c.code;
        EXPECT_EQ(engine::tr("No such text"), "No such text") << c.code;
    }
    // The loop ended in Gujarati, so choosing Hindi here is a real change of language.
    // setLanguage() is to accept the code even though the folder has no catalogue to read.
    engine::setCatalogueFolder("no/such/folder");
    ASSERT_TRUE(engine::setLanguage("hi"));
    EXPECT_EQ(engine::tr("Language"), "Language") << "without its catalogue the game shows its own text";
}

TEST(MessageCatalogue, FillPutsEachValueWhereThePatternSays) {
    struct Case {
        const char* pattern;
        const char* expected;
    };
    // Places count from 1, so with the values used below {1} is "1,500" and {2} is "Delhi". A
    // translation may turn their order round, as the Hindi pattern does, or use one twice. The
    // lone brace at the end checks that the search for a closing one stops with the text.
    const Case cases[] = {
        {"You need {1} chips to sit at the {2} table.", "You need 1,500 chips to sit at the Delhi table."},
        {"{2} टेबल पर बैठने के लिए {1} चिप्स चाहिए।", "Delhi टेबल पर बैठने के लिए 1,500 चिप्स चाहिए।"},
        {"{1}{1}", "1,5001,500"},
        {"{3} and {0} and {} stay", "{3} and {0} and {} stay"},  // no such value: kept as written
        {"ends with {", "ends with {"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::fill(c.pattern, {"1,500", "Delhi"}), c.expected) << c.pattern;
}

// ---- The shipped translations ----

struct PoEntry {
    // An empty context means the entry has no msgctxt. The file's header is the entry with both
    // context and id empty.
    std::string context, id, translation;
    bool fuzzy = false;
    // Where the msgid stands, counted from 1, for the failure messages.
    int line = 0;
};

// The little of the .po syntax the catalogues use: entries apart by blank lines, comments,
// msgctxt, msgid(_plural), msgstr(/[n]) and continued strings.
std::vector<PoEntry> readPo(const std::filesystem::path& path) {
    std::vector<PoEntry> out;
    std::ifstream in(path);
    // An unreadable file is reported here and then gives an empty list, as the loop below never
    // runs.
    EXPECT_TRUE(in) << path;
    PoEntry e;
    std::string discard;
    // The field being filled. A line that is only a quoted string leaves it alone and so continues
    // the field begun above it.
    std::string* into = nullptr;
    // Set by entry lines but not by comments, so repeated blank lines or a block of comments alone
    // add no empty entry.
    bool any = false;
    const auto unquote = [](std::string_view s) {
        std::string r;
        // Taking the first and the last quote skips the keyword in front and keeps escaped quotes
        // in the middle: msgid "a\"b" gives a"b.
        const size_t open = s.find('"'), close = s.rfind('"');
        if (open == std::string_view::npos || close <= open) return r;
        s = s.substr(open + 1, close - open - 1);
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\\' && i + 1 < s.size()) {
                ++i;
                r += s[i] == 'n' ? '\n' : s[i] == 't' ? '\t' : s[i];
            } else r += s[i];
        }
        return r;
    };
    // Resetting the entry also clears its fuzzy mark, which would otherwise pass to the next one.
    const auto flush = [&] {
        if (any) out.push_back(e);
        e = {};
        into = nullptr;
        any = false;
    };
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty()) {
            flush();
            continue;
        }
        // The mark comes before the msgid it belongs to, and it waits in e because only a blank
        // line or the end of the file closes an entry. This test has to precede the skipping of
        // comments.
        if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string::npos) e.fuzzy = true;
        if (line[0] == '#') continue;
        // msgid_plural must be tried before msgid, which is a prefix of it. The plural original
        // goes to a string nobody reads, while the msgstr[n] forms are all appended to the one
        // translation.
        if (line.rfind("msgctxt", 0) == 0) into = &e.context;
        else if (line.rfind("msgid_plural", 0) == 0) into = &discard;
        else if (line.rfind("msgid", 0) == 0) into = &e.id, e.line = n;
        else if (line.rfind("msgstr", 0) == 0) into = &e.translation;
        else if (line[0] != '"') ADD_FAILURE() << path << ":" << n << " unread: " << line;
        if (into) *into += unquote(line);
        any = true;
    }
    // The last entry need not be followed by a blank line.
    flush();
    return out;
}

// English has no entry here because the texts in the code are themselves English.
const char* const kLanguages[] = {"hi", "gu"};

TEST(Translations, NoEntryIsLeftEmptyOrFuzzy) {
    for (const char* code : kLanguages) {
        const auto entries = readPo(std::filesystem::path(MINDI_SOURCE_DIR) / "assets/locale" / (std::string(code) + ".po"));
        // Without this an unreadable catalogue would pass, having no entry to fail on.
        ASSERT_FALSE(entries.empty()) << code;
        for (const PoEntry& e : entries) {
            if (e.id.empty() && e.context.empty()) continue;  // the header
            EXPECT_FALSE(e.translation.empty()) << code << ".po:" << e.line << " \"" << e.id << "\" is not translated";
            // msgfmt leaves fuzzy entries out by default, so such a text would appear
            // untranslated.
            EXPECT_FALSE(e.fuzzy) << code << ".po:" << e.line << " \"" << e.id << "\" is marked fuzzy";
        }
    }
}

// Every literal the code hands to tr(), trIn() or trLater(), as context|text.
std::set<std::string> textsOfTheCode() {
    std::set<std::string> out;
    // Group 1 is the text of tr() or trLater(); groups 2 and 3 are the context and text of trIn().
    // The \b keeps names that merely end in tr, such as substr(, from matching. Only string
    // literals are seen, not texts passed in variables.
    const std::regex call(R"re(\btr(?:Later)?\(\s*"((?:[^"\\]|\\.)*)"|\btrIn\(\s*"((?:[^"\\]|\\.)*)"\s*,\s*"((?:[^"\\]|\\.)*)")re");
    // A new folder with translated texts has to be added here, or its texts go unchecked; a folder
    // that does not exist makes the iterator throw. The tests are left out, so made-up texts such
    // as "No such text" are not demanded of the catalogues.
    for (const char* folder : {"platform", "state", "table", "highlow", "lobby", "rewards", "services", "ads",
                               "presentation", "app"}) {
        for (const auto& f : std::filesystem::recursive_directory_iterator(std::filesystem::path(MINDI_SOURCE_DIR) / folder)) {
            if (f.path().extension() != ".cpp" && f.path().extension() != ".h") continue;
            // This needs a name of its own: the regex iterator and its matches point into the
            // string while the loop runs.
            const std::string text = readAll(f.path());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
                const auto& m = *it;
                // tr("Ten") becomes "|Ten" and trIn("card", "Ten") becomes "card|Ten", the same
                // form the catalogue entries are given below.
                out.insert(m[1].matched ? "|" + m[1].str() : m[2].str() + "|" + m[3].str());
            }
        }
    }
    return out;
}

TEST(Translations, EveryTextTheCodeAsksForIsInEachCatalogue) {
    const std::set<std::string> wanted = textsOfTheCode();
    // A scan that found nothing would let every catalogue pass.
    ASSERT_TRUE(wanted.count("|Language")) << "the scan finds the settings panel's texts";
    for (const char* code : kLanguages) {
        std::set<std::string> have;
        for (const PoEntry& e : readPo(std::filesystem::path(MINDI_SOURCE_DIR) / "assets/locale" / (std::string(code) + ".po")))
            have.insert(e.context + "|" + e.id);
        // The comparison goes one way: an entry the code no longer asks for is not a failure.
        for (const std::string& w : wanted)
            EXPECT_TRUE(have.count(w)) << code << ".po lacks \"" << w << "\" (tools/update_catalogue.sh adds it)";
    }
}

// ---- Choosing the language ----

class LanguageChoiceTest : public HeadlessTest {};

TEST_F(LanguageChoiceTest, TheFirstStartTakesTheSystemsLanguageAndKeepsIt) {
    LanguageGuard guard;
    struct Case {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // The columns run from the strongest variable to the weakest: LANGUAGE, LC_ALL, LC_MESSAGES,
    // LANG. So "gu:hi" beats an English LANG and its first name is taken, and an English LC_ALL
    // beats a Hindi LC_MESSAGES. With none set the game starts in English.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "hi_IN.UTF-8", "hi"},
        {nullptr, nullptr, "gu_IN.UTF-8", "en_US.UTF-8", "gu"},
        {"gu:hi", nullptr, nullptr, "en_GB.UTF-8", "gu"},
        {"", nullptr, nullptr, "hi_IN", "hi"},  // an empty LANGUAGE counts as unset
        {nullptr, "en_US.UTF-8", "hi_IN", nullptr, "en"},
        {nullptr, nullptr, nullptr, nullptr, "en"},
    };
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // Copies, because setenv() may invalidate what getenv() returned. An empty optional tells an
    // unset variable from one set to nothing.
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) saved.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
    for (const Case& c : cases) {
        const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
        for (int i = 0; i < 4; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
        // With the stored choice gone, each case is a first start again.
        engine::Store::instance().deleteAll();
        language_choice::apply(true);
        EXPECT_EQ(engine::languageCode(engine::currentLanguage()), c.expected) << c.lang;
        EXPECT_EQ(engine::Store::instance().getString("opt_language", ""), c.expected);
    }
    // Once chosen, the system's language no longer moves it; headless runs never ask the system.
    setenv("LANG", "hi_IN.UTF-8", 1);
    // The stored Gujarati differs from the system's Hindi, so the result shows which of them won.
    engine::Store::instance().setString("opt_language", "gu");
    language_choice::apply(true);
    EXPECT_EQ(engine::currentLanguage(), engine::Language::Gujarati);
    engine::Store::instance().deleteAll();
    // LANG still names Hindi, yet without permission to ask the system the result is English, and
    // nothing is stored as a choice.
    language_choice::apply(false);
    EXPECT_EQ(engine::currentLanguage(), engine::Language::English);
    EXPECT_EQ(engine::Store::instance().getString("opt_language", ""), "");
    // The checks above are EXPECTs, which do not leave the test, so this restoring line is reached
    // even after a failure.
    for (int i = 0; i < 4; ++i) saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
}

class LanguageRowTest : public LobbyTest {};

TEST_F(LanguageRowTest, TheSettingsRowSwitchesTheLanguageAtOnceAndTheLobbyOnClosing) {
    LanguageGuard guard;
    engine::setCatalogueFolder(MINDI_ASSETS_DIR "/locale");
    openLobby(5000);
    ASSERT_TRUE(tap("SettingsButton"));
    step();
    const std::string row = "Comforts/SettingsPanel/Panel/Language/";
    EXPECT_EQ(textOf(row + "Button/Value"), "English");
    EXPECT_EQ(textOf(row + "Name"), "Language");
    // Each tap moves one language on: English, Hindi, Gujarati, then English again. The texts are
    // read with no step() between, so the open panel has to change within the tap itself, its
    // other rows and title included.
    ASSERT_TRUE(tap(row + "Button"));
    EXPECT_EQ(textOf(row + "Button/Value"), "हिन्दी");
    EXPECT_EQ(textOf(row + "Name"), "भाषा");
    EXPECT_EQ(textOf("Comforts/SettingsPanel/Panel/Title"), "सेटिंग्स");
    EXPECT_EQ(textOf("Comforts/SettingsPanel/Panel/TurnTimer/Button/Value"), "चालू");
    EXPECT_EQ(engine::Store::instance().getString("opt_language", ""), "hi");
    ASSERT_TRUE(tap(row + "Button"));
    EXPECT_EQ(textOf(row + "Button/Value"), "ગુજરાતી");
    EXPECT_EQ(engine::Store::instance().getString("opt_language", ""), "gu");
    back();
    advance(0.5);
    // Built again in the new language: the panel's title from the start.
    ASSERT_TRUE(tap("SettingsButton"));
    step();
    EXPECT_EQ(textOf("Comforts/SettingsPanel/Panel/Title"), "સેટિંગ્સ");
    ASSERT_TRUE(tap(row + "Button"));
    EXPECT_EQ(textOf(row + "Button/Value"), "English");
    EXPECT_EQ(textOf(row + "Name"), "Language");
}

} // namespace

namespace {

TEST_F(LanguageRowTest, TheLobbyIsBuiltInTheChosenLanguageWithItsGrouping) {
    LanguageGuard guard;
    engine::setCatalogueFolder(MINDI_ASSETS_DIR "/locale");
    struct Case {
        const char* code;
        const char* path;
        const char* expected;
    };
    // Hindi and Gujarati group digits the Indian way, the last three and then pairs: 1,00,000
    // where English has 100,000. The missing chips follow from the 100 the lobby is opened with
    // and Delhi's stake of 500: 500 - 100 = 400.
    const Case cases[] = {
        {"hi", "Buttons/TableList/Delhi/Picture/Name", "दिल्ली"},
        {"hi", "Buttons/TableList/NewYork/Picture/PrizeTag/Prize", "जीत 1,00,000"},
        {"hi", "Buttons/TableList/Delhi/StakeLine/Stake", "प्रवेश 500"},
        {"hi", "Buttons/TableList/Delhi/Picture/Lock/Missing", "400 और चाहिए"},
        {"gu", "Buttons/TableList/NewYork/Picture/Name", "ન્યૂયોર્ક"},
        {"gu", "Buttons/TableList/NewYork/Picture/PrizeTag/Prize", "જીત 1,00,000"},
        {"gu", "Buttons/TableList/Delhi/Picture/Lock/Missing", "400 વધુ જોઈએ"},
        {"en", "Buttons/TableList/NewYork/Picture/PrizeTag/Prize", "WIN 100,000"},
        {"en", "Buttons/TableList/Delhi/Picture/Lock/Missing", "NEED 400 MORE"},
    };
    for (const Case& c : cases) {
        // The choice is stored and applied before the lobby opens, since its texts are to be right
        // as built, with no switch afterwards. apply(false) still honours a stored language; it
        // only leaves the system's out.
        engine::Store::instance().setString("opt_language", c.code);
        language_choice::apply(false);
        openLobby(100);
        EXPECT_EQ(textOf(c.path), c.expected) << c.code << " " << c.path;
    }
}

} // namespace
