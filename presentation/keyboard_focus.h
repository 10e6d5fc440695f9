#pragma once
// Tab moves a focus ring over the buttons a finger could press now; while a dialog is showing,
// over its buttons only. Enter or Space presses the focused one as a tap would. The ring
// goes at the next mouse or touch input. Escape stays the back key.
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/ui.h"

class KeyboardFocus : public engine::ComponentOf<KeyboardFocus> {
public:
    static inline KeyboardFocus* instance = nullptr;

    // One per run, on the persistent root.
    static KeyboardFocus& ensure();
    // A button has the focus: Enter and Space belong to it.
    static bool holdsFocus() { return instance && instance->focused() != nullptr; }

    void awake() override;
    void update() override;
    void onDestroy() override;

    engine::Node* focused() const;
    // The buttons Tab moves over now, top to bottom and left to right.
    static std::vector<engine::Node*> reachableButtons();

private:
    void placeRing(engine::Node* button);
    engine::NodeRef focus_;
    engine::Node* ring_ = nullptr;
};

// Keys that press a button as a tap on it would, while a finger could press it: nothing covers
// it and no field is being typed in. The game's own keys (the guesses of High-Low) use it, so a
// key never does what the screen does not offer.
class KeyShortcut : public engine::ComponentOf<KeyShortcut> {
public:
    std::vector<std::string> keys;
    void update() override;
    // Presses button now if a tap at its middle would reach it.
    static bool pressIfReachable(engine::Node& button);
};
