#pragma once
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// A process-wide notification: handlers take (sender, arguments...), are called at once in
// subscription order, and may subscribe or unsubscribe (themselves or others) while called.
// It starts with one handler that does nothing, so raising never needs a check.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(void* sender, Args...)>;
    // Identifies a handler for unsubscribing: usually (the subscriber, a name of the method).
    struct Key {
        const void* owner = nullptr;
        const char* name = nullptr;
        bool operator==(const Key& o) const { return owner == o.owner && name == o.name; }
    };

    Event() { add({}, [](void*, Args...) {}); }

    void add(Key key, Handler h) {
        auto e = std::make_shared<Entry>();
        e->key = key;
        e->fn = std::move(h);
        entries_.push_back(std::move(e));
    }
    // Removes the last subscription with this key, as one unsubscribe undoes one subscribe.
    bool removeOne(Key key) {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if ((*it)->key == key && key.owner) {
                (*it)->removed = true;
                entries_.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }
    // Removes every subscription of an owner (used when it is destroyed).
    void removeAll(const void* owner) {
        for (auto& e : entries_)
            if (e->key.owner == owner && owner) e->removed = true;
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                      [](const auto& e) { return e->removed; }),
                       entries_.end());
    }
    size_t count(Key key) const {
        return size_t(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->key == key; }));
    }
    size_t size() const { return entries_.size(); }

    void raise(void* sender, Args... args) {
        auto snapshot = entries_;  // a handler removed during delivery is not called afterwards
        for (auto& e : snapshot)
            if (!e->removed) e->fn(sender, args...);
    }

    void reset() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
        add({}, [](void*, Args...) {});
    }

private:
    struct Entry {
        Key key;
        Handler fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
};

// Unsubscribes itself when its owner dies (hold it as a member).
template <class... Args>
class Subscription {
public:
    Subscription() = default;
    Subscription(Event<Args...>& ev, typename Event<Args...>::Handler h) : ev_(&ev) {
        key_ = {this, "subscription"};
        ev.add(key_, std::move(h));
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }
    void reset() {
        if (ev_) ev_->removeAll(this);
        ev_ = nullptr;
    }

private:
    Event<Args...>* ev_ = nullptr;
    typename Event<Args...>::Key key_;
};

// The subscriptions of one component, all undone when it dies; a copied component starts with
// none.
class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) {}
    Subscriptions& operator=(const Subscriptions&) = delete;
    template <class... Args>
    void add(Event<Args...>& ev, typename Event<Args...>::Handler h) {
        items_.push_back(std::make_shared<Subscription<Args...>>(ev, std::move(h)));
    }
    void clear() { items_.clear(); }
    size_t size() const { return items_.size(); }

private:
    std::vector<std::shared_ptr<void>> items_;
};

} // namespace engine
