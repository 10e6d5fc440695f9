/*
 * Keeps the scene tree: each parent owns its children and components, and a child points back to
 * its parent without owning it. Lifecycle calls reach a component only while its topmost node is
 * marked as running; elsewhere changes are just stored and take effect when the subtree is
 * activated. World transforms are not cached but computed by walking up the parents on each
 * request. Changes to what is drawn set one shared flag, which takeVisualChange() reads and
 * clears.
 */
#include "platform/node.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace engine {

namespace {
// Starts true so that the first takeVisualChange() reports a change.
bool gVisualChange = true;
}
void markVisualChange() { gVisualChange = true; }
// Reading resets the flag, so a second caller before the next change gets false.
bool takeVisualChange() {
    bool v = gVisualChange;
    gVisualChange = false;
    return v;
}

// The right-hand map applies first. If this one moves by (10, 0) and o scales by 2, the point (1,
// 0) goes to (2, 0) and then to (12, 0).
Affine Affine::operator*(const Affine& o) const {
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Affine Affine::inverse() const {
    float dt = det();
    // A flattened map, such as a scale of 0 on one axis, has no inverse. Holding the determinant
    // off zero keeps the division finite.
    if (std::fabs(dt) < 1e-9f) dt = dt < 0 ? -1e-9f : 1e-9f;
    Affine r;
    r.a = d / dt;
    r.b = -b / dt;
    r.c = -c / dt;
    r.d = a / dt;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

// On a node that is outside the scene or inactive only the flag changes; notifyEnable() reads it
// later. enableNotified_ keeps onEnable() and onDisable() in pairs. It is set before the callback,
// so a component that disables itself inside onEnable() still gets its onDisable().
void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (node_ && node_->inScene() && node_->activeInHierarchy()) {
        if (on && !enableNotified_) { markEnabled(true); onEnable(); }
        else if (!on && enableNotified_) { markEnabled(false); onDisable(); }
    }
    markVisualChange();
}

// Enabled components on active nodes that need a frame are kept in the engine's update list.
void Component::markEnabled(bool on) {
    enableNotified_ = on;
    if (needsFrame_) Engine::instance().frameList(this, on);
}

Component::~Component() {
    // A slot of 0 or more means the engine's frame list still holds this pointer, so it must come
    // out before the memory goes.
    if (frameSlot_ >= 0) Engine::instance().frameList(this, false);
}

bool Component::isActiveAndEnabled() const { return enabled_ && node_ && node_->activeInHierarchy(); }

// Holds the node's life token weakly. The token dies with the node, not at destroy(), so a node
// waiting for destruction still counts as alive.
NodeRef::NodeRef(Node* n) : node_(n) {
    if (n) life_ = n->life_;
}

Node::Node(std::string name) : name_(std::move(name)) {}
Node::~Node() = default;

Node& Node::addChild(std::string name) { return adopt(std::make_unique<Node>(std::move(name))); }

// Takes ownership. parent_ has to be set before inScene(), which climbs through it to find the
// running root.
Node& Node::adopt(std::unique_ptr<Node> n) {
    Node& ref = *n;
    n->parent_ = this;
    children_.push_back(std::move(n));
    if (inScene()) Engine::instance().activateSubtree(ref);
    markVisualChange();
    return ref;
}

// Hands ownership to the caller, and dropping the result deletes the node. A node without a parent
// returns null, since nothing in the tree owns it. No lifecycle calls are made here; setParent()
// sorts them out after the move.
std::unique_ptr<Node> Node::detach() {
    if (!parent_) return nullptr;
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    sib.erase(it);
    parent_ = nullptr;
    return self;
}

void Node::setParent(Node* newParent, bool keepWorldPosition) {
    // A node counts as its own ancestor, so this also refuses moving it under itself or a
    // descendant, which would make a cycle.
    if (!newParent || newParent == parent_ || isAncestorOf(newParent)) return;
    // Read before detach(), because these values depend on the old chain of parents. Only position
    // and angles are restored; local scale stays, so the size on screen can change under a scaled
    // parent.
    Vec3 world = position();
    Vec3 worldEuler = eulerAngles();
    bool wasActive = activeInHierarchy();
    bool wasInScene = inScene();
    auto self = detach();
    if (!self) return;
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
    if (keepWorldPosition) {
        setPosition(world);
        setEulerAngles(worldEuler);
    }
    if (!wasInScene && inScene()) Engine::instance().activateSubtree(*this);
    else if (wasActive != activeInHierarchy()) propagateActive(wasActive);
    markVisualChange();
}

int Node::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return int(i);
    return 0;
}

void Node::setSiblingIndex(int index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    int cur = siblingIndex();
    // index is the final place: with A, B, C, moving A to 2 gives B, C, A. Clamping lets
    // setAsLastSibling() pass the child count itself.
    index = std::clamp(index, 0, int(sib.size()) - 1);
    if (index == cur) return;
    auto self = std::move(sib[cur]);
    sib.erase(sib.begin() + cur);
    sib.insert(sib.begin() + index, std::move(self));
    markVisualChange();
}

// Empty steps are skipped, so "a//b" equals "a/b" and an empty path returns this node. Children
// waiting for destruction are not found.
Node* Node::find(std::string_view path) const {
    const Node* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part && !c->destroyPending_) { next = c.get(); break; }
        cur = next;
    }
    return const_cast<Node*>(cur);
}

// Tests each child and then its subtree before the next sibling; this node itself is not tested. A
// child waiting for destruction hides its whole subtree.
Node* Node::findDeep(std::string_view name) const {
    for (auto& c : children_) {
        if (c->destroyPending_) continue;
        if (c->name_ == name) return c.get();
        if (auto* f = c->findDeep(name)) return f;
    }
    return nullptr;
}

Node* Node::findByTag(std::string_view t) const {
    for (auto& c : children_) {
        if (c->destroyPending_) continue;
        if (c->tag == t) return c.get();
        if (auto* f = c->findByTag(t)) return f;
    }
    return nullptr;
}

std::vector<Node*> Node::findAllByTag(std::string_view t) const {
    std::vector<Node*> out;
    for (auto& c : children_) {
        if (c->destroyPending_) continue;
        if (c->tag == t) out.push_back(c.get());
        auto sub = c->findAllByTag(t);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

// The root's name is left out, so the result can go to find() on the root: root, menu, ok gives
// "menu/ok". The root's own path is empty.
std::string Node::path() const {
    if (!parent_) return "";
    std::string p = parent_->path();
    return p.empty() ? name_ : p + "/" + name_;
}

bool Node::isAncestorOf(const Node* n) const {
    for (; n; n = n->parent_)
        if (n == this) return true;
    return false;
}

// The base part of a component copies just its enabled and needs-frame flags, so the copies start
// not awoken and get their own lifecycle once activated.
std::unique_ptr<Node> Node::cloneTree() const {
    auto n = std::make_unique<Node>(name_);
    n->tag = tag;
    n->active_ = active_;
    n->localPos_ = localPos_;
    n->localEuler_ = localEuler_;
    n->localScale_ = localScale_;
    n->size_ = size_;
    n->pivot_ = pivot_;
    for (auto& c : components_) {
        auto copy = c->clone();
        copy->node_ = n.get();
        n->components_.push_back(std::move(copy));
    }
    for (auto& ch : children_) {
        if (ch->destroyPending_) continue;
        auto cc = ch->cloneTree();
        cc->parent_ = n.get();
        n->children_.push_back(std::move(cc));
    }
    return n;
}

Node& Node::instantiate(const Node& templ, Node& parent) {
    auto copy = templ.cloneTree();
    // A template may be kept inactive; the copy is switched on before adopt() so that activation
    // reaches it.
    copy->active_ = true;
    return parent.adopt(std::move(copy));
}

// The node stays in memory until the engine's sweep, but the find methods skip it from now on. The
// flag also stops it from being queued twice.
void Node::destroy() {
    if (destroyPending_) return;
    destroyPending_ = true;
    Engine::instance().queueDestroy(this);
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_) return false;
    return true;
}

void Node::setActive(bool on) {
    if (active_ == on) return;
    bool was = activeInHierarchy();
    active_ = on;
    // Under an inactive parent the effective state does not change, so no component is called.
    if (was != activeInHierarchy()) propagateActive(was);
    markVisualChange();
}

void Node::propagateActive(bool wasActive) {
    if (!inScene()) return;
    notifyEnable(!wasActive);
}

void Node::notifyEnable(bool on) {
    // Enabling goes parent first; disabling children first.
    if (on) {
        if (!active_) return;
        for (auto& c : components_) {
            // awake() runs once in a component's life, and before its first onEnable().
            if (!c->awoken_) { c->awoken_ = true; c->awake(); }
            if (c->enabled_ && !c->enableNotified_) { c->markEnabled(true); c->onEnable(); }
        }
        // By index, because a callback may add children and so move the vector's storage.
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->notifyEnable(true);
    } else {
        // A child switched off by its own flag was already told, so its subtree is left out.
        for (size_t i = 0; i < children_.size(); ++i)
            if (children_[i]->active_) children_[i]->notifyEnable(false);
        for (auto& c : components_)
            if (c->enableNotified_) { c->markEnabled(false); c->onDisable(); }
    }
}

// Runs children first, and pairs the calls: onDisable() for components still enabled, onDestroy()
// just for those that were awoken. The nodes themselves are freed by their owner.
void Node::runDestroy() {
    for (auto& ch : children_) ch->runDestroy();
    for (auto& c : components_) {
        if (c->enableNotified_) { c->markEnabled(false); c->onDisable(); }
        if (c->awoken_) c->onDestroy();
    }
    // Free the routines and handlers before the node's memory goes.
    components_.clear();
}

void Node::setLocalPosition(Vec3 p) {
    // Setting the same value again must not cause a redraw.
    if (p == localPos_) return;
    localPos_ = p;
    markVisualChange();
}
void Node::setLocalEulerAngles(Vec3 e) {
    if (e == localEuler_) return;
    localEuler_ = e;
    markVisualChange();
}
void Node::setLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    markVisualChange();
}
void Node::setSize(Vec2 s) {
    size_ = s;
    markVisualChange();
}
void Node::setPivot(Vec2 p) {
    pivot_ = p;
    markVisualChange();
}

// Scale applies first, then the z rotation, then the squeeze and the move. With y at 60 degrees fx
// is 0.5, half the width; past 90 it turns negative and the drawing is mirrored.
Affine Node::localMatrix() const {
    float rz = localEuler_.z * kDegToRad;
    float cz = std::cos(rz), sz = std::sin(rz);
    // A tilt about the vertical (y) or horizontal (x) axis foreshortens the drawing.
    float fx = std::cos(localEuler_.y * kDegToRad);
    float fy = std::cos(localEuler_.x * kDegToRad);
    Affine m;
    m.a = fx * cz * localScale_.x;
    m.b = fy * sz * localScale_.x;
    m.c = -fx * sz * localScale_.y;
    m.d = fy * cz * localScale_.y;
    m.tx = localPos_.x;
    m.ty = localPos_.y;
    return m;
}

Affine Node::worldMatrix() const {
    Affine m = localMatrix();
    // Each parent goes on the left, so a point passes through the innermost map first.
    for (const Node* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

Vec3 Node::position() const {
    if (!parent_) return localPos_;
    Affine pm = parent_->worldMatrix();
    Vec2 w = pm.apply({localPos_.x, localPos_.y});
    // z takes no part in the 2D map; it is simply summed along the chain.
    return {w.x, w.y, parent_->position().z + localPos_.z};
}

void Node::setPosition(Vec3 world) {
    if (!parent_) { setLocalPosition(world); return; }
    Vec2 l = parent_->worldMatrix().inverse().apply({world.x, world.y});
    setLocalPosition({l.x, l.y, world.z - parent_->position().z});
}

Vec3 Node::eulerAngles() const {
    Vec3 e = localEuler_;
    for (const Node* p = parent_; p; p = p->parent_) e = e + p->localEuler_;
    return e;
}

void Node::setEulerAngles(Vec3 world) {
    Vec3 pe = parent_ ? parent_->eulerAngles() : Vec3{};
    setLocalEulerAngles(world - pe);
}

Vec3 Node::lossyScale() const {
    Vec3 s = localScale_;
    for (const Node* p = parent_; p; p = p->parent_)
        s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
    return s;
}

Vec2 Node::worldToLocal(Vec2 world) const { return worldMatrix().inverse().apply(world); }

bool Node::containsWorldPoint(Vec2 world) const {
    // The box test counts its edges as inside, so an empty box would still accept its pivot point
    // without this check.
    if (size_.x <= 0 || size_.y <= 0) return false;
    return localRect().contains(worldToLocal(world));
}

// node_ is set first so that awake() can use node(). In a running tree awake() comes at once, even
// on an inactive node, while onEnable() waits until the node is active. Outside one, both wait for
// activation.
void Node::attach(std::unique_ptr<Component> c) {
    c->node_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (inScene()) {
        raw->awoken_ = true;
        raw->awake();
        // awake() may have switched the component off and on again, so the state is checked
        // afresh.
        if (raw->enabled_ && activeInHierarchy() && !raw->enableNotified_) {
            raw->markEnabled(true);
            raw->onEnable();
        }
    }
}

bool Node::inScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // The flag counts only on the topmost node; a marked node placed under another parent is
    // judged by that parent's root.
    return n->isRunningRoot_;
}

void Node::markRoot(bool running) { isRunningRoot_ = running; }

} // namespace engine
