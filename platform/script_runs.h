#pragma once
// A text cut into runs of one script each, so each run is drawn with a face that has its
// letters and shaped by that script's rules: "राज ने 1,000 जीते" is Devanagari, Latin
// ("1,000"), Devanagari.
#include <string_view>
#include <vector>

namespace engine {

enum class Script { Latin, Devanagari, Gujarati };

struct ScriptRun {
    Script script;
    std::string_view text;
};

// ASCII spaces and punctuation, joiners and marks stay with the run they are in; digits,
// other symbols and letters of no Indic script are Latin (the digits the game shows are Latin in every language). Invalid
// UTF-8 is Latin.
std::vector<ScriptRun> scriptRuns(std::string_view utf8);

// Whether any run is not Latin (the plain path draws the rest).
bool hasIndicScript(std::string_view utf8);

} // namespace engine
