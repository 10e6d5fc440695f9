/*
 * Holds the one network behind the ad components, and supplies the fallback that has no adverts.
 * The slot starts with NoAdNetwork, and set() puts it back for null, so current() has an object to
 * return.
 */
#include "ads/ad_network.h"

#include "ads/ad_event_queue.h"

namespace {
std::unique_ptr<AdNetwork>& slot() {
    static std::unique_ptr<AdNetwork> n = std::make_unique<NoAdNetwork>();
    return n;
}
} // namespace

void AdEvents::reset() {
    interstitialReady.reset();
    interstitialLoadFailed.reset();
    interstitialShowSucceeded.reset();
    interstitialShowFailed.reset();
    interstitialClicked.reset();
    interstitialOpened.reset();
    interstitialClosed.reset();
    rewardedOpened.reset();
    rewardedClosed.reset();
    rewardedAvailabilityChanged.reset();
    rewardedStarted.reset();
    rewardedEnded.reset();
    rewardedRewarded.reset();
    rewardedShowFailed.reset();
    rewardedClicked.reset();
}

AdNetwork& AdNetwork::current() { return *slot(); }

void AdNetwork::set(std::unique_ptr<AdNetwork> network) {
    // The old network is destroyed here: call current() afresh rather than keep its reference.
    slot() = network ? std::move(network) : std::make_unique<NoAdNetwork>();
}

void NoAdNetwork::showInterstitial() {
    // Posted, not raised, so the caller has finished its own bookkeeping before the failure
    // arrives.
    AdEventQueue::post([] { AdEvents::interstitialShowFailed.raise(nullptr, AdError{509, "No ads to show"}); });
}

void NoAdNetwork::showRewardedVideo(const std::string&) {
    AdEventQueue::post([] { AdEvents::rewardedShowFailed.raise(nullptr, AdError{509, "No ads to show"}); });
}
