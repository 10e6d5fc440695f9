#pragma once
// The game server's reply: {"Profiles":{"player":[{"id","name","avatarUrl"}, ...]}}.
#include <string>
#include <string_view>
#include <vector>

namespace profiles {

struct PlayerRecord {
    // Each read as text: a text as it is, a number as its digits, anything else "".
    std::string id;
    std::string name;
    std::string avatarUrl;
};

// The records of `Profiles.player`, in order; entries that are not objects are skipped and
// other keys ignored. Bytes that are not UTF-8 are dropped from the text they are in. Anything
// unparseable, or without `Profiles.player` as an array, is none.
std::vector<PlayerRecord> parse(std::string_view body);

} // namespace profiles
