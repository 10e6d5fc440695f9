/*
 * Fills a text and an image with the logged-in player's name and social picture. Both awake and
 * SetInit lead to DealWithFBMenus, which asks for the two with one callback for each. When nobody
 * is logged in, nothing is asked and the widgets stay as they are.
 */
#include "services/fb_img_set.h"

#include "platform/log.h"
#include "platform/settings.h"
#include "services/net_text.h"
#include "state/wallet.h"

void Fb_Img_Set::awake() {
    if (social::SocialSdk::instance().isLoggedIn()) DealWithFBMenus(true);
}

void Fb_Img_Set::SetInit() {
    const bool loggedIn = social::SocialSdk::instance().isLoggedIn();
    engine::Log::write(loggedIn ? "Fb_Img_Set: logged in" : "Fb_Img_Set: not logged in");
    DealWithFBMenus(loggedIn);
}

void Fb_Img_Set::DealWithFBMenus(bool isLoggedIn) {
    if (!isLoggedIn) return;
    social::requestNameAndPicture(
        lifetime(), [this](const social::GraphResult& r) { DisplayUsername(r); },
        [this](const social::GraphResult& r) { DisplayProfilePic(r); });
}

void Fb_Img_Set::DisplayUsername(const social::GraphResult& result) {
    // A failed request leaves the old text. The error may quote the access token, so it is masked
    // before logging.
    if (!result.error.empty()) {
        engine::Log::write(net::maskTokens(result.error, engine::Settings::current().socialAccessToken));
        return;
    }
    // The name the login panel stored, not the reply's.
    if (DialogUsername) DialogUsername->setText(wallet::storedName());
}

// Without a valid texture the image keeps its present picture.
void Fb_Img_Set::DisplayProfilePic(const social::GraphResult& result) {
    // Shown whole, whatever its size.
    if (result.texture.valid() && DialogProfilePic) DialogProfilePic->setPicture(result.texture);
}
