#pragma once
#include <string>

#include "platform/node.h"
#include "platform/store.h"
#include "platform/ui.h"

// A small notice over every scene when the saved game cannot be written: shown for a few
// seconds each time such trouble begins, then out of the way. It lives on the persistent root.
class SaveNotice : public engine::ComponentOf<SaveNotice> {
public:
    static constexpr double kShowSeconds = 8.0;

    engine::Text* label = nullptr;

    // What the notice says for each kind of trouble (empty for none).
    static std::string message(engine::Store::Trouble trouble);
    // What it says when a saved game that could not be read was replaced by a new one.
    static std::string replacedMessage(const std::string& keptAs);

    void update() override;

private:
    engine::Store::Trouble shownFor_ = engine::Store::Trouble::None;
    std::string replacedShown_;
    double shownSeconds_ = 0;
};

// Adds the notice under the persistent root, hidden until needed.
engine::Node& installSaveNotice();
