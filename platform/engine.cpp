/*
 * Drives a tree of nodes one frame at a time. frame() moves the clocks, turns queued input into
 * flags and handler calls, updates the listed components, runs routines, tweens and hooks, and
 * then carries out the destruction and scene change asked for meanwhile. The calls that ask for
 * such work only record it, so code running inside a frame does not have the tree deleted under
 * it. The stepping functions pick a frame length and call frame(), while the tap helpers push a
 * press through the same hit test and input path as a real pointer. Input state is one shared
 * object that the Input class reads.
 */
#include "platform/engine.h"

#include <cmath>

#include <algorithm>
#include <set>

#include "platform/log.h"
#include "platform/routine.h"
#include "platform/time.h"
#include "platform/tween.h"

namespace engine {

namespace {
// back, heldBack, keys, down, up and any describe a single frame and are cleared at the end of
// frame(). The others last until an event, a scene switch or reset() changes them. Nodes are kept
// as NodeRef, so one destroyed between press and release reads as null.
struct InputState {
    bool back = false;
    bool heldBack = false;
    std::set<std::string> keys;
    std::set<std::string> heldKeys;
    bool held = false, down = false, up = false;
    bool any = false;
    Vec2 pos;
    NodeRef pressed;
    Vec2 pressPos;
    bool dragging = false;
    NodeRef focused;
};
InputState& in() {
    static InputState s;
    return s;
}

// Does not look at whether the component is enabled or interactable, so a disabled button still
// stops the hit test. takesPress() then decides who acts on the press.
bool isHandler(const Node& n) {
    return n.get<Button>() || n.get<TapHandler>() || n.get<InputField>() || n.get<ScrollView>();
}
bool isRaycastTarget(const Node& n) {
    if (isHandler(n) || n.get<BoxBounds>()) return true;
    auto* img = n.get<Image>();
    return img && img->raycastTarget && img->enabled();
}
// What takes a press that hit n: the nearest node up from it that can act on one. A button that
// cannot be pressed (the icon drawn inside another button) passes the press on to its parent.
bool takesPress(const Node& n) {
    if (n.get<TapHandler>() || n.get<InputField>() || n.get<ScrollView>()) return true;
    auto* b = n.get<Button>();
    return b && b->interactable && b->enabled();
}
Node* handlerOf(Node* n) {
    for (; n; n = n->parent())
        if (takesPress(*n)) return n;
    return nullptr;
}
// One CanvasGroup that is not interactable, on the node or anywhere above it, is enough to refuse
// the click. A group further down cannot switch it on again.
bool groupInteractable(const Node* n) {
    for (; n; n = n->parent())
        if (auto* g = n->get<CanvasGroup>(); g && !g->interactable) return false;
    return true;
}

// Depth first, children before the node itself, so the deepest and last-placed target wins. A
// group that does not block raycasts removes its whole subtree from the search. A child may be hit
// outside its parent's box, except under a ScrollView, whose box clips its content.
Node* hitIn(Node& n, Vec2 p) {
    if (!n.activeSelf() || n.destroyPending()) return nullptr;
    if (auto* g = n.get<CanvasGroup>(); g && !g->blocksRaycasts) return nullptr;
    bool clip = n.get<ScrollView>() != nullptr;
    if (!clip || n.containsWorldPoint(p)) {
        // Counts down because a later sibling lies in front: with 3 children it visits 2, 1, 0.
        // Testing before the decrement keeps the unsigned index from wrapping when there are no
        // children.
        for (size_t i = n.childCount(); i-- > 0;)
            if (Node* h = hitIn(*n.child(i), p)) return h;
    }
    if (isRaycastTarget(n) && n.containsWorldPoint(p)) return &n;
    return nullptr;
}
} // namespace

bool Input::backDown() { return in().back; }
bool Input::backDownWhileHeld() { return in().heldBack; }
bool Input::keyDown(const std::string& name) { return in().keys.count(name) > 0; }
bool Input::keyHeld(const std::string& name) { return in().heldKeys.count(name) > 0; }
bool Input::pointerHeld() { return in().held; }
Vec2 Input::pointerPosition() { return in().pos; }
bool Input::pointerDown() { return in().down; }
bool Input::pointerUp() { return in().up; }
bool Input::anyInput() { return in().any; }
InputField* Input::focusedField() {
    Node* n = in().focused.get();
    return n ? n->get<InputField>() : nullptr;
}

Engine& Engine::instance() {
    static Engine e;
    return e;
}

void Engine::registerScene(const std::string& name, SceneBuilder builder) { builders_[name] = std::move(builder); }
bool Engine::hasScene(const std::string& name) const { return builders_.count(name) > 0; }
std::vector<std::string> Engine::sceneNames() const {
    std::vector<std::string> names;
    for (const auto& [name, builder] : builders_) names.push_back(name);
    return names;
}

// An unknown name is logged and leaves an earlier request standing. With several valid calls in
// one frame the last one wins. switchScene() relies on this check when it calls the builder.
void Engine::loadScene(const std::string& name) {
    if (!hasScene(name)) {
        Log::write("Scene not found: " + name);
        return;
    }
    pendingScene_ = name;
}

// Created on first use. Lookups such as find() and hitTest() test persistent_ instead of calling
// this, so they do not create it.
Node& Engine::persistentRoot() {
    if (!persistent_) {
        persistent_ = std::make_unique<Node>("DontDestroyOnLoad");
        persistent_->markRoot(true);
    }
    return *persistent_;
}

void Engine::dontDestroyOnLoad(Node& n) {
    Node& root = persistentRoot();
    if (n.parent() != &root) n.setParent(&root, true);
}

Node* Engine::find(std::string_view path) const {
    if (scene_)
        if (Node* n = scene_->find(path)) return n;
    if (persistent_) return persistent_->find(path);
    return nullptr;
}

// The component remembers its own index, so leaving takes no search. The entry is nulled, not
// erased, because frame() may be walking the list by index and the other components' slots must
// stay valid. Adding one already listed, or removing one that is not, does nothing.
void Engine::frameList(Component* c, bool add) {
    if (add) {
        if (c->frameSlot_ >= 0) return;
        c->frameSlot_ = int(frameList_.size());
        frameList_.push_back(c);
    } else if (c->frameSlot_ >= 0) {
        frameList_[size_t(c->frameSlot_)] = nullptr;
        c->frameSlot_ = -1;
        ++frameListHoles_;
    }
}

void Engine::holdScene(Node* holder) {
    holder_ = NodeRef(holder);
    Time::setHeld(holder != nullptr);
    markVisualChange();
}

void Engine::frame(double unscaledSeconds) {
    // A holder that went away releases the scene.
    if (Time::held() && !holder_) Time::setHeld(false);
    Time::advance(Time::toUs(unscaledSeconds));
    // Cleared before input and updates run, so a keepFrames() call made during this frame is still
    // set when busy() is asked afterwards.
    framesWanted_ = false;
    processInput();

    // Every enabled component on an active node that needs a frame, in the order they were
    // enabled; those enabled during this pass wait for the next frame. A component switched
    // off or destroyed meanwhile leaves a hole.
    if (frameListHoles_ > frameList_.size() / 2) {
        // Compacting moves entries, so it happens only before the pass, and the slots must be
        // renumbered at once. With 10 entries, 5 holes are left alone and 6 trigger it.
        std::erase(frameList_, nullptr);
        for (size_t i = 0; i < frameList_.size(); ++i) frameList_[i]->frameSlot_ = int(i);
        frameListHoles_ = 0;
    }
    // Components enabled during the pass are appended beyond this count. Walking by index also
    // stays valid when that growth reallocates the vector.
    const size_t count = frameList_.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = frameList_[i];
        if (!c || c->node().destroyPending()) continue;
        // Only components under the scene are skipped. Persistent ones, the holder's among them,
        // keep updating.
        if (Time::held() && scene_ && scene_->isAncestorOf(&c->node())) continue;
        if (!c->started_) {
            c->started_ = true;
            c->start();
            // start() may have switched off or destroyed c, which nulls its slot. Comparing the
            // slot avoids touching c itself. If it was re-enabled in the meantime it has a new
            // slot past count and waits for the next frame.
            if (frameList_[i] != c) continue;
        }
        c->update();
    }
    Scheduler::instance().run(Scheduler::Pass::Update);
    Tweens::update(Time::deltaTime(), Time::unscaledDeltaTime());
    for (auto& h : hooks_) h();
    Scheduler::instance().run(Scheduler::Pass::EndOfFrame);
    // Destruction and the scene change come after all the passes, so nodes queued for destruction
    // earlier in the frame can still be reached until here. A new scene wakes now and gets its
    // first update() in the next frame.
    sweepDestroyed();
    switchScene();

    auto& s = in();
    s.back = s.heldBack = false;
    s.keys.clear();
    s.down = s.up = false;
    s.any = false;
}

void Engine::passRest(double seconds) {
    if (seconds > 0) Time::pass(Time::toUs(seconds));
}

// Shortens the step so that a frame ends on the nearest deadline. Game time is divided by the
// scale to get real seconds: 20,000 us away at scale 2 is 0.01 s, which replaces a step of 1/60.
// Deadlines already passed do not shorten it, and the lower limit of 1e-6 keeps the result
// positive.
double Engine::clampedStep(double step) const {
    const auto w = Scheduler::instance().waits();
    int64_t d = w.gameUs;
    float scale = Time::timeScale();
    if (d > Time::timeUs() && scale > 0 && !Time::held()) {
        double toDeadline = double(d - Time::timeUs()) * 1e-6 / scale;
        if (toDeadline < step) step = toDeadline;
    }
    int64_t r = w.realUs;
    if (r > Time::unscaledTimeUs()) step = std::min(step, double(r - Time::unscaledTimeUs()) * 1e-6);
    return std::max(step, 1e-6);
}

// The last frame is cut to finish at the end time: 0.04 s in steps of 1/60, with no nearer
// deadline, gives two full frames and one of about 0.0067 s. A quit request stops it early.
void Engine::advance(double seconds, double step) {
    const int64_t end = Time::unscaledTimeUs() + Time::toUs(seconds);
    while (Time::unscaledTimeUs() < end && !quitRequested_) {
        double s = clampedStep(step);
        s = std::min(s, double(end - Time::unscaledTimeUs()) * 1e-6);
        frame(s);
    }
}

// The condition is tested before the time limit, so one that already holds costs no frame and one
// met by the last frame still counts. The last step is not cut, so the clock may run past the
// limit by part of a step.
bool Engine::advanceUntil(const std::function<bool()>& cond, double maxSeconds, double step) {
    const int64_t end = Time::unscaledTimeUs() + Time::toUs(maxSeconds);
    while (!cond()) {
        if (Time::unscaledTimeUs() >= end || quitRequested_) return false;
        frame(clampedStep(step));
    }
    return true;
}

void Engine::queueDestroy(Node* n) { destroyQueue_.emplace_back(n); }

void Engine::sweepDestroyed() {
    // Destroying may queue more (onDestroy handlers): loop until quiet.
    while (!destroyQueue_.empty()) {
        // Moved out first, so destroy handlers add to a fresh queue and not to the vector being
        // walked. The outer loop then picks up what they added.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : queue) {
            Node* n = ref.get();
            if (!n) continue;
            // A node whose ancestor is also going is taken with it.
            bool ancestorGoing = false;
            for (Node* p = n->parent(); p; p = p->parent())
                if (p->destroyPending()) ancestorGoing = true;
            if (ancestorGoing) continue;
            // Handlers run while the node is still attached, so they can reach its parents. Only
            // then is ownership taken from the parent and the node freed.
            n->runDestroy();
            if (n->parent()) {
                auto owned = n->detach();
                owned.reset();
            } else if (n == scene_.get()) {
                scene_.reset();
            }
        }
    }
}

void Engine::activateSubtree(Node& n) {
    if (n.activeInHierarchy()) n.notifyEnable(true);
}

void Engine::switchScene() {
    if (pendingScene_.empty()) return;
    // The request is taken and cleared before any handler runs. A loadScene() made while the old
    // scene is destroyed or the new one wakes therefore stays pending for the next frame's switch.
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    if (scene_) {
        scene_->runDestroy();
        scene_.reset();
        // Destroy handlers of the old scene may have queued other nodes, persistent ones included.
        // They go before the new scene is built.
        sweepDestroyed();
    }
    // Dropped even when they refer to persistent nodes, so a press begun before the switch cannot
    // click after it.
    in().pressed = {};
    in().focused = {};
    sceneName_ = name;
    // Built first, then woken as a whole, so every object exists when the first awake runs.
    scene_ = std::make_unique<Node>(name);
    builders_[name](*scene_);
    scene_->markRoot(true);
    activateSubtree(*scene_);
    markVisualChange();
}

// ---- input ------------------------------------------------------------------------------

void Engine::pointerDown(Vec2 p) { events_.push_back({RawEvent::Kind::Down, p, {}}); }
// Like the other input calls here, this only queues. frame() handles the events in arrival order
// before components update.
void Engine::pointerMove(Vec2 p) { events_.push_back({RawEvent::Kind::Move, p, {}}); }
void Engine::pointerUp(Vec2 p) { events_.push_back({RawEvent::Kind::Up, p, {}}); }
void Engine::pressBack() { events_.push_back({RawEvent::Kind::Back, {}, {}}); }
void Engine::pressKey(const std::string& name) { events_.push_back({RawEvent::Kind::Key, {}, name}); }
void Engine::releaseKey(const std::string& name) { events_.push_back({RawEvent::Kind::KeyUp, {}, name}); }
void Engine::scrollWheel(Vec2 p, float notches) {
    // The notch count travels in the event's text field, so 0.5 becomes "0.500000" and is parsed
    // back when the wheel event is handled.
    events_.push_back({RawEvent::Kind::Wheel, p, std::to_string(notches)});
}
void Engine::typeText(const std::string& utf8) { events_.push_back({RawEvent::Kind::Text, {}, utf8}); }

// A living holder is the sole place searched, and a miss there does not fall through to the scene.
// Otherwise persistent nodes are tried before the scene, as lying in front of it.
Node* Engine::hitTest(Vec2 p) const {
    if (Node* h = holder_.get()) return hitIn(*h, p);
    if (persistent_)
        if (Node* h = hitIn(*persistent_, p)) return h;
    if (scene_) return hitIn(*scene_, p);
    return nullptr;
}

void Engine::processInput() {
    // Taken out first, so input queued by a handler goes into a new list and does not disturb this
    // loop.
    auto events = std::move(events_);
    events_.clear();
    auto& s = in();
    // Its destructor runs after the loop and turns a back press into heldBack. Whether a holder
    // exists is read before the loop, so a handler that releases the scene during these events
    // does not let the same back press reach the scene.
    struct RouteBack {
        InputState& s;
        bool held;
        ~RouteBack() {
            if (held && s.back) { s.back = false; s.heldBack = true; }
        }
    } routeBack{s, holder_.alive()};
    for (auto& e : events) {
        // Keys named "__..." are the system's notices (going to the background), not a player's.
        if (!(e.kind == RawEvent::Kind::Key && e.text.starts_with("__"))) s.any = true;
        switch (e.kind) {
        case RawEvent::Kind::Down: {
            s.held = s.down = true;
            s.pos = s.pressPos = e.pos;
            s.dragging = false;
            Node* h = handlerOf(hitTest(e.pos));
            s.pressed = NodeRef(h);
            // A press outside the focused field ends its editing, also when the press hit nothing.
            // A press on the field itself keeps the focus.
            if (auto* f = Input::focusedField(); f && (!h || h != &f->node())) {
                f->focused = false;
                if (f->onEndEdit) f->onEndEdit(f->text);
                s.focused = {};
            }
            if (!h) break;
            if (auto* b = h->get<Button>()) b->pressed = true;
            if (auto* t = h->get<TapHandler>(); t && t->onPointerDown) t->onPointerDown(e.pos);
            markVisualChange();
            break;
        }
        case RawEvent::Kind::Move: {
            Vec2 last = s.pos;
            s.pos = e.pos;
            Node* h = s.pressed.get();
            if (!s.held || !h) break;
            Vec2 d = e.pos - s.pressPos;
            // Compares squared lengths, so a drag starts beyond 10 canvas units from the press
            // point: (6, 8) gives exactly 100 and does not start it, (7, 8) gives 113 and does.
            // Once started it lasts until release, even if the pointer returns.
            if (!s.dragging && d.x * d.x + d.y * d.y > 100) {
                s.dragging = true;
                if (auto* t = h->get<TapHandler>(); t && t->onDragBegin) t->onDragBegin(e.pos);
            }
            if (s.dragging) {
                if (auto* t = h->get<TapHandler>(); t && t->onDrag) t->onDrag(e.pos);
                // Scrolls by the movement since the previous event, not since the press. If the
                // pressed node is no ScrollView itself, one above it is moved, so a list can be
                // dragged by a button inside it.
                if (auto* sv = h->get<ScrollView>()) sv->scrollBy(e.pos.y - last.y);
                else if (auto* sv2 = h->getInParent<ScrollView>()) sv2->scrollBy(e.pos.y - last.y);
            }
            break;
        }
        case RawEvent::Kind::Up: {
            s.held = false;
            s.up = true;
            s.pos = e.pos;
            Node* pressed = s.pressed.get();
            s.pressed = {};
            if (!pressed) break;
            if (auto* b = pressed->get<Button>()) b->pressed = false;
            auto* t = pressed->get<TapHandler>();
            // A release after a drag only ends the drag. It gives no onPointerUp, click or tap, so
            // scrolling a list does not press its rows.
            if (s.dragging) {
                if (t && t->onDragEnd) t->onDragEnd(e.pos);
                s.dragging = false;
                break;
            }
            if (t && t->onPointerUp) t->onPointerUp(e.pos);
            // The release must land on the same handler as the press, so sliding off a button
            // cancels the click. The hit test runs after onPointerUp, which may have changed the
            // tree.
            if (handlerOf(hitTest(e.pos)) != pressed) break;
            if (!pressed->activeInHierarchy() || !groupInteractable(pressed)) break;
            // Watches whether a handler destroyed the node. pressed and t are plain pointers and
            // must not be used once this reads null, hence the test after each call.
            NodeRef keep(pressed);
            if (auto* b = pressed->get<Button>(); b && b->interactable && b->enabled()) {
                if (b->onClick) {
                    auto click = b->onClick;  // the handler may destroy or replace the button
                    click();
                }
            }
            if (!keep) break;
            if (t && t->onTap && t->enabled()) {
                // Copied for the same reason as the click handler.
                auto tap = t->onTap;
                tap();
            }
            if (!keep) break;
            if (auto* f = pressed->get<InputField>()) {
                f->focused = true;
                s.focused = NodeRef(pressed);
            }
            markVisualChange();
            break;
        }
        case RawEvent::Kind::Back: s.back = true; break;
        case RawEvent::Kind::KeyUp: s.heldKeys.erase(e.text); break;
        case RawEvent::Kind::Wheel: {
            constexpr float kNotch = 60;  // canvas units a wheel notch scrolls
            // The nearest ScrollView at or above the hit takes the whole movement, and outer ones
            // stay put. Two notches back, "-2.000000", scroll by -120 units.
            for (Node* n = hitTest(e.pos); n; n = n->parent())
                if (auto* sv = n->get<ScrollView>()) {
                    sv->scrollBy(std::stof(e.text) * kNotch);
                    markVisualChange();
                    break;
                }
            break;
        }
        case RawEvent::Kind::Key: {
            s.keys.insert(e.text);
            s.heldKeys.insert(e.text);
            auto* f = Input::focusedField();
            // The Ctrl state comes from heldKeys, so it depends on the front end sending both the
            // press and the release of the modifier.
            const bool ctrl = s.heldKeys.contains("Left Ctrl") || s.heldKeys.contains("Right Ctrl");
            if (f && ctrl && (e.text == "A" || e.text == "C" || e.text == "X" || e.text == "V")) {
                // Copy and cut do nothing unless the whole text is selected, which leaves the
                // clipboard as it was.
                if (e.text == "A") f->selectAll();
                else if (e.text == "C") { if (f->allSelected) Clipboard::setText(f->selection()); }
                else if (e.text == "X") { if (f->allSelected) Clipboard::setText(f->cutSelection()); }
                else f->paste(Clipboard::text());
                markVisualChange();
            } else if (e.text == "Backspace") {
                // Backspace edits while a field has focus and acts as the back key otherwise.
                // Escape is the back key in both cases.
                if (f) f->backspace();
                else s.back = true;
            } else if (e.text == "Escape" || e.text == "AC Back") {
                s.back = true;
            } else if ((e.text == "Return" || e.text == "Enter") && f) {
                // Focus is dropped before the callbacks, so they already see no focused field.
                // onEndEdit comes before onSubmit.
                f->focused = false;
                s.focused = {};
                if (f->onEndEdit) f->onEndEdit(f->text);
                if (f->onSubmit) f->onSubmit(f->text);
            } else if (f && e.text == "Left") {
                f->moveCaret(-1);
            } else if (f && e.text == "Right") {
                f->moveCaret(+1);
            } else if (f && e.text == "Home") {
                f->caretHome();
            } else if (f && e.text == "End") {
                f->caretEnd();
            } else if (f && e.text == "Delete") {
                f->deleteForward();
            }
            break;
        }
        case RawEvent::Kind::Text:
            if (auto* f = Input::focusedField()) f->insert(e.text);
            break;
        }
    }
}

bool Engine::tap(std::string_view path) {
    Node* n = find(path);
    if (!n) return false;
    return tapNode(*n);
}

// The press is sent even when something else covers the middle; that other node then receives it
// and the result is false. A hidden or dying node gets no press.
bool Engine::tapNode(Node& n) {
    if (!n.activeInHierarchy() || n.destroyPending()) return false;
    // The middle, where a player presses; what is frontmost there takes it, as for a finger.
    const Rect r = n.localRect();
    const Vec2 point = n.worldMatrix().apply({r.x + r.w / 2, r.y + r.h / 2});
    Node* hit = hitTest(point);
    // Worked out before the press, whose handlers may destroy either node.
    const bool reaches = frontmostAt(n, hit);
    if (!reaches)
        Log::write("Tap on " + n.path() + ": its middle is covered by " + (hit ? hit->path() : std::string("nothing")));
    pressNow(point);
    return reaches;
}

// An ancestor counts because a node that is no raycast target, such as a label, lets the hit fall
// to what it sits on. A descendant counts because it is drawn on top of n.
bool Engine::frontmostAt(const Node& n, const Node* hit) {
    return hit && (hit == &n || n.isAncestorOf(hit) || hit->isAncestorOf(&n));
}

void Engine::pressNow(Vec2 p) {
    // Delivered now, as a finger would be at the start of a frame.
    auto saved = std::move(events_);
    events_.clear();
    pointerDown(p);
    pointerUp(p);
    processInput();
    // Events queued earlier are put back for the next frame, so this press overtakes them. The
    // down and up flags it set stay until a frame ends, where components can still read them.
    events_ = std::move(saved);
}

// Tries 49 points at eighths of the box, leaving out the edges. y points up, so 8 - gy starts at
// the top: for a box 80 high from y = 0, the rows run from 70 down to 10. Unlike tapNode(), it
// presses nothing when it fails.
bool Engine::tapUncovered(Node& n) {
    if (!n.activeInHierarchy() || n.destroyPending()) return false;
    const Rect r = n.localRect();
    const Affine m = n.worldMatrix();
    for (int gy = 1; gy <= 7; ++gy)
        for (int gx = 1; gx <= 7; ++gx) {
            const Vec2 p = m.apply({r.x + r.w * gx / 8.f, r.y + r.h * (8 - gy) / 8.f});
            if (!frontmostAt(n, hitTest(p))) continue;
            pressNow(p);
            return true;
        }
    Log::write("Tap on " + n.path() + ": covered everywhere");
    return false;
}

// ---- state ------------------------------------------------------------------------------

bool Engine::busy() const {
    // A waiting destroy queue counts because it is emptied only in a frame.
    return framesWanted_ || !pendingScene_.empty() || Tweens::running() > 0 ||
           Scheduler::instance().anyWaitingEachFrame() || !destroyQueue_.empty();
}

// An overdue deadline gives 0, so a negative result can only mean none. Game deadlines are ignored
// while the scene is held or the scale is 0. For example, a game deadline 3 s away at scale 1.5 is
// 2 s, which beats a real one at 2.5 s.
double Engine::secondsToNextDeadline() const {
    double best = -1;
    const auto w = Scheduler::instance().waits();
    int64_t g = w.gameUs;
    if (g >= 0 && Time::timeScale() > 0 && !Time::held())
        best = std::max(0.0, double(g - Time::timeUs()) * 1e-6 / Time::timeScale());
    int64_t r = w.realUs;
    if (r >= 0) {
        double d = std::max(0.0, double(r - Time::unscaledTimeUs()) * 1e-6);
        best = best < 0 ? d : std::min(best, d);
    }
    return best;
}

// Transforms all four corners, since under rotation any of them can be the outermost. At scale 1
// without offset the canvas centre (0, 0) maps to (640, 360), and (-640, 360) maps to (0, 0).
Rect Engine::windowRect(const Node& n) const {
    const Rect r = n.localRect();
    const Affine m = n.worldMatrix();
    const PixelMapping& px = pixelMapping_;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (Vec2 corner : {Vec2{r.x, r.y}, Vec2{r.x + r.w, r.y}, Vec2{r.x, r.y + r.h}, Vec2{r.x + r.w, r.y + r.h}}) {
        const Vec2 c = m.apply(corner);
        // Canvas y points up from the centre; window y points down from the top-left.
        const float x = px.offX + (c.x + kWidth / 2) * px.scale, y = px.offY + (kHeight / 2 - c.y) * px.scale;
        // The first corner seeds the box. Starting from zeros would stretch it to the window's
        // origin.
        if (first) { x0 = x1 = x; y0 = y1 = y; first = false; }
        x0 = std::min(x0, x); x1 = std::max(x1, x);
        y0 = std::min(y0, y); y1 = std::max(y1, y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
// Parent before children, in child order. Hidden nodes are listed too, but without a rect.
void dumpNode(const Engine& eng, const Node& n, std::ostream& out) {
    const bool shown = n.activeInHierarchy();
    out << n.path() << (shown ? " [shown]" : " [hidden]");
    if (auto* t = n.get<Text>()) out << " text=\"" << t->text() << "\"";
    if (auto* b = n.get<Button>()) out << (b->interactable ? " button=interactable" : " button=disabled");
    if (auto* f = n.get<InputField>()) out << " input=\"" << f->text << "\"";
    if (shown) {
        const Rect r = eng.windowRect(n);
        out << " rect=" << std::lround(r.x) << ',' << std::lround(r.y) << ',' << std::lround(r.w) << ','
            << std::lround(r.h);
    }
    out << "\n";
    for (size_t i = 0; i < n.childCount(); ++i) dumpNode(eng, *n.child(i), out);
}
} // namespace

// Starts at the children of both roots, so the roots themselves get no line.
void Engine::dump(std::ostream& out) const {
    out << "scene: " << sceneName_ << "\n";
    if (scene_)
        for (size_t i = 0; i < scene_->childCount(); ++i) dumpNode(*this, *scene_->child(i), out);
    if (persistent_)
        for (size_t i = 0; i < persistent_->childCount(); ++i) dumpNode(*this, *persistent_->child(i), out);
}

// The scene goes first, so its destroy handlers can still reach persistent nodes. The queue is
// then dropped without a sweep, as both trees are gone.
void Engine::shutdown() {
    if (scene_) { scene_->runDestroy(); scene_.reset(); }
    if (persistent_) { persistent_->runDestroy(); persistent_.reset(); }
    destroyQueue_.clear();
    // Components still listed are told they have left. Otherwise a later removal would index into
    // the emptied list.
    for (Component* c : frameList_)
        if (c) c->frameSlot_ = -1;
    frameList_.clear();
    frameListHoles_ = 0;
    Scheduler::instance().clear();
    Tweens::killAll();
}

void Engine::reset() {
    // Comes first because destroy handlers may still queue events or request a scene, which the
    // lines below then clear. Registered scene builders are kept, so scenes can be loaded again
    // afterwards.
    shutdown();
    sceneName_.clear();
    pendingScene_.clear();
    events_.clear();
    hooks_.clear();
    quitRequested_ = false;
    framesWanted_ = false;
    exitCode_ = 0;
    holder_ = {};
    pixelMapping_ = {};
    in() = InputState{};
    Time::reset();
}

} // namespace engine
