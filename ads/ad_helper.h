#pragma once
#include <memory>
#include <string>

#include "platform/event.h"
#include "platform/node.h"

// What the facade asks of an ad network. The desktop build has none: NoAds shows nothing and
// reports nothing. Tests put a recording fake in its place.
class AdProvider {
public:
    virtual ~AdProvider() = default;
    virtual void requestBanner() = 0;
    virtual void requestInterstitial() = 0;
    virtual void requestRewardAd() = 0;
    virtual void showInterstitial() = 0;
    virtual void showRewardAd() = 0;
};

class NoAds final : public AdProvider {
public:
    void requestBanner() override {}
    void requestInterstitial() override {}
    void requestRewardAd() override {}
    void showInterstitial() override {}
    void showRewardAd() override {}
};

// The older ad facade: reward-ad events and a flag telling that a reward advert is loaded.
// One per run, kept across scene loads; a second one destroys itself on creation.
class AdHelper : public engine::ComponentOf<AdHelper> {
public:
    static inline AdHelper* myInstance = nullptr;

    // A rewarded advert was watched to the end / became ready / was closed. Each starts with
    // a handler that does nothing.
    static inline engine::Event<> onRewardAdComplete;
    static inline engine::Event<> onRewardAdLaoded;
    static inline engine::Event<> onRewardAdClosed;

    bool rewardAdLoaded = false;

    void awake() override;
    // A facade made inside a scene moves to the persistent root before its first frame.
    void start() override;
    void onDestroy() override;

    // Passed to the ad network; with none attached nothing happens.
    void RequestBanner();
    void RequestInterstitial();
    void RequestRewardAd();
    void ShowRewardAd();
    void ShowInterstitial();

    // Entry points for the network's reports.
    void onRewardAdLoaded(void* sender);
    void rewardAdClosed(void* sender);
    void HandleAdLoaded(void* sender);
    void HandleAdOpened(void* sender);
    void HandleAdClosing(void* sender);
    void HandleAdClosed(void* sender);
    void HandleAdLeftApplication(void* sender);
    void HandleInterstitialLoaded(void* sender);
    void HandleInterstitialOpened(void* sender);
    void HandleInterstitialClosing(void* sender);
    void HandleInterstitialClosed(void* sender);
    void HandleInterstitialLeftApplication(void* sender);

    bool isIPad() const { return false; }

    // How many shows were asked of this facade (kept for the diagnostics dump and tests).
    int interstitialRequests() const { return interstitialRequests_; }
    int rewardAdRequests() const { return rewardAdRequests_; }

    // The ad network behind every facade; NoAds unless set.
    static void setProvider(std::unique_ptr<AdProvider> provider);
    static AdProvider& provider();

    // Makes the facade under the engine's persistent root, unless one exists; returns it.
    static AdHelper& create();
    // Tests: empty the three events.
    static void resetEvents();

private:
    int interstitialRequests_ = 0;
    int rewardAdRequests_ = 0;
};
