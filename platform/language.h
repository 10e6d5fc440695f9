#pragma once
#include <string>
#include <string_view>

namespace engine {

// The language the player reads. English is the game's own text; the others come from
// the catalogue under assets/locale/.
enum class Language { English, Hindi, Gujarati };

Language currentLanguage();
void setLanguage(Language language);
// "en", "hi" or "gu"; anything else leaves the language as it is and returns false.
bool setLanguage(std::string_view code);
std::string_view languageCode(Language language);
// "hi_IN.UTF-8" -> Hindi, "gu" -> Gujarati, anything else English.
Language languageFromLocale(std::string_view locale);

} // namespace engine
