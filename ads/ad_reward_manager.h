#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include <optional>

#include "ads/ad_network.h"
#include "ads/ad_rules.h"
#include "platform/event.h"
#include "platform/node.h"

// Asks the ad network for rewarded videos under named placements and pays each watched video
// to the owner of its placement. One per run, on the persistent root; a second one removes
// itself. Owners register their grant while they live; a placement with no live owner pays
// nothing.
class AdRewardManager : public engine::ComponentOf<AdRewardManager> {
public:
    static inline AdRewardManager* Instance = nullptr;

    using Grant = std::function<void()>;

    // Keeps a grant registered; unregisters it when destroyed or reset. A copy holds nothing,
    // so a copied component (a cloned template) starts unregistered, like its routines.
    class [[nodiscard]] GrantHandle {
    public:
        GrantHandle() = default;
        GrantHandle(GrantHandle&& o) noexcept;
        GrantHandle& operator=(GrantHandle&& o) noexcept;
        GrantHandle(const GrantHandle&) noexcept {}
        GrantHandle& operator=(const GrantHandle&) = delete;
        ~GrantHandle() { reset(); }
        void reset();
        bool registered() const { return id_ != 0; }

    private:
        friend class AdRewardManager;
        explicit GrantHandle(uint64_t id) : id_(id) {}
        uint64_t id_ = 0;
    };

    // While the handle lives, a paid video of `placement` calls `grant` (on the main loop). A
    // video is paid to the owner that asked for it: the newest live one of its placement when it
    // was asked. An owner gone by the time the reward comes gets nothing (logged).
    [[nodiscard]] static GrantHandle registerGrant(std::string placement, Grant grant);
    static bool hasGrant(const std::string& placement);
    // Calls the placement's grant if one is registered; returns whether one ran.
    static bool grant(const std::string& placement);
    // The newest live owner of a placement (its registration), or 0.
    static uint64_t ownerOf(const std::string& placement);

    // Placements.
    static constexpr const char* kFreeCoin = "FreeCoin";
    static constexpr const char* kFreeDiamond = "FreeDiamond";
    static constexpr const char* kSpinnerAd = "SpinnerAd";
    static constexpr const char* kScratchAd = "ScratchAd";
    static constexpr const char* kPlayHighLow = "PlayHighLow";
    static constexpr const char* kDubbleCoinHighlow = "DubbleCoinHighlow";
    static constexpr const char* kFreeCoinlvlSuc = "FreeCoinlvlSuc";
    static constexpr const char* kDubbleScratch = "DubbleScratch";

    // Requests: each asks for one rewarded video under its placement.
    void FreeCoin();
    void FreeDiamond();
    void SpinnerAd();
    void ScratchAd();
    void PlayHighLow();
    void DubbleCoinHighlow();
    void FreeCoinlvlSuc();
    void DubbleScratch();
    void ShowVideoAds(const std::string& rt);
    // A video under no placement: it pays nothing (the interstitial pacing's video).
    void ShowVideoAd();
    void ShowRewardedAd() { ShowVideoAd(); }
    // One interstitial request through the pacing.
    void ShowInterstial();
    // Sends the player to the store page and ends the rate prompts.
    void Rate();
    void NOADS() {}

    // The placement of the last request ("" before any).
    const std::string& RewardType() const { return rewardType_; }

    // The one manager: the existing one, or a new one under the persistent root.
    static AdRewardManager& create();

    void awake() override;
    void start() override;
    void onDestroy() override;

    // Tests: forget every registered grant.
    static void clearGrants();

    // The SDK's rewarded-video events, as the manager handles them.
    void onRewarded(const AdPlacement& placement);
    void onShowFailed(const AdError& error);
    void onOpened();
    void onClosed();

    // A video is on screen (between its show and its close or failure).
    bool videoShowing() const { return shows_.showing(); }

private:
    void request(const std::string& placement);
    void initialise();

    std::string rewardType_;
    RewardedShows shows_;
    bool initialised_ = false;
    engine::Subscriptions events_;
};
