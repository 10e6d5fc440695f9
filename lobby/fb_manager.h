#pragma once
// The social login in the lobby's profile dialog: log in and out, the first-login bonus, and
// the social first name and picture in the dialog and on the lobby's avatar.
#include "platform/ui.h"
#include "services/social_sdk.h"

class FbManager : public engine::ComponentOf<FbManager> {
public:
    static constexpr int kFirstLoginBonus = 500;
    static constexpr const char* kLoggedOutText = "Not logged in";

    engine::Text* DialogUsername = nullptr;
    engine::Image* DialogProfilePic = nullptr;
    engine::Image* DialogProfilePic2 = nullptr;
    engine::Node* loging = nullptr;    // LOG IN
    engine::Node* btnwatch = nullptr;  // LOG OUT
    int fbcoincount = 0;

    // When the lobby starts, after its controller (which may initialise the SDK first).
    void start() override;
    void update() override;

    void SetInit();
    void isGameShown(bool shown);
    void FBlogin();
    void AuthCallBack(const social::LoginResult& result);
    void DealWithFBMenus(bool isLoggedIn);
    void DisplayUsername(const social::GraphResult& result);
    void DisplayProfilePic(const social::GraphResult& result);
    void LogOut();

private:
    void showLoggedIn(bool on);
    // The pictures as they were before the social one replaced them, for a log-out.
    engine::Picture before_, before2_;
    bool replaced_ = false;
};
