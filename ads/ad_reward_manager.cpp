/*
 * Requests rewarded videos and pays the owners that asked for them. A process-wide registry maps
 * each registration id to a placement and a callback. A request stores the owner's id in shows_,
 * and the network's later events move that record through opened, closed, failed or rewarded.
 * Payment then goes by id, not by placement name, so an owner that registered after the request
 * cannot collect it. Events reach an instance once start() has run initialise(), which subscribes
 * to them.
 */
#include "ads/ad_reward_manager.h"

#include <utility>
#include <vector>

#include "ads/iron_inter.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "state/scene_values.h"
#include "state/wallet.h"

namespace {

// The placement may repeat across entries, but the id is unique: it ties the entry to its handle
// and to a show in flight.
struct Registration {
    uint64_t id;
    std::string placement;
    AdRewardManager::Grant grant;
};

struct Registry {
    std::vector<Registration> entries;  // oldest first
    // Starts at 1 because 0 means "no registration" in handles and in ownerOf().
    uint64_t nextId = 1;
};

Registry& registry() {
    // Built on first use. There is no lock, so registering, resetting and granting belong on one
    // thread.
    static Registry r;
    return r;
}

constexpr int kRatedCount = 15;

} // namespace

// ---- grants ------------------------------------------------------------------------------

AdRewardManager::GrantHandle::GrantHandle(GrantHandle&& o) noexcept : id_(std::exchange(o.id_, 0)) {}

// The grant already held is unregistered before the new id is taken over. The self check keeps a
// self-move from dropping its own grant.
AdRewardManager::GrantHandle& AdRewardManager::GrantHandle::operator=(GrantHandle&& o) noexcept {
    if (this != &o) {
        reset();
        id_ = std::exchange(o.id_, 0);
    }
    return *this;
}

void AdRewardManager::GrantHandle::reset() {
    if (!id_) return;
    auto& entries = registry().entries;
    // Erasing keeps the remaining entries in order, which the newest-first lookups depend on. If
    // clearGrants() already removed the entry, nothing matches.
    std::erase_if(entries, [this](const Registration& r) { return r.id == id_; });
    id_ = 0;
}

AdRewardManager::GrantHandle AdRewardManager::registerGrant(std::string placement, Grant grant) {
    auto& reg = registry();
    const uint64_t id = reg.nextId++;
    reg.entries.push_back({id, std::move(placement), std::move(grant)});
    return GrantHandle(id);
}

// An entry with an empty function does not count, just as grant() and ownerOf() pass over it.
bool AdRewardManager::hasGrant(const std::string& placement) {
    for (const auto& r : registry().entries)
        if (r.placement == placement && r.grant) return true;
    return false;
}

bool AdRewardManager::grant(const std::string& placement) {
    if (placement.empty()) return false;
    const auto& entries = registry().entries;
    // Walks from the back, so with ids 3 and 7 on one placement, 7 is called and 3 is not. If 7
    // holds an empty function, 3 is called instead.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->placement != placement || !it->grant) continue;
        // The grant may register or unregister owners: call a copy.
        Grant g = it->grant;
        // The iterator may be invalid once the grant returns, so the loop has to end here without
        // using it again.
        g();
        return true;
    }
    return false;
}

uint64_t AdRewardManager::ownerOf(const std::string& placement) {
    const auto& entries = registry().entries;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->placement == placement && it->grant) return it->id;
    return 0;
}

namespace {
// Calls the grant of that registration, if it still lives.
bool grantOwner(uint64_t owner) {
    // Looks up by id alone. An owner whose handle was reset is no longer found, and the false
    // result makes onRewarded() drop the reward.
    for (const auto& r : registry().entries) {
        if (r.id != owner || !r.grant) continue;
        AdRewardManager::Grant g = r.grant;  // it may register or unregister owners
        g();
        return true;
    }
    return false;
}
} // namespace

// Handles still alive keep their ids, and nextId keeps counting, so an old handle can't erase a
// later registration.
void AdRewardManager::clearGrants() { registry().entries.clear(); }

// ---- lifecycle ---------------------------------------------------------------------------

AdRewardManager& AdRewardManager::create() {
    if (Instance) return *Instance;
    engine::Node& n = engine::Engine::instance().persistentRoot().addChild("AdRewardManager");
    return n.add<AdRewardManager>();
}

void AdRewardManager::awake() {
    if (Instance && Instance != this) {
        // Destroys the whole node, not just this component.
        node().destroy();
        return;
    }
    Instance = this;
    engine::Time::setTargetFrameRate(60);
}

void AdRewardManager::start() {
    // Keeps a duplicate from subscribing, which would handle and log each event twice.
    if (Instance != this) return;
    auto& eng = engine::Engine::instance();
    if (node().parent() != &eng.persistentRoot()) eng.dontDestroyOnLoad(node());
    initialise();
}

void AdRewardManager::initialise() {
    if (initialised_) return;
    initialised_ = true;
    AdNetwork& net = AdNetwork::current();
    net.init(engine::Settings::current().adAppKey, {AdNetwork::kRewardedVideoUnit});
    net.setAdaptersDebug(true);
    // These handlers capture this, so their subscriptions are kept in events_, a member of the
    // same component.
    events_.add(AdEvents::rewardedRewarded, [this](void*, AdPlacement p) { onRewarded(p); });
    events_.add(AdEvents::rewardedShowFailed, [this](void*, AdError e) { onShowFailed(e); });
    events_.add(AdEvents::rewardedOpened, [this](void*) { onOpened(); });
    events_.add(AdEvents::rewardedClosed, [this](void*) { onClosed(); });
    events_.add(AdEvents::rewardedStarted, [](void*) { engine::Log::write("AdRewardManager: video started"); });
    events_.add(AdEvents::rewardedEnded, [](void*) { engine::Log::write("AdRewardManager: video ended"); });
    events_.add(AdEvents::rewardedClicked, [](void*, AdPlacement p) {
        engine::Log::write("AdRewardManager: video clicked " + p.rewardName);
    });
    // Nothing to track here: request() asks the network about availability each time.
    events_.add(AdEvents::rewardedAvailabilityChanged, [](void*, bool) {});
}

void AdRewardManager::onDestroy() {
    // A duplicate being destroyed must not clear the pointer to the surviving instance.
    if (Instance == this) Instance = nullptr;
}

// ---- requests ----------------------------------------------------------------------------

void AdRewardManager::FreeCoin() { request(kFreeCoin); }
void AdRewardManager::FreeDiamond() { request(kFreeDiamond); }
void AdRewardManager::SpinnerAd() { request(kSpinnerAd); }
void AdRewardManager::ScratchAd() { request(kScratchAd); }
void AdRewardManager::PlayHighLow() { request(kPlayHighLow); }
void AdRewardManager::DubbleCoinHighlow() { request(kDubbleCoinHighlow); }
void AdRewardManager::FreeCoinlvlSuc() { request(kFreeCoinlvlSuc); }
void AdRewardManager::DubbleScratch() { request(kDubbleScratch); }
void AdRewardManager::ShowVideoAds(const std::string& rt) { request(rt); }
void AdRewardManager::ShowVideoAd() { request(""); }

void AdRewardManager::request(const std::string& placement) {
    // Set before the checks, so RewardType() names the last request even when no video was shown.
    rewardType_ = placement;
    const std::string shown = placement.empty() ? std::string("-") : placement;
    if (shows_.showing()) {
        engine::Log::write("AdRewardManager: a video is already showing; " + shown + " not shown");
        return;
    }
    AdNetwork& net = AdNetwork::current();
    if (!net.isRewardedVideoAvailable()) {
        engine::Log::write("AdRewardManager: no video available for " + shown + " (none loaded)");
        return;
    }
    // The show is recorded before the network is called, so the events that follow find it. The
    // owner is fixed now; an empty placement gets owner 0.
    shows_.begin(placement, placement.empty() ? 0 : ownerOf(placement));
    // The network sees one of two generic names; the game's own placement stays in shows_.
    net.showRewardedVideo(placement.empty() ? AdNetwork::kNoRewardPlacement : AdNetwork::kDefaultPlacement);
}

void AdRewardManager::onRewarded(const AdPlacement& placement) {
    // The event's placement is used for the log alone; shows_ decides who is paid, and returns
    // nothing for a repeated reward or an unnamed show.
    if (auto paid = shows_.rewarded()) {
        if (!paid->owner) engine::Log::write("AdRewardManager: nothing here pays " + paid->placement);
        else if (!grantOwner(paid->owner))
            engine::Log::write("AdRewardManager: what asked for " + paid->placement + " is gone; reward dropped");
    }
    engine::Log::write("AdRewardManager: rewarded " + std::to_string(placement.rewardAmount) + " " +
                       placement.rewardName);
}

void AdRewardManager::onShowFailed(const AdError& error) {
    shows_.showFailed();
    engine::Log::write("AdRewardManager: show failed " + std::to_string(error.code) + " " + error.description);
}

void AdRewardManager::onOpened() {
    // Shown once the network says it is on screen: a show that fails was never shown.
    if (shows_.showing()) {
        const std::string p = shows_.currentPlacement();
        engine::Log::write("Ad shown: rewarded " + (p.empty() ? std::string("-") : p));
    }
    shows_.opened();
    engine::Log::write("AdRewardManager: video opened");
}

void AdRewardManager::onClosed() {
    // An unpaid show stays remembered after this, so a reward that arrives after the close is
    // still paid.
    shows_.closed();
    engine::Log::write("AdRewardManager: video closed");
}

void AdRewardManager::ShowInterstial() { IronInter::ShowInst(); }

void AdRewardManager::Rate() {
    engine::Log::write("Rate: market://details?id=" + engine::Settings::current().packageId);
    // Sets the value in memory and the stored one together, so both hold 15.
    WinDialogValues::ratecount = kRatedCount;
    wallet::write(wallet::keys::ratecount, kRatedCount);
}
