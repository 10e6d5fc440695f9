#pragma once
// A stand-in ad network drawn by the game itself, so that every path of a real advert can be
// played offline: a full-screen interstitial card whose close button appears after a few
// seconds, and a rewarded video with its countdown. Events come in the SDK's order.
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_network.h"
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/ui.h"

// How adverts end: `Watch` runs each to its end at once and closes it, `Close` closes each as it
// opens, `Player` waits for the player's close tap.
enum class AdPlay { Watch, Close, Player };
const char* adPlayName(AdPlay p);

class AdOverlay;

class SimulatedAdNetwork final : public AdNetwork {
public:
    explicit SimulatedAdNetwork(AdPlay play) : play_(play) {}

    void init(const std::string& appKey, const std::vector<std::string>& adUnits) override;
    void setAdaptersDebug(bool) override {}
    void loadInterstitial() override;
    bool isInterstitialReady() override;
    void showInterstitial() override;
    bool isRewardedVideoAvailable() override;
    void showRewardedVideo(const std::string& placementName) override;

    AdPlay play() const { return play_; }
    void setPlay(AdPlay p) { play_ = p; }

private:
    AdOverlay& overlay();
    AdPlay play_;
};

// The overlay on the persistent root ("AdOverlay"), above every scene. While an advert shows it
// holds the scene beneath still.
class AdOverlay : public engine::ComponentOf<AdOverlay> {
public:
    static constexpr const char* kCardTitle = "Advertisement (simulated)";
    static constexpr const char* kRewardPromise = "Watch the video to the end to earn your reward.";
    // A video that rewards nothing (shown in place of an interstitial) promises nothing.
    static constexpr const char* kNoRewardNote = "A video advert. It ends by itself, or close it.";
    static constexpr int kNoFill = 509;
    static constexpr int kShowFailed = 520;

    engine::Node* Interstitial = nullptr;
    engine::Node* InterstitialClose = nullptr;
    engine::Node* Rewarded = nullptr;
    engine::Text* Countdown = nullptr;
    engine::Image* Progress = nullptr;
    engine::Node* RewardedClose = nullptr;

    AdPlay play = AdPlay::Player;

    // Makes the overlay's nodes under `root` and the component on it.
    static AdOverlay& build(engine::Node& root);

    void awake() override;
    void update() override;
    void onDestroy() override;

    // Network operations.
    void init(bool interstitials, bool rewarded);
    void loadInterstitial();
    bool interstitialReady() const { return interstitialReady_; }
    void showInterstitial();
    bool rewardedAvailable() const { return rewardedAvailable_; }
    void showRewarded(const std::string& placement);

    // The close button of the advert on screen.
    void close();
    bool showing() const { return interstitialShown_ || rewardedShown_; }

private:
    engine::Routine loadInterstitialAfter(double seconds);
    engine::Routine loadRewardedAfter(double seconds);
    engine::Routine runInterstitial();
    engine::Routine runRewarded();
    engine::Routine rewardLater(double seconds);
    void closeRewarded();
    void postRewarded();
    void releaseScene();
    bool fills();

    bool interstitialEnabled_ = false, interstitialLoading_ = false, interstitialReady_ = false;
    bool rewardedEnabled_ = false, rewardedLoading_ = false, rewardedAvailable_ = false;
    bool interstitialShown_ = false, rewardedShown_ = false;
    bool watched_ = false;
    std::string placement_;
    uint64_t advertRoutine_ = 0;
    uint64_t fillDraws_ = 0;
    engine::Routines routines;
};
