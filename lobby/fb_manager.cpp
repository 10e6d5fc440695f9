#include "lobby/fb_manager.h"

#include "lobby/main_menu.h"
#include "lobby/title_scene_script.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "services/net_text.h"
#include "state/wallet.h"

namespace {
// Errors from the SDK are logged through here, so that the access token from the settings is
// masked if the text contains it.
void logMasked(const std::string& line) {
    engine::Log::write(net::maskTokens(line, engine::Settings::current().socialAccessToken));
}
} // namespace

void FbManager::start() {
    engine::Time::setTimeScale(1);
    std::weak_ptr<const void> alive = lifetime();
    auto& sdk = social::SocialSdk::instance();
    // The lobby has usually initialised it already: a second init would take its visibility
    // handler away, so then this panel follows the network's screens beside it.
    auto onShown = [this, alive](bool shown) { if (!alive.expired()) isGameShown(shown); };
    if (!sdk.isInitialized()) sdk.init([this, alive] { if (!alive.expired()) SetInit(); }, onShown);
    else sdk.addVisibilityListener(alive, onShown);
    if (sdk.isLoggedIn()) {
        DealWithFBMenus(true);
        showLoggedIn(true);
    } else {
        showLoggedIn(false);
    }
}

// The store is the master: whatever is put in the field alone is replaced at the next update.
void FbManager::update() { fbcoincount = wallet::readInt(wallet::keys::fbcoincount); }

void FbManager::showLoggedIn(bool on) {
    if (loging) loging->setActive(!on);
    if (btnwatch) btnwatch->setActive(on);
}

void FbManager::SetInit() {
    if (!social::SocialSdk::instance().isLoggedIn()) return;
    showLoggedIn(true);
    DealWithFBMenus(true);
}

void FbManager::isGameShown(bool shown) { engine::Time::setTimeScale(shown ? 1.f : 0.f); }

void FbManager::FBlogin() {
    std::weak_ptr<const void> alive = lifetime();
    social::SocialSdk::instance().logInWithReadPermissions(
        {"public_profile"}, [this, alive](const social::LoginResult& r) {
            if (!alive.expired()) AuthCallBack(r);
        });
}

void FbManager::AuthCallBack(const social::LoginResult& result) {
    if (!result.error.empty()) {
        logMasked(result.error);
        return;
    }
    auto& sdk = social::SocialSdk::instance();
    if (sdk.isLoggedIn()) {
        // Counted from the store, and not lowered by LogOut(): the first login gives 1, a later
        // one 2, which pays nothing.
        fbcoincount = wallet::readInt(wallet::keys::fbcoincount) + 1;
        wallet::write(wallet::keys::fbcoincount, fbcoincount, true);
        // Only the step from 0 to 1 pays: once per installation.
        if (fbcoincount == 1 && TitleSceneScript::Instance) TitleSceneScript::Instance->FBchipPluse();
        showLoggedIn(true);
    }
    DealWithFBMenus(sdk.isLoggedIn());
}

void FbManager::DealWithFBMenus(bool isLoggedIn) {
    if (!isLoggedIn) return;
    // These callbacks use this without a check of their own, so the lifetime token goes along with
    // the request.
    social::requestNameAndPicture(
        lifetime(), [this](const social::GraphResult& r) { DisplayUsername(r); },
        [this](const social::GraphResult& r) { DisplayProfilePic(r); });
}

void FbManager::DisplayUsername(const social::GraphResult& result) {
    if (!result.error.empty()) {
        logMasked(result.error);
        return;
    }
    const auto it = result.resultDictionary.find("first_name");
    if (it == result.resultDictionary.end()) {
        engine::Log::write("DisplayUsername: the reply has no first name");
        return;
    }
    // Letters of any script are kept; only control characters and broken UTF-8 are not. An empty
    // first name is the player's name all the same.
    const std::string name = net::sanitiseName(it->second);
    if (DialogUsername) DialogUsername->setText(name);
    MainMenu::username = name;
    wallet::write(wallet::keys::username, name);
    // The lobby's name label and field show it at once, not from the next visit on.
    if (auto* menu = node().get<MainMenu>()) {
        if (menu->txt) menu->txt->setText(name);
        if (menu->fildtxt) menu->fildtxt->setText(name);
        if (menu->InputField) menu->InputField->text = name;
    }
}

void FbManager::DisplayProfilePic(const social::GraphResult& result) {
    if (!result.texture.valid()) return;
    // Shown whole: a picture of another size than 128 px is scaled into the image, not cut.
    engine::Picture picture = result.texture;
    // The old pictures are saved only once. A second reply before a log-out would otherwise save
    // the social picture as the one to go back to.
    if (!replaced_) {
        if (DialogProfilePic) before_ = DialogProfilePic->picture();
        if (DialogProfilePic2) before2_ = DialogProfilePic2->picture();
        replaced_ = true;
    }
    if (DialogProfilePic) DialogProfilePic->setPicture(picture);
    if (DialogProfilePic2) DialogProfilePic2->setPicture(picture);
}

void FbManager::LogOut() {
    social::SocialSdk::instance().logOut();
    social::setPlayerPicture({});
    showLoggedIn(false);
    if (DialogUsername) DialogUsername->setText(kLoggedOutText);
    if (replaced_) {
        if (DialogProfilePic) DialogProfilePic->setPicture(before_);
        if (DialogProfilePic2) DialogProfilePic2->setPicture(before2_);
        replaced_ = false;
    }
}
