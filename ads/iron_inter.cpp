/*
 * Decides what each interstitial request shows and keeps an interstitial loading or ready. Each
 * new scene starts a connection probe until one succeeds; that initialises the network, starts the
 * first load and subscribes to events. Requests enter through ShowInst(), step the stored counter,
 * then go to AdRewardManager or to the loaded interstitial.
 */
#include "ads/iron_inter.h"

#include "ads/ad_reward_manager.h"
#include "ads/ad_rules.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "state/wallet.h"

IronInter& IronInter::create() {
    if (Instance) return *Instance;
    engine::Node& n = engine::Engine::instance().persistentRoot().addChild("IronInter");
    return n.add<IronInter>();
}

void IronInter::ShowInst() { create().request(); }

void IronInter::awake() {
    if (Instance && Instance != this) {
        node().destroy();
        return;
    }
    Instance = this;
    auto& eng = engine::Engine::instance();
    if (node().parent() != &eng.persistentRoot()) eng.dontDestroyOnLoad(node());
}

void IronInter::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void IronInter::update() {
    if (Instance != this) return;
    adcount = pacing::readCount(wallet::readInt(wallet::keys::Adcount));
    // A scene that started since the last frame sets the network up, until it is.
    engine::Node* scene = engine::Engine::instance().sceneRoot();
    // Compares against the last scene seen, so a failed probe is tried again at a later scene and
    // not on every frame.
    if (scene && (!sawScene_ || sceneSeen_.get() != scene)) {
        sawScene_ = true;
        sceneSeen_ = engine::NodeRef(scene);
        setUp();
    }
}

void IronInter::setUp() {
    if (initialised_ || probing_) return;
    // Stays set until the reply, so a scene change meanwhile starts no second probe.
    probing_ = true;
    engine::Http::instance().get(
        engine::Settings::current().probeUrl, engine::Http::probeOptions(),
        [this](const engine::HttpResult& r) {
            probing_ = false;
            // Any received bytes count as a usable network; the reply's status is not looked at.
            if (r.bytesReceived > 0) initialise();
            else engine::Log::write("IronInter: no network; interstitials stay unavailable");
        },
        lifetime());
}

void IronInter::initialise() {
    if (initialised_) return;
    initialised_ = true;
    AdNetwork& net = AdNetwork::current();
    net.init(engine::Settings::current().adAppKey, {AdNetwork::kInterstitialUnit});
    net.setAdaptersDebug(true);
    // Loading before the handlers are added loses nothing, because events are raised in a later
    // frame.
    net.loadInterstitial();
    auto reload = [] { AdNetwork::current().loadInterstitial(); };
    events_.add(AdEvents::interstitialLoadFailed, [reload](void*, AdError) { reload(); });
    events_.add(AdEvents::interstitialShowFailed, [reload](void*, AdError) { reload(); });
    events_.add(AdEvents::interstitialClosed, [reload](void*) { reload(); });
    events_.add(AdEvents::interstitialShowSucceeded, [](void*) { engine::Log::write("Ad shown: interstitial"); });
    events_.add(AdEvents::interstitialOpened, [](void*) { engine::Log::write("IronInter: interstitial opened"); });
    engine::Log::write("IronInter: initialised");
}

void IronInter::LoadInterstitialButtonClicked() { AdNetwork::current().loadInterstitial(); }

void IronInter::request() {
    ++requests_;
    engine::Log::write("IronInter ShowInst: request " + std::to_string(requests_));
    const pacing::Step step = pacing::next(wallet::readInt(wallet::keys::Adcount));
    adcount = step.stored;
    // Stored before anything is shown, so a request that finds no advert still uses its turn. A
    // stored 0 gives an interstitial and stores 1; 1 gives a video and stores 0; 7 is read as 0.
    wallet::write(wallet::keys::Adcount, step.stored);
    if (step.turn == pacing::Turn::RewardedVideo) {
        // This video pays nothing: it stands in for an interstitial.
        if (AdRewardManager::Instance) AdRewardManager::Instance->ShowVideoAd();
        else engine::Log::write("IronInter: no rewarded-video manager; nothing shown");
        return;
    }
    AdNetwork& net = AdNetwork::current();
    if (net.isInterstitialReady()) {
        net.showInterstitial();
    } else {
        // This request shows nothing; the load serves a later one.
        net.loadInterstitial();
    }
}
