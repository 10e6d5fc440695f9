#pragma once
#include <string>
#include <vector>

// Runs the game with these command-line arguments (without the program name); returns the
// process exit status.
int runApp(const std::vector<std::string>& args);

// Registers every scene of the game with the engine.
void registerScenes();
