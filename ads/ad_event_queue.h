#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/node.h"

// Delivers the ad network's events on the main loop in a later frame than the one that posted
// them, in the order posted. The pump lives on the persistent root and keeps running while an
// advert holds the scene.
class AdEventQueue : public engine::ComponentOf<AdEventQueue> {
public:
    static void post(std::function<void()> event);
    // Events waiting for delivery.
    static size_t pending();
    // Drops every waiting event.
    static void clear();

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    struct Entry {
        int64_t frame;
        std::function<void()> event;
    };
    static inline std::vector<Entry> queue_;
    static inline AdEventQueue* pump_ = nullptr;
};
