#pragma once
#include "platform/node.h"

// The "HighLow" scene: controllers, screens, card views and sounds.
void buildHighLowScene(engine::Node& root);
void registerHighLowScenes();
