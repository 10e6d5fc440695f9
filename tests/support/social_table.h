/*
 * Prepares the process-wide services for a logged-in social player, opens the table scene and
 * reads back what it shows. Each test points the settings at its server with serveFrom, calls
 * openTable, steps frames and then looks at names, pictures and the progress dialog. SetUp and
 * TearDown change shared state, and a saved copy restores the table's values last.
 */
#pragma once
// The Mindi table reached through the social login, headless: a fake social network, the game
// server at a loopback address, real HTTP polled every frame, pictures decoded by SDL_image.
#include <memory>
#include <string>

#include "lobby/level_manager.h"
#include "lobby/title_scene.h"
#include "platform/picture_codec.h"
#include "platform/http.h"
#include "platform/picture_download.h"
#include "platform/sdl/sdl_front.h"
#include "platform/settings.h"
#include "presentation/dialogs.h"
#include "services/constants_new.h"
#include "services/web_client_new.h"
#include "table/game_manager.h"
#include "table/online_game_scene.h"
#include "table/random_change_manager.h"
#include "tests/support/fake_social_sdk.h"
#include "tests/support/headless.h"
#include "tests/support/table_statics.h"

class SocialTableTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        engine::Http::instance().cancelAll();
        eng().addFrameHook([] { engine::Http::instance().poll(); });
        engine::setPictureDecoder(&engine::decodePngOrJpeg);
        ConstantsNew::networkReachableCheck = [] { return true; };
        ConstantsNew::IS_GUEST = false;
        Level_Manager::lvlcount = kNoTable;  // the social path chooses no table
        GameManager::mGameMode = GameManager::CUT_MODE;
        GameManager::sAutoplay = false;
        Random_Change_Manager::player1 = Random_Change_Manager::player2 = Random_Change_Manager::player3 = "";
        auto fake = std::make_unique<testsupport::FakeSocialSdk>();
        fake->loggedIn = true;
        fake->initialized = true;
        // The raw pointer is taken before ownership moves to SocialSdk; do not use it once
        // TearDown has replaced the instance.
        sdk = fake.get();
        social::SocialSdk::setInstance(std::move(fake));
        registerTableScenes();
        registerLobbyScenes();
    }
    void TearDown() override {
        engine::Http::instance().cancelAll();
        engine::Http::instance().setTimeoutSeconds(engine::Http::kDefaultTimeoutSeconds);
        HeadlessTest::TearDown();
        ConstantsNew::networkReachableCheck = platformNetworkReachable;
        ConstantsNew::IS_GUEST = true;
        Level_Manager::lvlcount = kNoTable;
        social::SocialSdk::setInstance(nullptr);
        engine::Time::setTimeScale(1);
    }

    // The game server's base address (the client adds the script path).
    void serveFrom(const std::string& base) {
        // Changes one field in a copy of the current settings. Trailing slashes go, so "base//"
        // becomes "base"; saved_ undoes the change after the test.
        engine::Settings s = engine::Settings::current();
        s.gameServerUrl = base;
        while (!s.gameServerUrl.empty() && s.gameServerUrl.back() == '/') s.gameServerUrl.pop_back();
        engine::Settings::setCurrent(s);
    }

    void openTable() {
        load("OnlineGame");
        step();
        // Keeps the names seats 1 to 3 have after one frame, for comparison with later ones; entry
        // 0 stays empty.
        for (int k = 1; k <= 3; ++k) localNames[size_t(k)] = seat(k).mName;
    }
    // Looked up anew on each call and dereferenced unchecked, so the table scene must be loaded.
    GameManager& gm() { return *node("Table")->get<GameManager>(); }
    Player& seat(int i) { return gm().mPlayers[size_t(i)]; }
    std::string label(int i) {
        auto* n = seat(i).mProfile ? seat(i).mProfile->find("Name") : nullptr;
        auto* t = n ? n->get<engine::Text>() : nullptr;
        return t ? t->text() : "<no label>";
    }
    // Unlike label, this needs the profile, its Avatar node and the image to exist.
    const engine::Picture& avatar(int i) { return seat(i).mProfile->find("Avatar")->get<engine::Image>()->picture(); }
    // Gives "" when there is no dialog, when it is not showing or when it has no text.
    std::string progressText() {
        auto* p = gm().scene.mProgressDialog;
        auto* t = p && p->mMessage ? p->mMessage->get<engine::Text>() : nullptr;
        return p && p->isShowing && t ? t->text() : "";
    }
    // The first-turn draw has begun: the table is playing.
    bool playing() { return eng().sceneName() == "OnlineGame" && gm().mDealing; }

    testsupport::FakeSocialSdk* sdk = nullptr;
    std::array<std::string, 4> localNames;

private:
    // Built before SetUp and destroyed after TearDown, so it records the values before either
    // changes them and has the last word.
    SavedTableStatics saved_;
};
