#pragma once
// "TitleScene", the lobby, and its companion "HelpScene".
#include <functional>

#include "platform/node.h"
#include "platform/tween.h"
#include "platform/ui.h"

// Registers "TitleScene" and "HelpScene" with the engine. hostPanels builds what the lobby hosts
// but does not know (the spin wheel) into its "Lobby" node, each time the scene is built.
void registerLobbyScenes(std::function<void(engine::Node& lobby)> hostPanels = {});

void buildTitleScene(engine::Node& root);

// A spinner that turns only while it is shown (a hidden one would keep the window redrawing).
class LoadingSpinner : public engine::ComponentOf<LoadingSpinner> {
public:
    static constexpr double kTurnSeconds = 1.2;
    void onEnable() override;
    void onDisable() override;
};

// Spreads its shown children evenly along a row centred on itself.
class CentredRow : public engine::ComponentOf<CentredRow> {
public:
    float spacing = 280;
    void update() override;

private:
    size_t laidOut_ = size_t(-1);
};

// A table tile of the lobby: dimmed while the chips do not cover its stake.
class TableTile : public engine::ComponentOf<TableTile> {
public:
    int index = 0;
    engine::Image* picture = nullptr;
    // Out of reach: a lock and how many chips are missing, over the greyed picture.
    engine::Node* lock = nullptr;
    engine::Text* missing = nullptr;
    void update() override;
};
