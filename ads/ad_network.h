#pragma once
// What the game asks of the ad-mediation SDK: its operations, and its events. Events are
// raised on the main loop in a later frame, never inside the call that caused them.
#include <memory>
#include <string>
#include <vector>

#include "platform/event.h"

struct AdError {
    int code = 0;
    std::string description;
};

// A rewarded placement as the SDK reports it.
struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

// The SDK's events, process-wide; each starts with a handler that does nothing.
struct AdEvents {
    // Interstitials.
    static inline engine::Event<> interstitialReady;
    static inline engine::Event<AdError> interstitialLoadFailed;
    static inline engine::Event<> interstitialShowSucceeded;
    static inline engine::Event<AdError> interstitialShowFailed;
    static inline engine::Event<> interstitialClicked;
    static inline engine::Event<> interstitialOpened;
    static inline engine::Event<> interstitialClosed;
    // Rewarded videos.
    static inline engine::Event<> rewardedOpened;
    static inline engine::Event<> rewardedClosed;
    static inline engine::Event<bool> rewardedAvailabilityChanged;
    static inline engine::Event<> rewardedStarted;
    static inline engine::Event<> rewardedEnded;
    static inline engine::Event<AdPlacement> rewardedRewarded;
    static inline engine::Event<AdError> rewardedShowFailed;
    static inline engine::Event<AdPlacement> rewardedClicked;

    // Tests: empty every event.
    static void reset();
};

class AdNetwork {
public:
    static constexpr const char* kInterstitialUnit = "interstitial";
    static constexpr const char* kRewardedVideoUnit = "rewardedVideo";
    static constexpr const char* kDefaultPlacement = "DefaultRewardedVideo";
    // A video shown in place of an interstitial: it rewards nothing and must not say it does.
    static constexpr const char* kNoRewardPlacement = "NoRewardVideo";

    virtual ~AdNetwork() = default;
    // Afterwards the other operations work for the given ad units.
    virtual void init(const std::string& appKey, const std::vector<std::string>& adUnits) = 0;
    virtual void setAdaptersDebug(bool on) = 0;
    // A later "ready" or "load failed".
    virtual void loadInterstitial() = 0;
    // True only when showing will work.
    virtual bool isInterstitialReady() = 0;
    // Returns at once; the advert shows over the game.
    virtual void showInterstitial() = 0;
    virtual bool isRewardedVideoAvailable() = 0;
    virtual void showRewardedVideo(const std::string& placementName) = 0;

    // The network every ad component uses; one that shows nothing unless set.
    static AdNetwork& current();
    static void set(std::unique_ptr<AdNetwork> network);
};

// No adverts at all: nothing ever loads, and a show fails.
class NoAdNetwork final : public AdNetwork {
public:
    void init(const std::string&, const std::vector<std::string>&) override {}
    void setAdaptersDebug(bool) override {}
    void loadInterstitial() override {}
    bool isInterstitialReady() override { return false; }
    void showInterstitial() override;
    bool isRewardedVideoAvailable() override { return false; }
    void showRewardedVideo(const std::string&) override;
};
