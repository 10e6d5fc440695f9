/*
 * Passes button presses on to the installed NativePlatform, fetched anew at each press, and sets
 * layout heights when an Iphone component awakes.
 */
#include "services/share_manager.h"

#include "services/native_platform.h"

void ShareManager::Share() { ShareAndroid(); }

// The message travels as the subject and the text is the store link, so a platform that uses only
// the text shares the link alone.
void ShareManager::ShareAndroid() {
    auto& platform = native::NativePlatform::instance();
    native::ShareIntent intent;
    intent.subject = shareMessage;
    intent.title = shareHeader;
    // The store page of this very game, whatever the message says.
    intent.text = "market://details?id=" + platform.packageId();
    platform.share(intent);
}

void ShareManager::Like() { native::NativePlatform::instance().openUrl(facebookUrl); }
void ShareManager::Rate() { native::NativePlatform::instance().openUrl(rateLinkAndroid); }
void ShareManager::ClickedUpsellSingleplayer() { native::NativePlatform::instance().openUrl(tarn2LinkAndroid); }
void ShareManager::ClickedUpsellMultiplayer() { native::NativePlatform::instance().openUrl(tarn3LinkUniversal); }

// Does nothing unless `test` is set and index names an entry. A lowerBy of 40 puts y at -40 from
// any starting height.
void Iphone::awake() {
    if (!test || index < 0 || size_t(index) >= phones.size()) return;
    const PhoneVariables& phone = phones[size_t(index)];
    for (engine::Node* item : phone.UIItems) {
        if (!item) continue;
        const auto p = item->localPosition();
        // The height is replaced, not shifted.
        item->setLocalPosition({p.x, -phone.lowerBy, p.z});
    }
}
