#include "services/social_sdk.h"

#include "platform/tween.h"

namespace social {

namespace {
std::unique_ptr<SocialSdk>& slot() {
    static std::unique_ptr<SocialSdk> provider = std::make_unique<DesktopSocialSdk>();
    return provider;
}
} // namespace

SocialSdk& SocialSdk::instance() { return *slot(); }

void SocialSdk::setInstance(std::unique_ptr<SocialSdk> provider) {
    slot() = provider ? std::move(provider) : std::make_unique<DesktopSocialSdk>();
}

void SocialSdk::post(std::function<void()> fn) {
    if (!fn) return;
    // Unscaled: a table frozen by the connection guard still hears back from the network.
    engine::Tweens::delayedCall(0, std::move(fn))->setUnscaled();
}

void DesktopSocialSdk::init(InitHandler onInitComplete, VisibilityHandler) {
    initialized_ = true;
    post(std::move(onInitComplete));
}

void DesktopSocialSdk::logInWithReadPermissions(const std::vector<std::string>&, LoginHandler handler) {
    if (!handler) return;
    post([handler = std::move(handler)] {
        LoginResult r;
        r.error = kUnavailable;
        handler(r);
    });
}

void DesktopSocialSdk::api(const std::string&, HttpMethod, GraphHandler handler) {
    if (!handler) return;
    post([handler = std::move(handler)] {
        GraphResult r;
        r.error = kUnavailable;
        handler(r);
    });
}

} // namespace social
