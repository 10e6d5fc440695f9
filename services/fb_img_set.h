#pragma once
// Shows the social player's stored name and their social picture, when logged in.
#include "platform/ui.h"
#include "services/social_sdk.h"

class Fb_Img_Set : public engine::ComponentOf<Fb_Img_Set> {
public:
    engine::Text* DialogUsername = nullptr;
    engine::Image* DialogProfilePic = nullptr;

    void awake() override;
    void SetInit();
    void DealWithFBMenus(bool isLoggedIn);
    void DisplayUsername(const social::GraphResult& result);
    void DisplayProfilePic(const social::GraphResult& result);
};
