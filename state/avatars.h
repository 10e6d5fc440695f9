#pragma once
// The player's avatars: one list, in one order, for the lobby's picker and the player's own
// seat at the table. The stored "profile" is a position in this list.
#include <map>
#include <optional>
#include <string>

#include "platform/ui.h"

namespace avatars {

inline constexpr int kCount = 6;

// avatars/avatar_<index>.svg; an empty picture for a position outside the list.
engine::Picture picture(int index);
bool isValid(int index);

// The stored avatar position, or nothing when none was chosen or the stored value points
// outside the list (the picture then stays as laid out).
std::optional<int> stored();

// The avatar names of the constants table, numbered from 1 ("Pick01" is position 0).
extern const std::map<std::string, int> PROFILE_TO_AVATAR_MAP;

} // namespace avatars
