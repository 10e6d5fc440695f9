/*
 * Logs in to the social graph with a preset access token and turns the graph's replies into
 * GraphResult values. init and logInWithReadPermissions both go through check, which asks for the
 * id behind the token and records the outcome; api refuses calls until a check has succeeded.
 * Requests leave through get, which adds the token and refuses addresses that are not allowed.
 * Login replies reach the shared state through a weak_ptr and are dropped if it is gone.
 */
#include "services/graph_social_sdk.h"

#include <nlohmann/json.hpp>

#include "platform/http.h"
#include "platform/log.h"
#include "platform/picture_download.h"
#include "services/net_text.h"

namespace social {

struct GraphSocialSdk::State {
    std::string endpoint;
    std::string token;
    bool initialized = false;
    bool loggedIn = false;
    // Logged out this run: a later check (a new lobby's init) does not log back in.
    bool loggedOut = false;
    std::string id;
};

namespace {

// Strings come out without quotes and null as empty text. Numbers, arrays and objects come out as
// JSON text, so 42 gives 42 and [1,2] gives [1,2].
std::string textOf(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return v.dump();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_null()) return {};
    return v.dump();
}

// The graph's own words when it sent them, else what went wrong on the way.
std::string errorOf(const engine::HttpResult& r, const nlohmann::json& reply) {
    // A body that is not JSON parses to a discarded value, which is no object, so the transport's
    // own outcome decides below.
    if (reply.is_object()) {
        const auto it = reply.find("error");
        if (it != reply.end() && it->is_object()) {
            // A missing message reads as null and then as empty text, so {"error":{}} still
            // reports "graph error" and cannot pass for success.
            const std::string message = textOf(it->value("message", nlohmann::json()));
            return message.empty() ? "graph error" : message;
        }
    }
    if (!r.ok) return r.error.empty() ? "graph request failed" : r.error;
    return {};
}

// The query is cut off first: "/me/picture?type=large" counts as a picture, "/me?fields=picture"
// does not. The length test keeps size() - 8 from wrapping round on short paths.
bool isPicturePath(const std::string& path) {
    const std::string bare = path.substr(0, path.find('?'));
    return bare.size() >= 8 && bare.compare(bare.size() - 8, 8, "/picture") == 0;
}

void log(const std::string& line, const std::string& token) { engine::Log::write(net::maskTokens(line, token)); }

} // namespace

GraphSocialSdk::GraphSocialSdk(std::string graphEndpoint, std::string accessToken)
    : state_(std::make_shared<State>()) {
    state_->endpoint = std::move(graphEndpoint);
    state_->token = std::move(accessToken);
}

bool GraphSocialSdk::isInitialized() const { return state_->initialized; }
bool GraphSocialSdk::isLoggedIn() const { return state_->loggedIn; }
std::string GraphSocialSdk::userId() const { return state_->loggedIn ? state_->id : std::string(); }

void GraphSocialSdk::get(const std::string& path, size_t maxBytes,
                         std::function<void(const engine::HttpResult&)> done) {
    const std::string url = state_->endpoint + path;
    if (!net::isAllowedServiceAddress(url)) {
        // Never send the token in clear to another machine.
        post([done = std::move(done)] {
            // The refusal reaches done as an HttpResult with an error text, so callers need no
            // second path for it.
            engine::HttpResult r;
            r.error = "the graph must be https or on this machine";
            done(r);
        });
        return;
    }
    engine::HttpRequestOptions options;
    // The token goes in a header, so it is not added to the address.
    options.headers = {{"Authorization", "Bearer " + state_->token}};
    options.maxBodyBytes = maxBytes;
    engine::Http::instance().get(url, options, std::move(done), state_);
}

void GraphSocialSdk::check(CheckDone done) {
    std::weak_ptr<State> weak = state_;
    get("/me?fields=id", kMaxReplyBytes, [weak, done = std::move(done)](const engine::HttpResult& r) {
        auto s = weak.lock();
        // With the state gone, done is not called at all.
        if (!s) return;
        // The false makes a malformed body give a discarded value instead of throwing.
        const auto reply = nlohmann::json::parse(r.body, nullptr, false);
        std::string error = errorOf(r, reply);
        std::string id;
        if (error.empty() && reply.is_object()) id = textOf(reply.value("id", nlohmann::json()));
        // A reply can be free of errors and still hold no id, for example when it is not JSON.
        // That must not count as a login.
        if (error.empty() && id.empty()) error = "the graph gave no id";
        // A logOut made while the request was under way wins, and the reply then changes neither
        // field. Otherwise a failed check also ends an earlier login and clears its id.
        if (!s->loggedOut) {
            s->loggedIn = error.empty();
            s->id = s->loggedIn ? id : std::string();
        }
        if (done) done(error);
    });
}

void GraphSocialSdk::init(InitHandler onInitComplete, VisibilityHandler) {
    std::weak_ptr<State> weak = state_;
    const std::string token = state_->token;
    check([weak, token, onInitComplete = std::move(onInitComplete)](const std::string& error) {
        auto s = weak.lock();
        if (!s) return;
        if (!error.empty()) log("Social login: the access token was not accepted: " + error, token);
        // Set after a refused token too: initialized means that the check was answered, not that
        // anyone is logged in.
        s->initialized = true;
        if (onInitComplete) onInitComplete();
    });
}

void GraphSocialSdk::logInWithReadPermissions(const std::vector<std::string>& permissions, LoginHandler handler) {
    // Must come before check, which leaves loggedIn and id alone while loggedOut is set.
    state_->loggedOut = false;
    std::weak_ptr<State> weak = state_;
    check([weak, permissions, handler = std::move(handler)](const std::string& error) {
        auto s = weak.lock();
        if (!s || !handler) return;
        LoginResult result;
        if (!error.empty()) {
            result.error = error;
        } else {
            // Shaped like a phone SDK's answer, token included: whoever logs it must mask it.
            nlohmann::json raw = {{"user_id", s->id},
                                  {"access_token", s->token},
                                  {"granted_permissions", permissions},
                                  {"declined_permissions", nlohmann::json::array()}};
            result.rawResult = raw.dump();
        }
        handler(result);
    });
}

// Works locally and sends nothing to the graph. The token is kept, so a later
// logInWithReadPermissions can check it again.
void GraphSocialSdk::logOut() {
    state_->loggedOut = true;
    state_->loggedIn = false;
    state_->id.clear();
}

void GraphSocialSdk::api(const std::string& path, HttpMethod, GraphHandler handler) {
    if (!state_->loggedIn) {
        post([handler = std::move(handler)] {
            GraphResult r;
            r.error = "not logged in";
            if (handler) handler(r);
        });
        return;
    }
    // The path decides both the size limit and how the body is read: pictures get 1 MiB and are
    // decoded, other replies get 64 KiB and are parsed as JSON.
    const bool picture = isPicturePath(path);
    get(path, picture ? kMaxPictureBytes : kMaxReplyBytes, [picture, handler = std::move(handler)](const engine::HttpResult& r) {
        GraphResult result;
        // A picture request that failed takes the other branch, where its body is read as JSON so
        // that the graph's own error message can reach the handler.
        if (picture && r.ok) {
            // Decoded off the main thread; the answer comes a few frames later.
            engine::decodePictureAsync(r.body, engine::PictureLimits{kMaxPictureBytes, kMaxPictureSide},
                                       [handler](std::shared_ptr<engine::PixelImage> pixels, const std::string& why) {
                                           GraphResult decoded;
                                           decoded.texture.pixels = std::move(pixels);
                                           if (!decoded.texture.pixels) decoded.error = "picture refused: " + why;
                                           if (handler) handler(decoded);
                                       });
            // Without this return the handler would also run at the end, with an empty result,
            // before the decoded picture arrives.
            return;
        } else {
            const auto reply = nlohmann::json::parse(r.body, nullptr, false);
            result.error = r.tooLarge ? "reply larger than " + std::to_string(picture ? kMaxPictureBytes : kMaxReplyBytes) + " bytes"
                                      : errorOf(r, reply);
            if (result.error.empty()) {
                result.rawResult = r.body;
                // Only the top level is split up; nested values stay JSON text.
                // {"id":7,"tags":[1]} gives id as 7 and tags as [1]. A reply that is not an object
                // leaves just rawResult.
                if (reply.is_object())
                    for (const auto& [key, value] : reply.items()) result.resultDictionary[key] = textOf(value);
            }
        }
        if (handler) handler(result);
    });
}

} // namespace social
