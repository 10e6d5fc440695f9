/*
 * Plays the phone's part on a computer: toasts and the gallery prompt are drawn as named nodes
 * under the engine's persistent root, while clipboard and browser requests go out through the
 * hooks. Picks and permission requests are answered through `answer`, which defers to a tween. A
 * gallery pick runs from openGallery to a GalleryWait on the overlay, and from its finish to the
 * listener. The overlay is found again by name, so no member tracks it.
 */
#include "services/native_platform.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "services/android_native_listener.h"

namespace native {
namespace {

// Built on first use and not null afterwards, since setInstance turns nullptr into a new desktop
// platform.
std::unique_ptr<NativePlatform>& slot() {
    static std::unique_ptr<NativePlatform> platform = std::make_unique<DesktopNativePlatform>();
    return platform;
}

using engine::Color;
using engine::Node;

// Answers arrive as the plugin's do: later, by name, on the listener.
void answer(std::function<void(AndroidNativeListener&)> fn) {
    // The listener is looked up when the tween fires, not when it is queued; if there is none by
    // then, the answer is dropped.
    engine::Tweens::delayedCall(0, [fn = std::move(fn)] {
        if (AndroidNativeListener::Inst) fn(*AndroidNativeListener::Inst);
    })->setUnscaled();
}

Node& overlay(const char* name) {
    auto& eng = engine::Engine::instance();
    if (Node* old = eng.persistentRoot().find(name)) old->destroy();
    return eng.persistentRoot().addChild(name);
}

engine::Text& label(Node& parent, const std::string& text, float size, engine::Vec2 box) {
    Node& n = parent.addChild("Text");
    n.setSize(box);
    auto& t = n.add<engine::Text>(text, size, Color::white());
    t.wrap = true;
    return t;
}

// The gallery's wait: a dropped file, Escape or the time-out answers it.
class GalleryWait : public engine::ComponentOf<GalleryWait> {
public:
    std::function<void(const std::string&)> done;
    double startedAt = 0;
    void update() override {
        if (engine::Input::backDown()) finish(DesktopNativePlatform::kCancelled);
        else if (engine::Time::unscaledTime() - startedAt >= DesktopNativePlatform::kGallerySeconds)
            finish(DesktopNativePlatform::kCancelled);
    }
    void finish(const std::string& path) {
        // Moving `done` out first makes the answer one-shot and keeps the closure alive in `f`
        // while the node holding this component is destroyed. After destroy() no member is
        // touched.
        if (auto f = std::move(done)) {
            done = nullptr;
            node().destroy();
            f(path);
        }
    }
};

} // namespace

NativePlatform& NativePlatform::instance() { return *slot(); }

// The assignment destroys the old platform, so a reference kept from instance() must not be used
// after this call.
void NativePlatform::setInstance(std::unique_ptr<NativePlatform> platform) {
    slot() = platform ? std::move(platform) : std::make_unique<DesktopNativePlatform>();
}

void DesktopNativePlatform::toast(const std::string& text, int seconds) {
    // One toast at a time, near the foot of the window, over whatever scene runs.
    Node& root = overlay(kToastNode);
    root.setLocalPosition({0, -engine::Engine::kHeight / 2 + 90, 0});
    root.setSize({760, 64});
    auto& pill = root.add<engine::Image>(engine::Picture{}, Color::rgba8(20, 20, 24, 225));
    pill.cornerRadius = 32;
    label(root, text, 24, {720, 56});
    // A newer toast may have destroyed this node before the timer fires; the ref then gives null
    // and the newer toast keeps its own full time.
    engine::NodeRef ref(&root);
    // Zero or negative seconds show for one second.
    const double shown = seconds > 0 ? seconds : 1;
    engine::Tweens::delayedCall(shown, [ref] {
        if (Node* n = ref.get()) n->destroy();
    })->setUnscaled();
}

void DesktopNativePlatform::openCamera() {
    toast("The camera opens on the phone", 2);
    answer([](AndroidNativeListener& l) { l.CallbackOnPhotoPick(kCancelled); });
}

bool DesktopNativePlatform::galleryOpen() const {
    Node* n = engine::Engine::instance().persistentRoot().find(kGalleryNode);
    return n && n->get<GalleryWait>();
}

void DesktopNativePlatform::openGallery() {
    Node& root = overlay(kGalleryNode);
    root.setSize({engine::Engine::kWidth, engine::Engine::kHeight});
    root.add<engine::Image>(engine::Picture{}, Color::rgba8(0, 0, 0, 170)).raycastTarget = true;
    label(root, "Drop a picture on the window to choose it. Escape cancels.", 30, {900, 120});
    auto& wait = root.add<GalleryWait>();
    // Must be set before the first update: with startedAt left at 0, a gallery opened 75 s into
    // the run would find 75 - 0 >= 60 and cancel at once.
    wait.startedAt = engine::Time::unscaledTime();
    wait.done = [](const std::string& path) {
        answer([path](AndroidNativeListener& l) { l.CallbackOnPhotoPick(path); });
    };
}

void DesktopNativePlatform::fileDropped(const std::string& path) {
    Node* n = engine::Engine::instance().persistentRoot().find(kGalleryNode);
    if (auto* wait = n ? n->get<GalleryWait>() : nullptr) wait->finish(path);
}

void DesktopNativePlatform::requestPermission(const std::string&) {
    answer([](AndroidNativeListener& l) { l.OnPermit(); });
}

// Only the intent's text is used here; its subject, title and type have no place on a clipboard.
void DesktopNativePlatform::share(const ShareIntent& intent) {
    if (hooks_.setClipboard) hooks_.setClipboard(intent.text);
    toast("Copied to the clipboard: " + intent.text, 2);
}

void DesktopNativePlatform::openUrl(const std::string& url) {
    auto startsWith = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (startsWith("market://")) {
        toast("This link opens in the store on the phone", 2);
    } else if (startsWith("https://") || startsWith("http://")) {
        if (!hooks_.openBrowser || !hooks_.openBrowser(url)) engine::Log::write("Cannot open the browser");
    } else {
        engine::Log::write("Not opened: only web and store links are");
    }
}

} // namespace native
