/*
 * Holds the language in use in one atomic and converts between Language, the codes en, hi and gu,
 * and locale names.
 */
#include "platform/language.h"

#include <atomic>

namespace engine {
namespace {

// Relaxed loads and stores suffice: no other data is published through this value.
std::atomic<Language> gLanguage{Language::English};

} // namespace

Language currentLanguage() { return gLanguage.load(std::memory_order_relaxed); }

void setLanguage(Language language) { gLanguage.store(language, std::memory_order_relaxed); }

// An unknown code returns false and leaves the language as it was.
bool setLanguage(std::string_view code) {
    if (code == "en") setLanguage(Language::English);
    else if (code == "hi") setLanguage(Language::Hindi);
    else if (code == "gu") setLanguage(Language::Gujarati);
    else return false;
    return true;
}

std::string_view languageCode(Language language) {
    switch (language) {
    case Language::Hindi: return "hi";
    case Language::Gujarati: return "gu";
    case Language::English: break;
    }
    return "en";
}

Language languageFromLocale(std::string_view locale) {
    // "hi", "hi_IN", "hi_IN.UTF-8", "hi@..." but not "his" (a language of its own).
    const auto is = [&](std::string_view code) {
        // The size test comes before locale[2]: a two-letter locale has no third character.
        return locale.substr(0, 2) == code && (locale.size() == 2 || locale[2] == '_' || locale[2] == '.' ||
                                               locale[2] == '@' || locale[2] == '-');
    };
    if (is("hi")) return Language::Hindi;
    if (is("gu")) return Language::Gujarati;
    return Language::English;
}

} // namespace engine
