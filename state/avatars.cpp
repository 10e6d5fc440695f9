/*
 * Checks that an avatar position lies from 0 to 5, builds its picture path, and reads the stored
 * position through the wallet with the same limit.
 */
#include "state/avatars.h"

#include "state/wallet.h"

namespace avatars {

const std::map<std::string, int> PROFILE_TO_AVATAR_MAP = {
    {"Pick01", 1}, {"Pick02", 2}, {"Pick03", 3}, {"Pick04", 4}, {"Pick05", 5}, {"Pick06", 6},
};

bool isValid(int index) { return index >= 0 && index < kCount; }

engine::Picture picture(int index) {
    if (!isValid(index)) return {};
    return engine::Picture::asset("avatars/avatar_" + std::to_string(index) + ".svg");
}

std::optional<int> stored() {
    return wallet::storedAvatar(kCount);
}

} // namespace avatars
