#pragma once
#include <array>
#include <functional>

#include "platform/node.h"
#include "platform/routine.h"

// The bets going onto the table at the start of a game: four chips fly to the middle and on to
// the bet spot, whose pile then stays in view. Presentation only; no chips change hands.
namespace bet_chips {

inline constexpr double kFirstWait = 0.3;   // before the chips set off
inline constexpr double kToMiddle = 0.4;    // to the world origin
inline constexpr double kToBet = 0.3;       // on to the bet spot
inline constexpr double kSettle = 1.0;      // after they set off, until they are put back

// The routine of the table's placeYourChips. `placedAlready` is the table's own flag (the
// table owns this routine, so the flag outlives it): a placement that finds it set does
// nothing, so asking twice in one game places the chips once. `chipStarts` runs as each chip
// sets off (the table plays its coin sound); `balance` gives the chips for the log line.
engine::Routine placeYourChips(std::array<engine::NodeRef, 4> coins, engine::NodeRef betPosition,
                               bool* placedAlready, std::function<void()> chipStarts,
                               std::function<int()> balance);

} // namespace bet_chips
