/*
 * Chooses the game's language and remembers it as a language code. apply() tries the stored code
 * first and falls back to the environment or English, while next() steps through the languages and
 * stores each step for apply() to read back.
 */
#include "state/language_choice.h"

#include <cstdlib>
#include <string_view>

#include "state/own_keys.h"
#include "state/wallet.h"

namespace language_choice {

engine::Language fromEnvironment() {
    // LANGUAGE is a list ("gu:en"); an empty variable counts as unset.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string_view v = value;
        // "gu:en" gives "gu"; without a colon, find() returns npos and the whole text is kept.
        if (name == std::string_view("LANGUAGE")) v = v.substr(0, v.find(':'));
        // The first variable that is set decides alone: with LC_ALL "fr_FR" and LANG "hi_IN", LANG
        // is not looked at.
        return engine::languageFromLocale(v);
    }
    return engine::Language::English;
}

void apply(bool fromSystem) {
    const std::string stored = wallet::readText(own_keys::opt_language);
    if (engine::setLanguage(stored)) return;
    const engine::Language chosen = fromSystem ? fromEnvironment() : engine::Language::English;
    engine::setLanguage(chosen);
    // Without fromSystem nothing is stored, so a later run can still pick the system's language.
    if (fromSystem) wallet::write(own_keys::opt_language, std::string(engine::languageCode(chosen)));
}

engine::Language next() {
    engine::Language n = engine::Language::English;
    switch (engine::currentLanguage()) {
    case engine::Language::English: n = engine::Language::Hindi; break;
    case engine::Language::Hindi: n = engine::Language::Gujarati; break;
    case engine::Language::Gujarati: n = engine::Language::English; break;
    }
    engine::setLanguage(n);
    wallet::write(own_keys::opt_language, std::string(engine::languageCode(n)));
    return n;
}

std::string ownName(engine::Language language) {
    switch (language) {
    case engine::Language::Hindi: return "\u0939\u093F\u0928\u094D\u0926\u0940";        // हिन्दी
    case engine::Language::Gujarati: return "\u0A97\u0AC1\u0A9C\u0AB0\u0ABE\u0AA4\u0AC0"; // ગુજરાતી
    case engine::Language::English: break;
    }
    return "English";
}

} // namespace language_choice
