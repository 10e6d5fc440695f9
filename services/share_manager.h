#pragma once
// Sharing the game and opening the store and web links, through the platform.
#include <string>
#include <vector>

#include "platform/node.h"

class ShareManager : public engine::ComponentOf<ShareManager> {
public:
    std::string storeLinkAndroid, storeLinkIOS, shareHeader, shareMessage, rateLinkAndroid, rateLinkIOS, facebookUrl,
        tarn2LinkAndroid, tarn2LinkIOS, tarn3LinkUniversal;

    void Share();
    void ShareAndroid();
    void ShareIOS() {}
    void Like();
    void Rate();
    void ClickedUpsellSingleplayer();
    void ClickedUpsellMultiplayer();
    // Screens report themselves by name; nothing is recorded.
    static void AnalyticsLogScreen(const std::string&) {}
};

// Moves layout rectangles down on particular devices.
struct PhoneVariables {
    float lowerBy = 0;
    std::vector<engine::Node*> UIItems;
};

class Iphone : public engine::ComponentOf<Iphone> {
public:
    bool test = false;
    int index = 0;
    std::vector<PhoneVariables> phones;

    void awake() override;
};
