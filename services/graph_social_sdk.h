#pragma once
// The social login on a desktop: no phone SDK, an access token from the settings instead. The
// token is checked against the graph (GET /me?fields=id); a check that gives an id logs in.
#include <memory>
#include <string>

#include "platform/http.h"
#include "services/social_sdk.h"

namespace social {

class GraphSocialSdk : public SocialSdk {
public:
    // A graph reply is small; pictures are bounded like the seats'.
    static constexpr size_t kMaxReplyBytes = size_t{64} * 1024;
    static constexpr size_t kMaxPictureBytes = size_t{1024} * 1024;
    static constexpr int kMaxPictureSide = 1024;

    GraphSocialSdk(std::string graphEndpoint, std::string accessToken);

    void init(InitHandler onInitComplete, VisibilityHandler onHideUnity) override;
    bool isInitialized() const override;
    bool isLoggedIn() const override;
    void logInWithReadPermissions(const std::vector<std::string>& permissions, LoginHandler handler) override;
    // Until the run ends or the next login: the token stays in the settings.
    void logOut() override;
    void api(const std::string& path, HttpMethod method, GraphHandler handler) override;
    std::string userId() const override;

private:
    struct State;
    using CheckDone = std::function<void(const std::string& error)>;
    void check(CheckDone done);
    // Bearer-authorised GET of the graph; `done` gets the transport result.
    void get(const std::string& path, size_t maxBytes, std::function<void(const engine::HttpResult&)> done);

    std::shared_ptr<State> state_;
};

} // namespace social
