#pragma once
// What the balance counters show. While a prize is being revealed (the wheel still turning),
// every counter keeps what the player had before it, not just the wheel's own: a counter in
// the lobby behind the wheel that jumped a second into the spin gave the prize away.
#include <optional>

#include "state/diamond_manager.h"
#include "state/wallet.h"

namespace shown_balance {

struct Held {
    int chips = 0, diamonds = 0;
};
// Set by whoever reveals a prize, from its start until its award; empty otherwise.
inline std::optional<Held> held;

inline int chips() { return held ? held->chips : wallet::readInt(wallet::keys::chips); }
inline int diamonds() { return held ? held->diamonds : Diamond_Manager::Daimond; }

} // namespace shown_balance
