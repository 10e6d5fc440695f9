#pragma once
// The player's texts in their language, from gettext catalogues (assets/locale/*.po, compiled to
// .mo by the build). The compiled files are read here by hand rather than through libintl:
// libintl finds its catalogues through the system's installed locales, which a phone does not
// have, and the .mo format is a header and two tables of strings.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/language.h"

namespace engine {

class MessageCatalogue {
public:
    // Nothing when the bytes are not a whole .mo file (bad magic, a table or string past the end).
    static std::optional<MessageCatalogue> parse(std::string_view bytes);
    static std::optional<MessageCatalogue> load(const std::string& path);

    // The translation of text (in context, when one is given), or nothing when the catalogue
    // has none. A plural entry answers with its first form.
    const std::string* find(std::string_view text, std::string_view context = {}) const;
    std::size_t size() const { return entries_.size(); }

private:
    std::unordered_map<std::string, std::string> entries_;
};

// The folder holding <code>.mo for each language (the build's assets/locale).
void setCatalogueFolder(std::string folder);

// The text in the current language: its translation, or the text itself where there is none
// (English, a text not translated yet, no catalogue found).
std::string tr(std::string_view text);
// The same for a text whose translation depends on where it is shown ("msgctxt").
std::string trIn(std::string_view context, std::string_view text);
// The pattern with {1}, {2}, ... replaced by the values: "NEED {1} MORE" -> "NEED 1,500 MORE".
// Numbered, so a translation can put each value where its language wants it.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

// Marks a text for the catalogue where it is translated later, by tr() of a variable (a table
// of rows): tools/update_catalogue.sh collects it like a tr() text.
constexpr const char* trLater(const char* text) { return text; }

} // namespace engine
