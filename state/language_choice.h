#pragma once
// Which language the game speaks: the player's choice from the settings panel, kept in
// opt_language; before any choice, the system's language.
#include <string>

#include "platform/language.h"

namespace language_choice {

// The system's language from the usual variables, in gettext's order: the first of LANGUAGE's
// list, then LC_ALL, LC_MESSAGES, LANG. English when none names Hindi or Gujarati.
engine::Language fromEnvironment();

// Sets the current language from the stored choice. With none stored yet and fromSystem,
// the system's language is chosen and stored (so a later change of LANG does not move the
// game under the player); without fromSystem (headless runs) it stays English.
void apply(bool fromSystem);

// The settings panel's cycle: English -> Hindi -> Gujarati -> English. Stores and applies it.
engine::Language next();

// The language's own name, as the settings panel shows it: "English", "हिन्दी", "ગુજરાતી".
std::string ownName(engine::Language language);

} // namespace language_choice
