#pragma once
#include "platform/node.h"

// The Mindi table scene "OnlineGame": felt, four seats, the table spots, the deck pile, the
// trump indicator, score and mindi panels, the celebrations and the table's notices, with the
// GameManager that runs the games.
void buildOnlineGameScene(engine::Node& root);

// Registers "OnlineGame" with the engine.
void registerTableScenes();
