/*
 * Forwards advert requests to whichever provider is installed, and turns the network's reward
 * reports into process-wide events. The provider sits in a static slot that starts with NoAds, so
 * a request needs no null check. One live facade holds myInstance from awake() until onDestroy();
 * reports other than the reward ones are just logged.
 */
#include "ads/ad_helper.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace {
// Built on first use, so a caller during static initialisation finds it ready too.
std::unique_ptr<AdProvider>& providerSlot() {
    static std::unique_ptr<AdProvider> p = std::make_unique<NoAds>();
    return p;
}
} // namespace

void AdHelper::setProvider(std::unique_ptr<AdProvider> provider) {
    // Null puts NoAds back, which keeps the dereference in provider() valid. The old provider is
    // destroyed here, so a reference taken from provider() earlier must not be kept.
    providerSlot() = provider ? std::move(provider) : std::make_unique<NoAds>();
}

AdProvider& AdHelper::provider() { return *providerSlot(); }

void AdHelper::awake() {
    if (myInstance && myInstance != this) {
        node().destroy();
        return;
    }
    myInstance = this;
}

void AdHelper::start() {
    auto& eng = engine::Engine::instance();
    if (node().parent() != &eng.persistentRoot()) eng.dontDestroyOnLoad(node());
}

void AdHelper::onDestroy() {
    // The end of a duplicate must not clear the registration of the facade that stays.
    if (myInstance == this) myInstance = nullptr;
}

AdHelper& AdHelper::create() {
    if (myInstance) return *myInstance;
    engine::Node& n = engine::Engine::instance().persistentRoot().addChild("AdHelper");
    auto& helper = n.add<AdHelper>();
    // Under the persistent root the component wakes at once and registers itself.
    return helper;
}

void AdHelper::resetEvents() {
    onRewardAdComplete.reset();
    onRewardAdLaoded.reset();
    onRewardAdClosed.reset();
}

void AdHelper::RequestBanner() { provider().requestBanner(); }
void AdHelper::RequestInterstitial() { provider().requestInterstitial(); }
void AdHelper::RequestRewardAd() { provider().requestRewardAd(); }

void AdHelper::ShowRewardAd() {
    // Counted before the call, so a show that NoAds ignores still counts.
    ++rewardAdRequests_;
    provider().showRewardAd();
}

void AdHelper::ShowInterstitial() {
    ++interstitialRequests_;
    provider().showInterstitial();
}

void AdHelper::onRewardAdLoaded(void*) {
    // Set before the event is raised, so a handler that reads the flag sees true.
    rewardAdLoaded = true;
    onRewardAdLaoded.raise(this);
}

void AdHelper::rewardAdClosed(void*) { onRewardAdClosed.raise(this); }

void AdHelper::HandleAdLoaded(void*) { engine::Log::write("HandleAdLoaded event received"); }
void AdHelper::HandleAdOpened(void*) { engine::Log::write("HandleAdOpened event received"); }
void AdHelper::HandleAdClosing(void*) { engine::Log::write("HandleAdClosing event received"); }
void AdHelper::HandleAdClosed(void*) { engine::Log::write("HandleAdClosed event received"); }
void AdHelper::HandleAdLeftApplication(void*) { engine::Log::write("HandleAdLeftApplication event received"); }
void AdHelper::HandleInterstitialLoaded(void*) { engine::Log::write("HandleInterstitialLoaded event received"); }
void AdHelper::HandleInterstitialOpened(void*) { engine::Log::write("HandleInterstitialOpened event received"); }
void AdHelper::HandleInterstitialClosing(void*) { engine::Log::write("HandleInterstitialClosing event received"); }
void AdHelper::HandleInterstitialClosed(void*) { engine::Log::write("HandleInterstitialClosed event received"); }
void AdHelper::HandleInterstitialLeftApplication(void*) {
    engine::Log::write("HandleInterstitialLeftApplication event received");
}
