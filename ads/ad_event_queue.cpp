/*
 * Keeps posted callbacks in one process-wide list, each stamped with its frame number, and runs
 * those from earlier frames in the update of a single component. The first post creates that
 * component; awake() claims the role, and onDestroy() gives it up along with whatever still waits.
 */
#include "ads/ad_event_queue.h"

#include "platform/engine.h"
#include "platform/time.h"

void AdEventQueue::post(std::function<void()> event) {
    if (!pump_) engine::Engine::instance().persistentRoot().addChild("AdEvents").add<AdEventQueue>();
    queue_.push_back({engine::Time::frameCount(), std::move(event)});
}

size_t AdEventQueue::pending() { return queue_.size(); }

void AdEventQueue::clear() { queue_.clear(); }

void AdEventQueue::awake() {
    if (!pump_) pump_ = this;
}

void AdEventQueue::update() {
    if (pump_ != this) return;
    const int64_t frame = engine::Time::frameCount();
    // An event may post more: those wait for the next frame.
    size_t due = 0;
    while (due < queue_.size() && queue_[due].frame < frame) ++due;
    if (!due) return;
    // Taken out of queue_ before any of them runs, since an event may post or clear and so change
    // the vector under the loop.
    std::vector<Entry> now(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.begin() + long(due)));
    queue_.erase(queue_.begin(), queue_.begin() + long(due));
    for (auto& e : now) e.event();
}

void AdEventQueue::onDestroy() {
    if (pump_ != this) return;
    pump_ = nullptr;
    queue_.clear();
}
