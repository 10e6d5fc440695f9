#pragma once
// The table's dialog panels, also used by the lobby. Each panel slides into view at local
// (0, 0, 0) in 0.3 s and parks above the screen at (0, 900, 0); none decides anything itself.
// Every dialog has a builder that makes its nodes, so any scene can place one.
#include <functional>
#include <memory>
#include <string>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/tween.h"
#include "platform/ui.h"

// A component whose behaviour lives in a shared base: this adds the clone for the real type.
template <class Derived, class Base>
class ComponentFrom : public Base {
public:
    std::unique_ptr<engine::Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// What every panel shares: the two positions, the slides and the showing flag, which changes
// when a slide starts, not when it ends. A dialog can be shown again while it is showing; it
// slides to the same place.
class DialogPanel : public engine::Component {
public:
    static constexpr engine::Vec3 kShownPosition{0, 0, 0};
    static constexpr engine::Vec3 kHiddenPosition{0, 900, 0};
    static constexpr double kSlideSeconds = 0.3;

    bool isShowing = false;

    // The object that moves.
    virtual engine::Node* panel() const = 0;

protected:
    // Switches the panel on and slides it to kShownPosition; `arrived` runs when it gets there.
    void slideIn(std::function<void()> arrived = {});
    // Slides to kHiddenPosition (local, or world for the mode chooser) and switches the panel
    // off once parked, unless it was shown again meanwhile.
    void slideOut(double seconds = kSlideSeconds, bool world = false);
};

// A panel with a title and a message.
class TextDialog : public DialogPanel {
public:
    engine::Node* mDialog = nullptr;
    engine::Node* mTitle = nullptr;  // no operation writes it
    engine::Node* mMessage = nullptr;
    engine::Node* panel() const override { return mDialog; }
};

// A short notice (the first-turn draw's).
class InfoDialog : public ComponentFrom<InfoDialog, TextDialog> {
public:
    void show(const std::string& title, const std::string& message);
    void show();
    void hide();
    void close() { hide(); }
    void onOk() { hide(); }
};

// A notice with an OK button, or without one.
class MessageBox : public ComponentFrom<MessageBox, TextDialog> {
public:
    engine::Node* mInfoMsg = nullptr;   // the text of a notice without a button
    engine::Node* mOkButton = nullptr;

    void show();
    // Without OK: mMessage hidden and emptied, the message in mInfoMsg.
    void show(const std::string& title, const std::string& message);
    // With OK: mInfoMsg emptied, the message in mMessage.
    void show(const std::string& message);
    void hide();
    void close() { hide(); }
    void onOk() { hide(); }
};

// The lobby's mode chooser; it alone hides to a world position, and faster.
class ChooseModeDialog : public ComponentFrom<ChooseModeDialog, TextDialog> {
public:
    static constexpr double kHideSeconds = 0.2;

    void show(const std::string& title, const std::string& message);
    void show();
    void hide();
    void close() { hide(); }
    void onOk() { hide(); }
};

// A waiting notice with a spinner and the table's stake label.
class ProgressDialog : public ComponentFrom<ProgressDialog, TextDialog> {
public:
    static constexpr double kSpinSeconds = 2.5;
    static constexpr const char* kGeneralBetLabel = "1,000 BET";  // grouped like every amount

    engine::Node* mProgressBar = nullptr;
    engine::Text* Bet = nullptr;
    // Stakes of the six city tables, set with the scene.
    int delhichips = 0, dubaichips = 0, londonchips = 0, thailandchips = 0, sydeychips = 0, newyorkchips = 0;

    void awake() override { DubbleBet(); }
    void show(const std::string& title, const std::string& message);
    // Each call starts one more endless spin; hide() stops none of them.
    void show(const std::string& message);
    void hide();
    // Adds nothing over hide().
    void close() { hide(); }
    void onOk() { hide(); }
    // The stake label from the chosen table; left as laid out for an unknown table.
    void DubbleBet();

private:
    void startSpin();
};

// Whether to leave the table.
class QuitDialog : public ComponentFrom<QuitDialog, DialogPanel> {
public:
    engine::Node* mQuitDialog = nullptr;
    engine::Node* panel() const override { return mQuitDialog; }

    void show();
    void hide();
    void onYes() { hide(); }
    void onNo() { hide(); }
};

// ---- Builders ----
// Each makes "<Name>" with its panel "<Name>/Panel" under parent, parked and switched off,
// with the texts and buttons of its kind; the caller keeps the returned root. Buttons whose
// action is not given call the dialog's own operation, so a dialog works on its own in a
// test scene as well as in the table and the lobby.

// The dimming background behind an open dialog: full screen, swallows taps, off.
engine::Node& buildDialogBackground(engine::Node& parent);
engine::Node& buildInfoDialog(engine::Node& parent);
// onOk: what the OK button calls (the box's own onOk when empty).
engine::Node& buildMessageBox(engine::Node& parent, std::function<void()> onOk = {});

// What the mode chooser's buttons call.
// Empty ones do nothing but the close.
struct ChooseModeActions {
    std::function<void()> onCutMode, onHideMode, onClose;
};
// onClose empty: the dialog's own close().
engine::Node& buildChooseModeDialog(engine::Node& parent, ChooseModeActions actions);
engine::Node& buildProgressDialog(engine::Node& parent);
// What a quit dialog asks; the table's by default.
struct QuitQuestion {
    std::string title = "LEAVE TABLE";
    std::string message = "Do you want to leave the table? The game in progress will be lost.";
};
// Empty actions: the dialog's own onYes / onNo.
engine::Node& buildQuitDialog(engine::Node& parent, std::function<void()> onYes = {},
                              std::function<void()> onNo = {}, const QuitQuestion& question = {});

// The shared look, for other panels built in the same style (the result dialogs, the
// turn timer's panels).

namespace dialog_art {

inline constexpr engine::Color kTextColor = engine::Color::rgba8(246, 238, 255);
inline constexpr engine::Color kTitleColor = engine::Color::rgba8(255, 214, 102);
inline constexpr const char* kPanelPicture = "ui/dialog.svg";
// Height of the title bar's centre, as a fraction of the panel's height.
inline constexpr float kTitleBarCentre = 0.396f;
// The two jewels on the title bar: their centres sit this fraction of the panel's width in from
// each side, and each is this fraction of the width across (the art is 760 wide).
inline constexpr float kJewelInset = 44.f / 760.f;
inline constexpr float kJewelWidth = 18.f / 760.f;
inline constexpr engine::Vec2 kCloseButtonSize{56, 56};
// Where a panel's close cross goes: on the title bar, just inside the right-hand jewel.
engine::Vec3 closeButtonPosition(engine::Vec2 panelSize);

struct Parts {
    engine::Node& root;
    engine::Node& panel;
};

void setText(engine::Node* node, const std::string& text);
// "<rootName>" with its panel "Panel" (the dialog picture, taking taps), parked and off.
Parts makeDialog(engine::Node& parent, const std::string& rootName, engine::Vec2 size);
engine::Node& makeText(engine::Node& parent, const std::string& name, const std::string& text, float fontSize,
                       engine::Vec3 position, engine::Vec2 box, engine::Color color = kTextColor, bool bold = false);
engine::Node& makeButton(engine::Node& parent, const std::string& name, const std::string& picture,
                         const std::string& label, engine::Vec3 position, engine::Vec2 size,
                         std::function<void()> onClick);

} // namespace dialog_art
