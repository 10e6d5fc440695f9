#include "services/web_client_new.h"

#include <optional>

#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "services/net_text.h"

void WebClientNew::awake() {
    if (myInstance && myInstance != this) {
        node().destroy();
        return;
    }
    myInstance = this;
}

void WebClientNew::onDestroy() {
    if (myInstance == this) myInstance = nullptr;
}

WebClientNew& WebClientNew::ensure() {
    if (myInstance) return *myInstance;
    auto& n = engine::Engine::instance().persistentRoot().addChild(kNodeName);
    return n.add<WebClientNew>();
}

void WebClientNew::GET(const std::string& url, WebClientCallback callback, std::weak_ptr<const void> owner) {
    const std::weak_ptr<const void> none;
    const bool owned = owner.owner_before(none) || none.owner_before(owner);
    routines.start(request(url, std::move(callback), std::move(owner), owned));
}

engine::Routine WebClientNew::request(std::string url, WebClientCallback callback, std::weak_ptr<const void> owner,
                                      bool owned) {
    auto reply = std::make_shared<std::optional<std::string>>();
    if (!net::isAllowedServiceAddress(url)) {
        // The address may carry an id: say what is wrong, not what it was.
        engine::Log::write("WebClientNew: not sent, the game server must be https or on this machine");
        *reply = std::string();
    } else {
        engine::HttpRequestOptions options;
        options.maxBodyBytes = kMaxReplyBytes;
        engine::Http::instance().get(
            url, options,
            [reply](const engine::HttpResult& r) {
                if (!r.ok) engine::Log::write("WebClientNew: " + r.error);
                *reply = r.tooLarge ? std::string() : r.body;
            },
            lifetime());
    }
    // A frame at least: callbacks never run inside GET. (A loop, not a condition awaiter: GCC 12
    // destroys a lambda inside a co_await expression twice, and this one holds the reply.)
    do co_await engine::nextFrame();
    while (!reply->has_value());
    if (!callback || (owned && owner.expired())) co_return;
    callback(**reply);
}
