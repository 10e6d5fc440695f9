#pragma once
// The lobby's name entry and its buttons to the other scenes.
#include <string>

#include "platform/ui.h"

class ProfileDialog;

class MainMenu : public engine::ComponentOf<MainMenu> {
public:
    // The current name, shared with the social login.
    static inline std::string username = "You";

    engine::InputField* InputField = nullptr;
    engine::Text* txt = nullptr;      // the saved name
    engine::Text* fildtxt = nullptr;  // what the name field shows
    engine::Node* invalidtxt = nullptr;
    engine::Node* Loading = nullptr;
    ProfileDialog* mProfileDialog = nullptr;
    // Buttons to scenes that may not be part of this build; shown only when their scene exists.
    engine::Node* mSratchButton = nullptr;
    engine::Node* mHighLowButton = nullptr;

    void awake() override;
    void start() override;
    void update() override;

    void SaveTxt();
    void Sratch();
    void highLow();
    void ChangeScen();

private:
    engine::CapitalLabel txtCapitals_;
    engine::CapitalLabel fildtxtCapitals_;
};
