#pragma once
// A social network that answers like a real one: logins succeed (unless told otherwise) and
// graph requests return a first name and an id.
#include <string>
#include <vector>

#include "services/social_sdk.h"

namespace testsupport {

class FakeSocialSdk : public social::SocialSdk {
public:
    // What the next login answers.
    social::LoginResult nextLogin{"", false, R"({"access_token":"fake-token","user_id":"1001"})"};
    bool initialized = false;
    bool loggedIn = false;
    std::string id = "1001";
    std::string firstName = "Asha";
    std::vector<std::vector<std::string>> loginRequests;
    std::vector<std::string> graphRequests;
    // When set, every graph request answers with this error.
    std::string graphError;

    void init(InitHandler onInitComplete, VisibilityHandler) override {
        initialized = true;
        post(std::move(onInitComplete));
    }
    bool isInitialized() const override { return initialized; }
    bool isLoggedIn() const override { return loggedIn; }
    void logInWithReadPermissions(const std::vector<std::string>& permissions, LoginHandler handler) override {
        loginRequests.push_back(permissions);
        social::LoginResult r = nextLogin;
        if (r.error.empty() && !r.cancelled && !r.rawResult.empty()) loggedIn = true;
        post([handler = std::move(handler), r] { if (handler) handler(r); });
    }
    void logOut() override { loggedIn = false; }
    void api(const std::string& path, social::HttpMethod, GraphHandler handler) override {
        graphRequests.push_back(path);
        social::GraphResult r;
        if (!graphError.empty()) {
            r.error = graphError;
        } else {
            r.rawResult = R"({"first_name":")" + firstName + R"(","id":")" + id + R"("})";
            r.resultDictionary = {{"first_name", firstName}, {"id", id}};
        }
        post([handler = std::move(handler), r] { if (handler) handler(r); });
    }
    std::string userId() const override { return loggedIn ? id : std::string(); }
};

} // namespace testsupport
