#pragma once
// "HelpScene": how to play, in a scrolling text. Every way out leads back to the lobby.
#include <string>
#include <vector>

#include "platform/ui.h"

class HelpSceneScript : public engine::ComponentOf<HelpSceneScript> {
public:
    static constexpr float kKeyStep = 60;    // arrow keys and the arrow buttons
    static constexpr float kPageStep = 420;  // page keys

    engine::ScrollView* mScroll = nullptr;

    void update() override;
    void onBack();
    void onClose();
    void scrollBy(float dy);
};

// One part of the help text: a heading and its paragraphs.
struct HelpSection {
    std::string heading;
    std::vector<std::string> paragraphs;
};
// The help text, with the tables' stakes and prizes filled in.
std::vector<HelpSection> helpText();

// Height that a text of this size needs when wrapped to `width` (an estimate that errs on
// the generous side, so paragraphs never overlap).
float wrappedTextHeight(const std::string& text, float fontSize, float width);

void buildHelpScene(engine::Node& root);
