#pragma once
// The spin wheel's panel, "SpinWheel", for a scene that hosts it (the lobby): closed until
// something opens it, and full-screen while open.
#include "platform/node.h"

engine::Node& buildSpinWheel(engine::Node& parent);
