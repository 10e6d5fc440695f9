#pragma once
// An ad network that only records what it is asked and raises whatever events a test names,
// in any order, repeated or not.
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_network.h"

namespace testsupport {

class FakeAdNetwork final : public AdNetwork {
public:
    std::vector<std::string> calls;
    bool interstitialReady = false;
    bool videoAvailable = false;

    void init(const std::string& appKey, const std::vector<std::string>& adUnits) override {
        std::string units;
        for (const auto& u : adUnits) units += (units.empty() ? "" : ",") + u;
        calls.push_back("init " + units);
        (void)appKey;
    }
    void setAdaptersDebug(bool on) override { calls.push_back(on ? "debug on" : "debug off"); }
    void loadInterstitial() override { calls.push_back("loadInterstitial"); }
    bool isInterstitialReady() override { return interstitialReady; }
    void showInterstitial() override { calls.push_back("showInterstitial"); }
    bool isRewardedVideoAvailable() override { return videoAvailable; }
    void showRewardedVideo(const std::string& placementName) override {
        calls.push_back("showRewardedVideo " + placementName);
    }

    size_t count(const std::string& call) const {
        size_t n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }

    // Events, raised at once (the test is the main loop).
    static void opened() { AdEvents::rewardedOpened.raise(nullptr); }
    static void started() { AdEvents::rewardedStarted.raise(nullptr); }
    static void ended() { AdEvents::rewardedEnded.raise(nullptr); }
    static void rewarded() { AdEvents::rewardedRewarded.raise(nullptr, AdPlacement{kDefaultPlacement, "Reward", 1}); }
    static void closed() { AdEvents::rewardedClosed.raise(nullptr); }
    static void showFailed() { AdEvents::rewardedShowFailed.raise(nullptr, AdError{520, "Show failed"}); }
    static void interstitialClosed() { AdEvents::interstitialClosed.raise(nullptr); }
    static void interstitialLoadFailed() { AdEvents::interstitialLoadFailed.raise(nullptr, AdError{509, "No fill"}); }

    // Installs a fresh fake as the network every component uses; returns it.
    static FakeAdNetwork& install() {
        auto fake = std::make_unique<FakeAdNetwork>();
        FakeAdNetwork& ref = *fake;
        AdNetwork::set(std::move(fake));
        return ref;
    }
};

} // namespace testsupport
