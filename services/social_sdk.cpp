/*
 * Holds the one provider that answers social network calls, and implements the provider used when
 * the settings carry no access token. On that provider a login queues its handler, puts a notice
 * over the running scene, and gives each queued handler an error once the notice closes. Login and
 * graph answers go through post(), so they come from a zero-delay tween and not from inside the
 * call. Name and picture requests use whichever provider is installed, and a picture that arrives
 * is kept in one process-wide slot.
 */
#include "services/social_sdk.h"

#include <utility>

#include "platform/engine.h"
#include "platform/settings.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "services/graph_social_sdk.h"

namespace social {

namespace {
std::unique_ptr<SocialSdk> defaultProvider() {
    const auto& s = engine::Settings::current();
    if (!s.socialAccessToken.empty()) return std::make_unique<GraphSocialSdk>(s.graphEndpoint, s.socialAccessToken);
    return std::make_unique<DesktopSocialSdk>();
}

// The default is chosen on first use, so the settings must be loaded by then; a token set later
// counts only after setInstance(nullptr).
std::unique_ptr<SocialSdk>& slot() {
    static std::unique_ptr<SocialSdk> provider = defaultProvider();
    return provider;
}
} // namespace

SocialSdk& SocialSdk::instance() { return *slot(); }

void SocialSdk::setInstance(std::unique_ptr<SocialSdk> provider) {
    // The old provider is destroyed by this assignment, and its listeners go with it. Do not keep
    // a reference from instance() across this call.
    slot() = provider ? std::move(provider) : defaultProvider();
}

void SocialSdk::addVisibilityListener(std::weak_ptr<const void> owner, VisibilityHandler handler) {
    // Expired owners are pruned here and in visibilityHandlers(), so the list does not grow with
    // dead components. An empty weak_ptr counts as expired, so a listener added without an owner
    // is never called.
    std::erase_if(listeners_, [](const auto& l) { return l.first.expired(); });
    if (handler) listeners_.emplace_back(std::move(owner), std::move(handler));
}

SocialSdk::VisibilityHandler SocialSdk::visibilityHandlers(const VisibilityHandler& fromInit) {
    std::erase_if(listeners_, [](const auto& l) { return l.first.expired(); });
    // Captures copies and not `this`, so the result may outlive the provider. Owners are checked
    // again at call time because one may vanish between the copy and the call.
    return [fromInit, listeners = listeners_](bool shown) {
        if (fromInit) fromInit(shown);
        for (const auto& [owner, handler] : listeners)
            if (!owner.expired()) handler(shown);
    };
}

void SocialSdk::post(std::function<void()> fn) {
    if (!fn) return;
    // Unscaled: a table frozen by the connection guard still hears back from the network.
    engine::Tweens::delayedCall(0, std::move(fn))->setUnscaled();
}

namespace {

using engine::Color;
using engine::Node;

// The notice's own look: the network's colours, not the game's.
constexpr Color kBrandBlue = Color::rgba8(24, 119, 242);
constexpr Color kCard = Color::rgba8(255, 255, 255);
constexpr Color kInk = Color::rgba8(28, 30, 33);

// Closes the notice on its OK button, on the back key, or when the scene goes away under it.
class SocialNotice : public engine::ComponentOf<SocialNotice> {
public:
    std::function<void()> onClose;
    void update() override {
        if (engine::Input::backDown()) close();
    }
    void onDestroy() override { close(); }
    void close() {
        // The handler is taken out and cleared before it runs: it can destroy this node, whose
        // onDestroy() calls close() again and must then find nothing to do.
        if (auto f = std::move(onClose)) {
            onClose = nullptr;
            f();
        }
    }
};

Node& box(Node& parent, const std::string& name, engine::Vec2 pos, engine::Vec2 size) {
    Node& n = parent.addChild(name);
    n.setLocalPosition({pos.x, pos.y, 0});
    n.setSize(size);
    return n;
}

engine::Text& words(Node& parent, const std::string& name, const std::string& text, float fontSize,
                    engine::Vec2 pos, engine::Vec2 size, Color colour, bool bold) {
    auto& t = box(parent, name, pos, size).add<engine::Text>(text, fontSize, colour);
    t.bold = bold;
    t.wrap = true;
    return t;
}

} // namespace

void DesktopSocialSdk::init(InitHandler onInitComplete, VisibilityHandler onHideUnity) {
    initialized_ = true;
    visibility_ = std::move(onHideUnity);
    post(std::move(onInitComplete));
}

DesktopSocialSdk::~DesktopSocialSdk() {
    // The notice's buttons call this provider: they go with it.
    if (Node* n = notice_.get()) {
        // Cleared before destroy(), because onDestroy() would otherwise call back into a provider
        // that is half gone.
        if (auto* c = n->get<SocialNotice>()) c->onClose = nullptr;
        if (auto* b = n->find("Panel/OkButton")) b->get<engine::Button>()->onClick = nullptr;
        if (!n->destroyPending()) n->destroy();
    }
}

bool DesktopSocialSdk::noticeShown() const { return notice_.get() != nullptr; }

void DesktopSocialSdk::logInWithReadPermissions(const std::vector<std::string>&, LoginHandler handler) {
    if (!handler) return;
    // Queued before the notice check, so a second login made while the notice is up joins the
    // first, and one OK answers both.
    waiting_.push_back(std::move(handler));
    // No scene to show a notice over (a test of the seam alone): the answer comes at once.
    if (!engine::Engine::instance().sceneRoot()) {
        // With no notice up this only posts the answers; no visibility call is made.
        closeNotice();
        return;
    }
    if (!noticeShown()) showNotice();
}

void DesktopSocialSdk::showNotice() {
    Node& root = engine::Engine::instance().sceneRoot()->addChild(kNoticeNode);
    root.setSize({engine::Engine::kWidth, engine::Engine::kHeight});
    root.add<engine::Image>(engine::Picture{}, Color(0, 0, 0, 0.55f)).raycastTarget = true;
    Node& panel = box(root, "Panel", {0, 0}, {560, 300});
    auto& card = panel.add<engine::Image>(engine::Picture{}, kCard);
    card.cornerRadius = 16;
    card.raycastTarget = true;
    // A band with round top corners: a rounded bar over a square strip.
    box(panel, "HeaderBase", {0, 96}, {560, 36}).add<engine::Image>(engine::Picture{}, kBrandBlue);
    // Read as centre and size, the header spans 114 ± 36, from 78 to 150, which is the panel's top
    // edge (300 / 2). The strip spans 96 ± 18, from 78 to 114, and so squares off the header's
    // lower corners.
    Node& header = box(panel, "Header", {0, 114}, {560, 72});
    header.add<engine::Image>(engine::Picture{}, kBrandBlue).cornerRadius = 16;
    words(header, "Title", kNoticeTitle, 32, {0, 0}, {500, 56}, Color::white(), true);
    words(panel, "Message", kNoticeMessage, 22, {0, 10}, {480, 120}, kInk, false);
    Node& ok = box(panel, "OkButton", {0, -100}, {200, 60});
    ok.add<engine::Image>(engine::Picture{}, kBrandBlue).cornerRadius = 10;
    ok.add<engine::Button>([this] { closeNotice(); });
    words(ok, "Label", "OK", 26, {0, 0}, {200, 56}, Color::white(), true);
    root.add<SocialNotice>().onClose = [this] { closeNotice(); };
    // Set before the visibility handlers run, so one that logs in again finds the notice showing
    // and does not build a second.
    notice_ = root.ref();
    visibilityHandlers(visibility_)(false);
}

void DesktopSocialSdk::closeNotice() {
    // Read before notice_ is reset below; it decides whether the game is owed a `true` to match
    // the `false` from showNotice().
    const bool wasShown = noticeShown();
    if (Node* n = notice_.get()) {
        notice_ = engine::NodeRef{};
        // Without this, destroying the node would come back here through onDestroy().
        if (auto* c = n->get<SocialNotice>()) c->onClose = nullptr;
        if (!n->destroyPending()) n->destroy();
    }
    // The game shows again in a later frame, so this frame's back key stays the notice's.
    if (wasShown) post([v = visibilityHandlers(visibility_)] { v(true); });
    // The queue is emptied as it is taken, so a repeated close answers nobody twice.
    for (auto& handler : std::exchange(waiting_, {}))
        post([handler = std::move(handler)] {
            LoginResult r;
            r.error = kUnavailable;
            handler(r);
        });
}

void DesktopSocialSdk::api(const std::string&, HttpMethod, GraphHandler handler) {
    if (!handler) return;
    // Only the handler is captured, so the answer does not depend on this provider still existing.
    post([handler = std::move(handler)] {
        GraphResult r;
        r.error = kUnavailable;
        handler(r);
    });
}

void requestNameAndPicture(std::weak_ptr<const void> alive, SocialSdk::GraphHandler onName,
                           SocialSdk::GraphHandler onPicture) {
    auto& sdk = SocialSdk::instance();
    sdk.api("/me?fields=first_name", HttpMethod::GET, [alive, onName](const GraphResult& r) {
        if (!alive.expired()) onName(r);
    });
    sdk.api("/me/picture?type=square&height=128&width=128", HttpMethod::GET, [alive, onPicture](const GraphResult& r) {
        // The picture is kept even when the asker is gone, but not when it arrives after a logout.
        // The provider is looked up afresh, since it may have been replaced while the request ran.
        if (r.texture.valid() && SocialSdk::instance().isLoggedIn()) setPlayerPicture(r.texture);
        if (!alive.expired()) onPicture(r);
    });
}

namespace {
engine::Picture& playerPictureSlot() {
    static engine::Picture picture;
    return picture;
}
} // namespace

// Returns the slot itself: a later setPlayerPicture() changes what the reference shows, so copy it
// to keep the old picture.
const engine::Picture& playerPicture() { return playerPictureSlot(); }
void setPlayerPicture(const engine::Picture& picture) { playerPictureSlot() = picture; }

} // namespace social
