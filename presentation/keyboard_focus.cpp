/*
 * Gives buttons keyboard control, resting on one test: a button counts only if a hit test at its
 * centre leads back to it. Each frame update() drops the focus on pointer input, moves it on Tab
 * through reachableButtons(), drops it if the button is covered, taps it on a key and only then
 * places the ring, which so shows that frame's outcome. KeyShortcut applies the same test before
 * tapping its own node.
 */
#include "presentation/keyboard_focus.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/engine.h"
#include "presentation/dialogs.h"

using namespace engine;

namespace {

// The node a tap at the point would go to: the first pressable one up from what is hit.
Node* pressableAt(Vec2 p) {
    // A hit on a label inside a button climbs to the button. Fields and scroll views end the climb
    // too, so a hit inside one never counts for a button further up.
    for (Node* n = Engine::instance().hitTest(p); n; n = n->parent())
        if (n->get<Button>() || n->get<TapHandler>() || n->get<InputField>() || n->get<ScrollView>()) return n;
    return nullptr;
}

Vec2 centreOf(const Node& n) {
    const Rect r = n.localRect();
    return n.worldMatrix().apply({r.x + r.w / 2, r.y + r.h / 2});
}

// A node that is off or being destroyed ends the walk for its whole subtree. A button that fails
// the test is left out, but its children are still visited.
void collect(Node& n, std::vector<Node*>& out) {
    if (!n.activeSelf() || n.destroyPending()) return;
    if (auto* b = n.get<Button>(); b && b->interactable && b->enabled() && pressableAt(centreOf(n)) == &n)
        out.push_back(&n);
    for (size_t i = 0; i < n.childCount(); ++i) collect(*n.child(i), out);
}

// The panel of the frontmost dialog showing now (later in draw order is in front). Some
// dialogs leave the screen round them live; Tab still stays inside the dialog.
Node* frontDialog(Node& n, Node* found) {
    if (!n.activeSelf() || n.destroyPending()) return found;
    // isShowing turns false as a slide out starts, so a dialog on its way out no longer holds Tab
    // although its panel is still on.
    if (auto* d = n.get<DialogPanel>(); d && d->isShowing && d->panel() && d->panel()->activeInHierarchy())
        found = d->panel();
    for (size_t i = 0; i < n.childCount(); ++i) found = frontDialog(*n.child(i), found);
    return found;
}

bool isWithin(const Node* n, const Node* ancestor) {
    for (; n; n = n->parent())
        if (n == ancestor) return true;
    return false;
}

constexpr float kRingWidth = 4;
constexpr Color kRingColour = Color::rgba8(255, 214, 102);

} // namespace

KeyboardFocus& KeyboardFocus::ensure() {
    if (instance) return *instance;
    Node& n = Engine::instance().persistentRoot().addChild("KeyboardFocus");
    return n.add<KeyboardFocus>();
}

void KeyboardFocus::awake() {
    if (instance && instance != this) {
        node().destroy();
        return;
    }
    instance = this;
    // Four thin bars round the focused button, drawn over every scene.
    Node& ring = node().addChild("Ring");
    for (const char* side : {"Top", "Bottom", "Left", "Right"}) ring.addChild(side).add<Image>(Picture{}, kRingColour);
    ring.setActive(false);
    ring_ = &ring;
}

void KeyboardFocus::onDestroy() {
    if (instance == this) instance = nullptr;
}

// focus_ keeps a button that is merely switched off, so it has the focus again if it comes back
// before focus_ changes.
Node* KeyboardFocus::focused() const {
    Node* n = focus_.get();
    if (!n || !n->activeInHierarchy()) return nullptr;
    return n;
}

std::vector<Node*> KeyboardFocus::reachableButtons() {
    std::vector<Node*> out;
    auto& eng = Engine::instance();
    Node* dialog = nullptr;
    if (Node* scene = eng.sceneRoot()) collect(*scene, out), dialog = frontDialog(*scene, dialog);
    collect(eng.persistentRoot(), out);
    dialog = frontDialog(eng.persistentRoot(), dialog);
    // When the dialog has no reachable button the list stays whole, so Tab still has somewhere to
    // go.
    if (dialog && std::any_of(out.begin(), out.end(), [&](Node* b) { return isWithin(b, dialog); }))
        std::erase_if(out, [&](Node* b) { return !isWithin(b, dialog); });
    std::stable_sort(out.begin(), out.end(), [](Node* a, Node* b) {
        const Vec2 pa = centreOf(*a), pb = centreOf(*b);
        if (std::fabs(pa.y - pb.y) > 20) return pa.y > pb.y;  // canvas y points up
        return pa.x < pb.x;
    });
    return out;
}

void KeyboardFocus::update() {
    if (Input::pointerDown()) focus_ = {};
    if (Input::keyDown("Tab") && !Input::focusedField()) {
        const std::vector<Node*> buttons = reachableButtons();
        if (buttons.empty()) {
            focus_ = {};
        } else {
            // Shift+Tab goes backwards; from no focus, to the last button.
            const bool back = Input::keyHeld("Left Shift") || Input::keyHeld("Right Shift");
            // Adding n - 1 steps back without taking an unsigned index below zero: with 5 buttons,
            // Shift+Tab from 0 gives (0 + 4) % 5 = 4, and Tab from 4 gives (4 + 1) % 5 = 0.
            const size_t n = buttons.size();
            auto it = std::find(buttons.begin(), buttons.end(), focus_.get());
            size_t next = 0;
            if (it == buttons.end()) next = back ? n - 1 : 0;
            else next = (size_t(it - buttons.begin()) + (back ? n - 1 : 1)) % n;
            focus_ = buttons[next]->ref();
        }
    }
    Node* button = focused();
    if (button) {
        // A button covered since (a dialog closed over it, a panel opened) loses the focus.
        if (pressableAt(centreOf(*button)) != button) focus_ = {}, button = nullptr;
    }
    if (button && (Input::keyDown("Return") || Input::keyDown("Enter") || Input::keyDown("Space")) &&
        !Input::focusedField()) {
        Engine::instance().tapNode(*button);
        // The tap may have switched the button off, so it is looked up again before the ring is
        // placed.
        button = focused();
    }
    placeRing(button);
}

void KeyboardFocus::placeRing(Node* button) {
    if (!ring_) return;
    ring_->setActive(button != nullptr);
    if (!button) return;
    // The button's box on the canvas, upright.
    const Rect r = button->localRect();
    const Affine m = button->worldMatrix();
    // The box starts inside out so that the first corner sets all four limits.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 c : {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x, r.y + r.h}, Vec2{r.x + r.w, r.y + r.h}}) {
        const Vec2 p = m.apply(c);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const float pad = 6, w = x1 - x0 + 2 * pad, h = y1 - y0 + 2 * pad;
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    ring_->setPosition({cx, cy, 0});
    auto bar = [&](const char* name, Vec2 pos, Vec2 size) {
        Node* n = ring_->find(name);
        n->setLocalPosition({pos.x, pos.y, 0});
        n->setSize(size);
    };
    // A button of 200 by 60 gives w = 212 and h = 72: the side bars, centred at 106, reach out to
    // 108, and the top bar, 216 wide, covers the corners.
    bar("Top", {0, h / 2}, {w + kRingWidth, kRingWidth});
    bar("Bottom", {0, -h / 2}, {w + kRingWidth, kRingWidth});
    bar("Left", {-w / 2, 0}, {kRingWidth, h});
    bar("Right", {w / 2, 0}, {kRingWidth, h});
}

bool KeyShortcut::pressIfReachable(Node& button) {
    if (!button.activeInHierarchy() || button.destroyPending()) return false;
    auto* b = button.get<Button>();
    if (!b || !b->interactable || !b->enabled() || pressableAt(centreOf(button)) != &button) return false;
    return Engine::instance().tapNode(button);
}

void KeyShortcut::update() {
    if (Input::focusedField()) return;
    // The first key found down ends the loop even if the button could not be pressed, so two keys
    // in one frame give at most one tap.
    for (const std::string& k : keys)
        if (Input::keyDown(k)) {
            pressIfReachable(node());
            return;
        }
}
