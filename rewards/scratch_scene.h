#pragma once
// "Sratch", the scratch card's own scene.
#include "platform/node.h"

void buildScratchScene(engine::Node& root);
// Registers "Sratch" with the engine.
void registerScratchScene();
