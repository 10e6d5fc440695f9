#pragma once
// A headless lobby: the lobby's scenes, a stand-in table scene, HTTP answered in frames, a
// probe page that refuses at once unless a test points it at a loopback server, and every
// process-wide value the lobby touches put back as a fresh run has it.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "ads/iron_inter.h"
#include "lobby/level_manager.h"
#include "lobby/main_menu.h"
#include "table/random_change_manager.h"
#include "lobby/title_scene.h"
#include "lobby/title_scene_script.h"
#include "table/win_dialog.h"
#include "platform/http.h"
#include "platform/settings.h"
#include "services/social_sdk.h"
#include "services/constants_new.h"
#include "table/game_manager.h"
#include "tests/support/headless.h"
#include "tests/support/loopback_server.h"

class LobbyTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        savedSettings_ = engine::Settings::current();
        engine::Http::instance().cancelAll();
        eng().addFrameHook([] { engine::Http::instance().poll(); });
        setProbeUrl("http://127.0.0.1:" + std::to_string(testsupport::LoopbackServer::unusedPort()) + "/");
        ConstantsNew::networkReachableCheck = [this] { return reachable; };
        ConstantsNew::IS_GUEST = true;
        social::SocialSdk::setInstance(nullptr);
        TitleSceneScript::sCoveredBySocialScreens = false;
        Level_Manager::lvlcount = kNoTable;
        GameManager::mChips = 0;
        GameManager::mGameMode = 0;
        WinDialog::ratecount = 0;
        MainMenu::username = "You";
        Random_Change_Manager::player1 = Random_Change_Manager::player2 = Random_Change_Manager::player3 = "";
        registerLobbyScenes();
        // The table's own scene is not part of these tests.
        eng().registerScene("OnlineGame", [](engine::Node& root) { root.addChild("TableStandIn"); });
    }
    void TearDown() override {
        engine::Http::instance().cancelAll();
        engine::Http::instance().setTimeoutSeconds(engine::Http::kDefaultTimeoutSeconds);
        engine::Settings::setCurrent(savedSettings_);
        ConstantsNew::networkReachableCheck = platformNetworkReachable;
        social::SocialSdk::setInstance(nullptr);
        engine::Time::setTimeScale(1);
        HeadlessTest::TearDown();
    }

    TitleSceneScript& lobby() { return *TitleSceneScript::Instance; }
    ChooseModeDialog& modeDialog() { return *lobby().mChooseModeDialog; }

    std::string textOf(std::string_view path) {
        auto* n = node(path);
        auto* t = n ? n->get<engine::Text>() : nullptr;
        return t ? t->text() : std::string("<no text at ") + std::string(path) + ">";
    }

    // Opens the lobby on a store holding `chips` (none: a fresh install).
    void openLobby(std::optional<int> chips = std::nullopt) {
        if (chips) engine::Store::instance().setInt("chips", *chips);
        load("TitleScene");
        step();
    }

    // Seconds of game time from now until the table scene is loaded (-1 if it never is).
    double secondsUntilTable(double maxSeconds = 5, double t0 = -1) {
        if (t0 < 0) t0 = engine::Time::time();
        if (!advanceUntil([&] { return eng().sceneName() == "OnlineGame"; }, maxSeconds)) return -1;
        return engine::Time::time() - t0;
    }

    bool reachable = true;

private:
    engine::Settings savedSettings_;
};

// Paths of the lobby's nodes.
namespace lobby_paths {
inline constexpr const char* kGeneral = "Buttons/TableList/General";
inline constexpr const char* kDelhi = "Buttons/TableList/Delhi";
inline constexpr const char* kCut = "Lobby/ChooseModeDialog/Panel/CutModeButton";
inline constexpr const char* kHide = "Lobby/ChooseModeDialog/Panel/HideModeButton";
inline constexpr const char* kModeClose = "Lobby/ChooseModeDialog/Panel/CloseButton";
inline constexpr const char* kChipsText = "TopBar/Chips/Text";
inline constexpr const char* kDiamondsText = "TopBar/Diamonds/Text";
inline constexpr const char* kNameLabel = "TopBar/Profile/Name";
inline constexpr const char* kProfile = "TopBar/Profile";
inline constexpr const char* kProfileDialog = "Lobby/ProfileDialog/Panel";
inline constexpr const char* kNameField = "Lobby/ProfileDialog/Panel/NameField";
inline constexpr const char* kSave = "Lobby/ProfileDialog/Panel/SaveButton";
inline constexpr const char* kInvalid = "Lobby/ProfileDialog/Panel/InvalidText";
inline constexpr const char* kNoChips = "NoChipsPanel";
inline constexpr const char* kNoInternet = "NoInternetPanel";
inline constexpr const char* kRate = "RatePanel";
inline constexpr const char* kOnline = "Buttons/BottomBar/PlayOnline";
inline constexpr const char* kMessageBox = "Lobby/MessageBox/Panel";
inline constexpr const char* kMessageOk = "Lobby/MessageBox/Panel/OkButton";
inline constexpr const char* kDialogBG = "Lobby/DialogBG";
inline constexpr const char* kHelp = "HelpButton";
inline constexpr const char* kSound = "SoundToggle";
} // namespace lobby_paths
