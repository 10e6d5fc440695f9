#pragma once
// The game server's client: one per run on the persistent root, found as "WebClientNew".
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/node.h"
#include "platform/routine.h"

// The reply's text, "" when nothing usable arrived.
using WebClientCallback = std::function<void(const std::string&)>;

class WebClientNew : public engine::ComponentOf<WebClientNew> {
public:
    static inline WebClientNew* myInstance = nullptr;
    static constexpr const char* kNodeName = "WebClientNew";
    // A server reply is a few records; anything larger is refused rather than read.
    static constexpr size_t kMaxReplyBytes = size_t{64} * 1024;

    void awake() override;
    void onDestroy() override;

    // Starts the GET and returns at once. In a later frame the callback gets the text that
    // arrived: "" when nothing did, when the reply was over kMaxReplyBytes, or when the address
    // is neither https nor on this machine (nothing is sent then). With an owner, the callback
    // is dropped once the owner is gone.
    void GET(const std::string& url, WebClientCallback callback, std::weak_ptr<const void> owner = {});

    // The run's client, made on the persistent root the first time it is asked for.
    static WebClientNew& ensure();

private:
    engine::Routine request(std::string url, WebClientCallback callback, std::weak_ptr<const void> owner,
                            bool owned);
    engine::Routines routines;  // last: its routines never outlive what they use
};
