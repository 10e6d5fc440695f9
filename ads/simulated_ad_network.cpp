/*
 * Simulates an ad network with placeholder adverts drawn over the game. The network object
 * forwards its calls to one AdOverlay under the persistent root, which keeps the enabled, loading,
 * ready and shown flags. Loads and shows run as routines on real time, and their results go
 * through AdEventQueue, so no event is raised inside the call that caused it. init() has to come
 * first, since loading waits for its ad unit to be enabled. An advert holds the scene while it is
 * up; closing it releases the scene, and closing a video also starts the next load.
 */
#include "ads/simulated_ad_network.h"

#include <algorithm>
#include <cmath>

#include "ads/ad_event_queue.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "presentation/dialogs.h"

using engine::Color;
using engine::Node;

const char* adPlayName(AdPlay p) {
    switch (p) {
    case AdPlay::Watch: return "watch";
    case AdPlay::Close: return "close";
    case AdPlay::Player: return "player";
    }
    return "player";
}

// ---- network ----------------------------------------------------------------------------

AdOverlay& SimulatedAdNetwork::overlay() {
    // Reuses the existing overlay unless it is about to be destroyed. The play mode is copied on
    // every call, so a changed mode reaches the overlay with the next network call.
    auto& eng = engine::Engine::instance();
    if (Node* n = eng.persistentRoot().find("AdOverlay"))
        if (auto* o = n->get<AdOverlay>(); o && !n->destroyPending()) {
            o->play = play_;
            return *o;
        }
    AdOverlay& o = AdOverlay::build(eng.persistentRoot().addChild("AdOverlay"));
    o.play = play_;
    return o;
}

void SimulatedAdNetwork::init(const std::string&, const std::vector<std::string>& adUnits) {
    // The interstitial and rewarded managers each call init() with their own unit, so a call adds
    // units and leaves those enabled earlier alone.
    const bool inter = std::find(adUnits.begin(), adUnits.end(), kInterstitialUnit) != adUnits.end();
    const bool rewarded = std::find(adUnits.begin(), adUnits.end(), kRewardedVideoUnit) != adUnits.end();
    overlay().init(inter, rewarded);
}

void SimulatedAdNetwork::loadInterstitial() { overlay().loadInterstitial(); }
bool SimulatedAdNetwork::isInterstitialReady() { return overlay().interstitialReady(); }
void SimulatedAdNetwork::showInterstitial() { overlay().showInterstitial(); }
bool SimulatedAdNetwork::isRewardedVideoAvailable() { return overlay().rewardedAvailable(); }
void SimulatedAdNetwork::showRewardedVideo(const std::string& placementName) {
    overlay().showRewarded(placementName);
}

// ---- overlay ----------------------------------------------------------------------------

namespace {

const engine::Settings& settings() { return engine::Settings::current(); }

constexpr Color kDim = Color::rgba8(6, 2, 14, 235);
constexpr Color kCard = Color::rgba8(34, 40, 58, 255);
constexpr Color kStripe = Color::rgba8(70, 150, 230, 255);
constexpr Color kBarBack = Color::rgba8(255, 255, 255, 40);
constexpr Color kBar = Color::rgba8(255, 214, 102, 255);

Node& box(Node& parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size, Color c, float radius) {
    Node& n = parent.addChild(name);
    n.setLocalPosition({pos.x, pos.y, 0});
    n.setSize(size);
    auto& img = n.add<engine::Image>(engine::Picture{}, c);
    img.cornerRadius = radius;
    return n;
}

// A full-screen advert: dims and swallows every tap, a card in the middle.
Node& advert(Node& root, const std::string& name, const std::string& subtitle) {
    Node& a = box(root, name, {0, 0}, {engine::Engine::kWidth, engine::Engine::kHeight}, kDim, 0);
    a.get<engine::Image>()->raycastTarget = true;
    // The names "Card" and "Subtitle" are looked up again by build() and runRewarded(), so
    // renaming them here means changing those too.
    Node& card = box(a, "Card", {0, 10}, {860, 500}, kCard, 26);
    box(card, "Stripe", {0, 170}, {860, 12}, kStripe, 0);
    dialog_art::makeText(card, "Title", AdOverlay::kCardTitle, 46, {0, 90, 0}, {800, 70},
                         Color::white(), true);
    dialog_art::makeText(card, "Subtitle", subtitle, 26, {0, 20, 0}, {760, 50},
                         Color::rgba8(190, 200, 225), false);
    // Adverts are built once, hidden, and then switched on and off for each show.
    a.setActive(false);
    return a;
}

} // namespace

AdOverlay& AdOverlay::build(Node& root) {
    root.setSize({engine::Engine::kWidth, engine::Engine::kHeight});
    auto& o = root.add<AdOverlay>();
    AdOverlay* self = &o;

    Node& inter = advert(root, "Interstitial", "A full-screen advert would play here.");
    o.Interstitial = &inter;
    o.InterstitialClose = &dialog_art::makeButton(inter, "CloseButton", "ui/button_round.svg", "",
                                                  {560, 290, 0}, {72, 72}, [self] { self->close(); });
    // The icon is made as a button for its picture; its own Button is turned off, as closing
    // belongs to the round button beneath it.
    dialog_art::makeButton(*o.InterstitialClose, "Icon", "ui/icon_close.svg", "", {0, 0, 0}, {40, 40}, {})
        .get<engine::Button>()->setEnabled(false);

    Node& rew = advert(root, "Rewarded", kRewardPromise);
    o.Rewarded = &rew;
    Node& card = *rew.find("Card");
    o.Countdown = dialog_art::makeText(rew, "Countdown", "", 36, {0, -90, 0}, {700, 60},
                                       Color::rgba8(255, 214, 102), true)
                      .get<engine::Text>();
    Node& bar = box(card, "Bar", {0, -170}, {640, 18}, kBarBack, 9);
    Node& fill = box(bar, "Fill", {0, 0}, {640, 18}, kBar, 9);
    o.Progress = fill.get<engine::Image>();
    o.Progress->fillMethod = engine::Image::Fill::Horizontal;
    o.Progress->setFillAmount(0);
    o.RewardedClose = &dialog_art::makeButton(rew, "CloseButton", "ui/button_round.svg", "", {560, 290, 0},
                                              {72, 72}, [self] { self->close(); });
    dialog_art::makeButton(*o.RewardedClose, "Icon", "ui/icon_close.svg", "", {0, 0, 0}, {40, 40}, {})
        .get<engine::Button>()->setEnabled(false);
    return o;
}

void AdOverlay::awake() {
    // Its adverts run while the scene beneath stands still.
    routines.runsWhileHeld = true;
}

void AdOverlay::onDestroy() {
    auto& eng = engine::Engine::instance();
    // Releases the scene only if this overlay holds it, so another holder is not disturbed.
    if (eng.sceneHolder() == &node()) eng.holdScene(nullptr);
}

void AdOverlay::update() {
    if (!showing() || !engine::Input::backDownWhileHeld()) return;
    // The back key closes an advert only where its close button would.
    Node* closeButton = interstitialShown_ ? InterstitialClose : RewardedClose;
    // An interstitial's close button is hidden until its wait ends, so the back key does nothing
    // before then. A video's button is there from the start.
    if (closeButton && closeButton->activeSelf()) close();
}

bool AdOverlay::fills() {
    // An even spread of fills without touching the game's random source, so a seed replays
    // the same wheel and cards whatever the adverts do.
    const double rate = settings().adFillRate;
    if (rate >= 1) return true;
    if (rate <= 0) return false;
    // The draws run 0.618, 0.236, 0.854, 0.472, 0.090 and so on. At a rate of 0.5 the first and
    // third fail, and the second, fourth and fifth fill. Rates of 1 and above or 0 and below
    // return earlier without using a draw.
    const double x = std::fmod(double(++fillDraws_) * 0.6180339887498949, 1.0);
    return x < rate;
}

void AdOverlay::init(bool interstitials, bool rewarded) {
    if (interstitials) interstitialEnabled_ = true;
    if (rewarded && !rewardedEnabled_) {
        rewardedEnabled_ = true;
        // Videos start loading by themselves once enabled, while interstitials wait for
        // loadInterstitial().
        if (!rewardedLoading_ && !rewardedAvailable_) routines.start(loadRewardedAfter(settings().adLoadSeconds));
    }
}

void AdOverlay::loadInterstitial() {
    // Loads do nothing before the network was initialised for interstitials.
    if (!interstitialEnabled_ || interstitialLoading_ || interstitialShown_) return;
    // An advert already loaded is reported ready again and not loaded twice.
    if (interstitialReady_) {
        AdEventQueue::post([] { AdEvents::interstitialReady.raise(nullptr); });
        return;
    }
    routines.start(loadInterstitialAfter(settings().adLoadSeconds));
}

engine::Routine AdOverlay::loadInterstitialAfter(double seconds) {
    interstitialLoading_ = true;
    co_await engine::waitRealtime(seconds);
    interstitialLoading_ = false;
    if (fills()) {
        interstitialReady_ = true;
        AdEventQueue::post([] { AdEvents::interstitialReady.raise(nullptr); });
    } else {
        AdEventQueue::post([] { AdEvents::interstitialLoadFailed.raise(nullptr, AdError{kNoFill, "No fill"}); });
    }
}

engine::Routine AdOverlay::loadRewardedAfter(double seconds) {
    rewardedLoading_ = true;
    // The SDK keeps trying on its own until a video fills.
    for (;;) {
        // With a fill rate of 0 this loop does not end, and rewardedLoading_ stays set, which
        // keeps closeRewarded() from starting a second loop.
        co_await engine::waitRealtime(seconds);
        if (fills()) break;
    }
    rewardedLoading_ = false;
    rewardedAvailable_ = true;
    AdEventQueue::post([] { AdEvents::rewardedAvailabilityChanged.raise(nullptr, true); });
}

void AdOverlay::showInterstitial() {
    // A refused show leaves a loaded interstitial ready, so it can still be shown later.
    if (settings().adShowFails || !interstitialReady_ || showing()) {
        AdEventQueue::post(
            [] { AdEvents::interstitialShowFailed.raise(nullptr, AdError{kShowFailed, "Show failed"}); });
        return;
    }
    // Used up when the show starts, so each load gives one show.
    interstitialReady_ = false;
    advertRoutine_ = routines.start(runInterstitial());
}

engine::Routine AdOverlay::runInterstitial() {
    interstitialShown_ = true;
    node().setAsLastSibling();
    Interstitial->setActive(true);
    InterstitialClose->setActive(false);
    // The scene beneath stands still until close() releases it; this overlay's own routines keep
    // running.
    engine::Engine::instance().holdScene(&node());
    AdEventQueue::post([] { AdEvents::interstitialShowSucceeded.raise(nullptr); });
    AdEventQueue::post([] { AdEvents::interstitialOpened.raise(nullptr); });
    if (play != AdPlay::Player) {
        co_await engine::nextFrame();
        // close() refuses while this button is hidden, so it has to be switched on first.
        InterstitialClose->setActive(true);
        close();
        co_return;
    }
    co_await engine::waitRealtime(settings().adInterstitialCloseSeconds);
    // The routine ends here but the advert stays up until the player closes it by button or back
    // key.
    InterstitialClose->setActive(true);
}

void AdOverlay::showRewarded(const std::string& placement) {
    if (settings().adShowFails || !rewardedAvailable_ || showing()) {
        AdEventQueue::post([] { AdEvents::rewardedShowFailed.raise(nullptr, AdError{kShowFailed, "Show failed"}); });
        return;
    }
    rewardedAvailable_ = false;
    placement_ = placement;
    advertRoutine_ = routines.start(runRewarded());
}

engine::Routine AdOverlay::runRewarded() {
    rewardedShown_ = true;
    watched_ = false;
    const bool pays = placement_ != AdNetwork::kNoRewardPlacement;
    // The same card serves every video, so the text is set again for each show, whether it pays or
    // not.
    if (auto* sub = Rewarded->find("Card/Subtitle"))
        if (auto* t = sub->get<engine::Text>()) t->setText(pays ? kRewardPromise : kNoRewardNote);
    node().setAsLastSibling();
    Rewarded->setActive(true);
    RewardedClose->setActive(true);
    Progress->setFillAmount(0);
    engine::Engine::instance().holdScene(&node());
    AdEventQueue::post([] { AdEvents::rewardedOpened.raise(nullptr); });
    AdEventQueue::post([] { AdEvents::rewardedStarted.raise(nullptr); });

    // A negative length becomes 0, which skips the countdown and counts the video as watched at
    // once.
    const double length = std::max(0.0, settings().adVideoSeconds);
    // Closes after one frame with watched_ still false, so no reward is posted.
    if (play == AdPlay::Close) {
        Countdown->setText((pays ? "Reward in " : "Advert ends in ") + std::to_string(int(std::ceil(length))) + " s");
        co_await engine::nextFrame();
        closeRewarded();
        co_return;
    }
    if (play == AdPlay::Player) {
        double left = length;
        // Wakes once for each number shown. With a length of 2.5 it shows 3 for 0.5 s, then 2 and
        // 1 for a second each, with the bar at 0, 0.2 and 0.6.
        while (left > 1e-9) {
            // The small allowance keeps a rounding error just above 2 from showing as 3.
            const int shown = int(std::ceil(left - 1e-9));
            Countdown->setText((pays ? "Reward in " : "Advert ends in ") + std::to_string(shown) + " s");
            Progress->setFillAmount(float(1 - left / std::max(length, 1e-9)));
            // The lower limit makes each pass shorten the time left, so the loop ends.
            const double toNext = std::max(1e-3, left - double(shown - 1));
            co_await engine::waitRealtime(toNext);
            left -= toNext;
        }
    } else {
        // Watch mode skips the video's length and finishes after one frame.
        co_await engine::nextFrame();
    }
    // From here closing earns the reward; a close during the countdown leaves this false and earns
    // none.
    watched_ = true;
    Countdown->setText(pays ? "Reward earned" : "Advert over");
    Progress->setFillAmount(1);
    AdEventQueue::post([] { AdEvents::rewardedEnded.raise(nullptr); });
    // A negative setting posts the reward now, before the close. Zero or more leaves it to
    // closeRewarded(), so both orders of events can be played.
    if (settings().adRewardAfterCloseSeconds < 0)
        postRewarded();
    if (play == AdPlay::Watch) {
        co_await engine::nextFrame();
        closeRewarded();
    }
}

void AdOverlay::postRewarded() {
    AdPlacement p{placement_, "Reward", 1};
    // The placement is copied into the event, so what is delivered is what was current at posting.
    // The event goes out for the no-reward placement too; the receiver decides whether anything is
    // paid.
    AdEventQueue::post([p] { AdEvents::rewardedRewarded.raise(nullptr, p); });
}

void AdOverlay::close() {
    if (interstitialShown_) {
        // Ends here even though an interstitial is up: it can't be closed before its button
        // appears.
        if (!InterstitialClose->activeSelf()) return;
        routines.stop(advertRoutine_);
        interstitialShown_ = false;
        Interstitial->setActive(false);
        releaseScene();
        AdEventQueue::post([] { AdEvents::interstitialClosed.raise(nullptr); });
        return;
    }
    if (rewardedShown_) closeRewarded();
}

void AdOverlay::closeRewarded() {
    // Reached from the button, the back key and the video's own routine; a second call does
    // nothing.
    if (!rewardedShown_) return;
    // Stops a countdown still running, which would otherwise go on to mark a closed video as
    // watched.
    routines.stop(advertRoutine_);
    rewardedShown_ = false;
    Rewarded->setActive(false);
    releaseScene();
    AdEventQueue::post([] { AdEvents::rewardedClosed.raise(nullptr); });
    const double after = settings().adRewardAfterCloseSeconds;
    // Has to read watched_ before it is cleared below. The closed event is already queued, so the
    // reward comes after it even with a delay of 0.
    if (watched_ && after >= 0) routines.start(rewardLater(after));
    watched_ = false;
    AdEventQueue::post([] { AdEvents::rewardedAvailabilityChanged.raise(nullptr, false); });
    // Showing used up the loaded video, so the next one starts loading now.
    if (rewardedEnabled_ && !rewardedLoading_) routines.start(loadRewardedAfter(settings().adLoadSeconds));
}

engine::Routine AdOverlay::rewardLater(double seconds) {
    co_await engine::waitRealtime(seconds);
    postRewarded();
}

void AdOverlay::releaseScene() {
    auto& eng = engine::Engine::instance();
    // Leaves the hold alone if something else has taken it since.
    if (eng.sceneHolder() == &node()) eng.holdScene(nullptr);
}
