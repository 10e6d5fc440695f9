#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/math.h"

namespace engine {

class Node;

// 2D affine map of the canvas (y up, origin at the screen centre).
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx; y' = b x + d y + ty
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const;
    Affine inverse() const;
    float det() const { return a * d - b * c; }
};

// Something attached to a node: UI parts and the game's controllers.
class Component {
public:
    virtual ~Component();
    Node& node() const { return *node_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an active node.
    bool isActiveAndEnabled() const;

    // Lifecycle: created, enabled, started (before its first frame), every frame, disabled, destroyed.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    virtual std::unique_ptr<Component> clone() const = 0;

    // Whether the engine calls start() and update() on it; plain UI parts do not need a frame.
    bool needsFrame() const { return needsFrame_; }

    // A token whose expiry tells callbacks (HTTP, events) that this component is gone.
    std::weak_ptr<const void> lifetime() const { return life_; }

protected:
    Component() = default;
    explicit Component(bool needsFrame) : needsFrame_(needsFrame) {}
    Component(const Component& o) : enabled_(o.enabled_), needsFrame_(o.needsFrame_) {}
    Component& operator=(const Component&) = delete;

private:
    friend class Node;
    friend class Engine;
    void markEnabled(bool on);
    Node* node_ = nullptr;
    int frameSlot_ = -1;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;
    bool needsFrame_ = true;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

template <class T>
class ComponentOf : public Component {
protected:
    ComponentOf() = default;
    explicit ComponentOf(bool needsFrame) : Component(needsFrame) {}

public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

// Weak reference to a node: tells whether it is still alive.
class NodeRef {
public:
    NodeRef() = default;
    explicit NodeRef(Node* n);
    Node* get() const { return life_.expired() ? nullptr : node_; }
    bool alive() const { return !life_.expired() && node_ != nullptr; }
    explicit operator bool() const { return alive(); }
    Node* operator->() const { return get(); }

private:
    Node* node_ = nullptr;
    std::weak_ptr<void> life_;
};

class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    std::string tag;

    // Hierarchy. Later children are drawn over earlier ones.
    Node* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    Node& addChild(std::string name);
    Node& adopt(std::unique_ptr<Node> n);
    void setParent(Node* newParent, bool keepWorldPosition = true);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsLastSibling() { setSiblingIndex(int(parent_ ? parent_->children_.size() : 0)); }
    // "a/b/c" through direct children, one name a step.
    Node* find(std::string_view path) const;
    // Depth-first search of the whole subtree.
    Node* findDeep(std::string_view name) const;
    Node* findByTag(std::string_view tag) const;
    std::vector<Node*> findAllByTag(std::string_view tag) const;
    std::string path() const;
    bool isAncestorOf(const Node* n) const;

    // A deep copy of this subtree (components cloned), not yet in any tree.
    std::unique_ptr<Node> cloneTree() const;
    // Copies a template under a parent (keeps the template's local transform).
    static Node& instantiate(const Node& templ, Node& parent);

    // Deferred to the end of the frame; safe while iterating.
    void destroy();
    bool destroyPending() const { return destroyPending_; }

    // Active flag, inherited by children.
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool on);

    // Transform: local values relative to the parent, in canvas units, Euler degrees.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p);
    Vec3 localEulerAngles() const { return localEuler_; }
    void setLocalEulerAngles(Vec3 e);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    Vec3 eulerAngles() const;  // world (sum of the chain; enough for a 2D canvas)
    void setEulerAngles(Vec3 world);
    Vec3 lossyScale() const;
    Affine localMatrix() const;
    Affine worldMatrix() const;
    Vec2 worldToLocal(Vec2 world) const;

    // 2D box: size in local units around the pivot (0.5, 0.5 = centre).
    Vec2 size() const { return size_; }
    void setSize(Vec2 s);
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 p);
    Rect localRect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }
    bool containsWorldPoint(Vec2 world) const;

    // Components.
    template <class T, class... A>
    T& add(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    T* getInChildren() const {
        if (auto* p = get<T>()) return p;
        for (auto& ch : children_)
            if (auto* p = ch->getInChildren<T>()) return p;
        return nullptr;
    }
    template <class T>
    T* getInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* p = n->get<T>()) return p;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    NodeRef ref() { return NodeRef(this); }
    std::weak_ptr<void> life() const { return life_; }
    bool inScene() const;  // attached under a root the engine runs

    // Marks the root a running tree; only such trees get lifecycle calls.
    void markRoot(bool running);

private:
    friend class Engine;
    friend class NodeRef;
    void attach(std::unique_ptr<Component> c);
    void propagateActive(bool wasActive);
    void notifyEnable(bool on);
    void runDestroy();  // immediate: used by the engine's sweep
    std::unique_ptr<Node> detach();

    std::string name_;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool destroyPending_ = false;
    bool isRunningRoot_ = false;
    Vec3 localPos_{};
    Vec3 localEuler_{};
    Vec3 localScale_{1, 1, 1};
    Vec2 size_{0, 0};
    Vec2 pivot_{0.5f, 0.5f};
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

// Anything that changes what is drawn calls this; the window redraws only then.
void markVisualChange();
bool takeVisualChange();

} // namespace engine
