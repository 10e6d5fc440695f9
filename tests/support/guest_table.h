#pragma once
// A guest at the General table with 1000 chips in cut mode, the lobby stood in by an empty
// scene: where most table tests start. Load "OnlineGame" to sit down.
#include "lobby/level_manager.h"
#include "platform/node.h"
#include "presentation/turn_timer.h"
#include "services/constants_new.h"
#include "state/stakes.h"
#include "table/deck.h"
#include "table/game_manager.h"
#include "table/online_game_scene.h"
#include "tests/support/headless.h"

class GuestTableTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Level_Manager::lvlcount = 0;
        ConstantsNew::IS_GUEST = true;
        GameManager::sAutoplay = false;
        GameManager::sQuitAfterGames = 0;
        GameManager::mChips = 1000;
        GameManager::mGameMode = GameManager::CUT_MODE;
        On_Eneble::i = 1;
        registerTableScenes();
        eng().registerScene("TitleScene", [](engine::Node& root) { root.addChild("LobbyStandIn"); });
    }
    void TearDown() override {
        GameManager::sAutoplay = false;
        HeadlessTest::TearDown();
        Level_Manager::lvlcount = kNoTable;
        On_Eneble::i = 1;
    }
    GameManager& gm() { return *node("Table")->get<GameManager>(); }
    Deck& deck() { return *node("Table/Deck")->get<Deck>(); }
};
