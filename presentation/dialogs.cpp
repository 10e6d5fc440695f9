/*
 * Builds the game's dialogs as node trees and slides them in and out. Each dialog is a root node
 * carrying its component, with a "Panel" child built inactive at the hidden position. A show call
 * sets isShowing, writes any text it was given and lets slideIn switch the panel on and move it;
 * hide clears isShowing and calls slideOut. The panel goes off only when that move completes with
 * isShowing still false, so both calls change the flag first. The builders fill in the node
 * pointers the show methods use.
 */
#include "presentation/dialogs.h"
#include "platform/text_util.h"

#include <cmath>

#include "state/scene_values.h"
#include "state/stakes.h"
#include "platform/catalogue.h"
#include "platform/engine.h"

using engine::Color;
using engine::Node;
using engine::Vec2;
using engine::Vec3;

// ---- Sliding ----

void DialogPanel::slideIn(std::function<void()> arrived) {
    Node* p = panel();
    if (!p) return;
    // Builders leave the panel inactive and slideOut switches it off again, so it has to be on
    // before it moves.
    p->setActive(true);
    // A slide still running (a quick hide and show) gives way to this one.
    engine::Tweens::kill(*p);
    // Only the end point is given: the start is read when the tween starts, so a panel caught
    // halfway out turns back from where it is.
    auto tween = engine::Tweens::moveLocal(*p, kShownPosition, kSlideSeconds);
    if (arrived) tween->onComplete(std::move(arrived));
}

// With `world` set, kHiddenPosition is taken as a world position, otherwise as one relative to the
// root, so the two can end in different places when the root is off the origin.
void DialogPanel::slideOut(double seconds, bool world) {
    Node* p = panel();
    if (!p) return;
    engine::Tweens::kill(*p);
    auto tween = world ? engine::Tweens::move(*p, kHiddenPosition, seconds)
                       : engine::Tweens::moveLocal(*p, kHiddenPosition, seconds);
    // The tween dies with the panel, which dies with this component's node.
    tween->onComplete([this] {
        // A show during the slide sets isShowing again, and the panel must then stay on.
        if (isShowing) return;
        if (Node* q = panel()) q->setActive(false);
    });
}

// ---- InfoDialog ----

void InfoDialog::show(const std::string&, const std::string& message) {
    // The first string is unnamed and dropped: the title keeps what the builder wrote.
    isShowing = true;
    dialog_art::setText(mMessage, message);
    slideIn();
}

// Writes nothing, so the panel comes back with the last message, or with the builder's empty one.
void InfoDialog::show() {
    isShowing = true;
    slideIn();
}

void InfoDialog::hide() {
    isShowing = false;
    slideOut();
}

// ---- MessageBox ----

void MessageBox::show() {
    // Both texts and the button stay as the last call left them; straight after building that
    // means two empty texts and an active OK button.
    isShowing = true;
    slideIn();
}

// A notice without a button. Its text goes to mInfoMsg, whose box runs from y -140 to 100 and so
// reaches into the OK button's -160 to -90; hence the button is switched off.
void MessageBox::show(const std::string&, const std::string& message) {
    isShowing = true;
    if (mMessage) {
        mMessage->setActive(false);
        dialog_art::setText(mMessage, "");
    }
    if (mInfoMsg) {
        mInfoMsg->setActive(true);
        dialog_art::setText(mInfoMsg, message);
    }
    if (mOkButton) mOkButton->setActive(false);
    slideIn();
}

// A message answered with OK: switches back on what the notice form switched off. mInfoMsg is only
// emptied and may stay active, as it then has no text to draw over mMessage.
void MessageBox::show(const std::string& message) {
    isShowing = true;
    dialog_art::setText(mInfoMsg, "");
    if (mMessage) {
        dialog_art::setText(mMessage, message);
        mMessage->setActive(true);
    }
    if (mOkButton) mOkButton->setActive(true);
    slideIn();
}

void MessageBox::hide() {
    isShowing = false;
    slideOut();
}

// ---- ChooseModeDialog ----

void ChooseModeDialog::show(const std::string&, const std::string& message) {
    isShowing = true;
    dialog_art::setText(mMessage, message);
    slideIn();
}

void ChooseModeDialog::show() {
    isShowing = true;
    slideIn();
}

void ChooseModeDialog::hide() {
    isShowing = false;
    // The other hide methods here use slideOut's defaults; this one has its own duration and a
    // world target.
    slideOut(kHideSeconds, true);
}

// ---- ProgressDialog ----

void ProgressDialog::show(const std::string&, const std::string& message) {
    // This form does not start the spinner; it turns only if the one-string form has run before.
    isShowing = true;
    dialog_art::setText(mMessage, message);
    slideIn();
}

void ProgressDialog::show(const std::string& message) {
    isShowing = true;
    slideIn();
    dialog_art::setText(mMessage, message);
    startSpin();
}

void ProgressDialog::hide() {
    isShowing = false;
    slideOut();
}

// lvlcount 1 to 6 picks a stake and 0 a fixed label; any other value leaves the text as it was. At
// 3, for instance, londonchips is used, which the builder took from kCityStakes[2].
void ProgressDialog::DubbleBet() {
    if (!Bet) return;
    int stake = 0;
    switch (Level_ManagerValues::lvlcount) {
    case 0: Bet->setText(kGeneralBetLabel); return;
    case 1: stake = delhichips; break;
    case 2: stake = dubaichips; break;
    case 3: stake = londonchips; break;
    case 4: stake = thailandchips; break;
    case 5: stake = sydeychips; break;
    case 6: stake = newyorkchips; break;
    default: return;
    }
    Bet->setText(engine::fill(engine::tr("{1} BET"), {engine::groupDigits(stake)}));
}

void ProgressDialog::startSpin() {
    if (!mProgressBar) return;
    // Each spin adds its own angle to whatever the spinner shows, so two spins turn it twice
    // as fast (hide() stops none of them).
    engine::NodeRef bar = mProgressBar->ref();
    // Shared, so that the angle lasts between calls and copies of the setter see the same one;
    // each spin has its own.
    auto last = std::make_shared<float>(0.f);
    auto spin = engine::Tweens::to(
        [] { return 0.f; },
        [bar, last](float turned) {
            Node* n = bar.get();
            if (!n) return;
            // From 340 to 350 the step is 10. If the next value is 5, the count has restarted and
            // the step is 5, not -345.
            float delta = turned >= *last ? turned - *last : turned;  // a new turn began at 0
            *last = turned;
            Vec3 e = n->localEulerAngles();
            // 355 + 10 gives 365, stored as 5, so the angle does not grow turn after turn.
            e.z = std::fmod(e.z + delta, 360.f);
            n->setLocalEulerAngles(e);
        },
        360.f, kSpinSeconds, mProgressBar);
    // Linear keeps the speed even and the value rising within a turn; an ease that swings back
    // would be taken for a new turn by the setter.
    spin->setEase(engine::Ease::Linear).setLoops(-1, engine::LoopType::Restart);
}

// ---- QuitDialog ----

void QuitDialog::show() {
    isShowing = true;
    slideIn();
}

void QuitDialog::hide() {
    isShowing = false;
    slideOut();
}

// ---- Builders ----

namespace dialog_art {

// Measured from the panel's centre. kJewelInset reaches from the right edge to the jewel's middle,
// as a share of the width, so half of kJewelWidth more gives its left edge. The button's centre
// lies a gap of 12 and half its own width further left.
engine::Vec3 closeButtonPosition(Vec2 panelSize) {
    const float jewelLeft = panelSize.x / 2 - panelSize.x * (kJewelInset + kJewelWidth / 2);
    return {jewelLeft - 12 - kCloseButtonSize.x / 2, panelSize.y * kTitleBarCentre, 0};
}

// Does nothing for a null node or one without a Text, so callers can pass a pointer that was never
// filled in.
void setText(Node* node, const std::string& text) {
    if (!node) return;
    if (auto* t = node->get<engine::Text>()) t->setText(text);
}

Parts makeDialog(Node& parent, const std::string& rootName, Vec2 size) {
    Node& root = parent.addChild(rootName);
    Node& panel = root.addChild("Panel");
    panel.setSize(size);
    auto& img = panel.add<engine::Image>(engine::Picture::asset(kPanelPicture));
    img.raycastTarget = true;  // taps on the panel never reach the table beneath
    // Parked at slideOut's target, so the first slideIn has the full way to travel.
    panel.setLocalPosition(DialogPanel::kHiddenPosition);
    // Only the panel goes off; the root, which carries the component, is left on.
    panel.setActive(false);
    return {root, panel};
}

Node& makeText(Node& parent, const std::string& name, const std::string& text, float fontSize, Vec3 position,
               Vec2 box, Color color, bool bold) {
    Node& n = parent.addChild(name);
    n.setLocalPosition(position);
    n.setSize(box);
    auto& t = n.add<engine::Text>(text, fontSize, color, engine::Align::Center);
    // Wrapped text is neither shrunk nor cut: fitted() uses TextFit::None for it. A caller that
    // wants a fit has to clear wrap, as makeButton does.
    t.wrap = true;
    t.bold = bold;
    return n;
}

Node& makeButton(Node& parent, const std::string& name, const std::string& picture, const std::string& label,
                 Vec3 position, Vec2 size, std::function<void()> onClick) {
    Node& b = parent.addChild(name);
    b.setLocalPosition(position);
    b.setSize(size);
    b.add<engine::Image>(engine::Picture::asset(picture));
    b.add<engine::Button>(std::move(onClick));
    // An empty label adds no child, as with the close button, which is only an icon.
    if (!label.empty()) {
        // One line that shrinks to the button's width: a wrapped label spills out of the art.
        Node& l = makeText(b, "Label", label, size.y * 0.42f, {0, 2, 0}, {size.x * 0.9f, size.y}, Color::white(), true);
        auto& t = *l.get<engine::Text>();
        t.outline = Color::rgba8(0, 0, 0, 140);
        t.wrap = false;
        // On a button 70 high the label starts at 29.4 and may shrink to 16.8 before it ends in an
        // ellipsis.
        t.setFit(engine::TextFit::ShrinkThenEllipsis, size.y * 0.24f);
    }
    return b;
}

namespace {
Node& makeTitle(Node& panel, const std::string& text) {
    // Needs the panel's size, which makeDialog has set by now. A panel 660 wide gives the title
    // 540, leaving 60 free on each side.
    float h = panel.size().y;
    Node& t = makeText(panel, "Title", text, 34, {0, h * kTitleBarCentre, 0}, {panel.size().x - 120, 60},
                       kTitleColor, true);
    return t;
}
} // namespace

} // namespace dialog_art

using namespace dialog_art;

Node& buildDialogBackground(Node& parent) {
    Node& bg = parent.addChild("DialogBG");
    bg.setSize({engine::Engine::kWidth, engine::Engine::kHeight});
    auto& img = bg.add<engine::Image>(engine::Picture{}, Color(0, 0, 0, 0.62f));
    img.raycastTarget = true;
    // slideIn and slideOut switch only the panel, so this node has to be switched on and off
    // separately.
    bg.setActive(false);
    return bg;
}

// The panel gets no button, so closing it takes a call to hide() from elsewhere.
Node& buildInfoDialog(Node& parent) {
    auto [root, panel] = makeDialog(parent, "InfoDialog", {620, 330});
    auto& c = root.add<InfoDialog>();
    c.mDialog = &panel;
    c.mTitle = &makeTitle(panel, "MINDI");
    c.mMessage = &makeText(panel, "Message", "", 32, {0, -30, 0}, {540, 200}, kTextColor, true);
    return root;
}

Node& buildMessageBox(Node& parent, std::function<void()> onOk) {
    auto [root, panel] = makeDialog(parent, "MessageBox", {660, 400});
    auto& c = root.add<MessageBox>();
    c.mDialog = &panel;
    c.mTitle = &makeTitle(panel, engine::tr("MESSAGE"));
    c.mMessage = &makeText(panel, "Message", "", 30, {0, 20, 0}, {580, 180});
    c.mInfoMsg = &makeText(panel, "InfoMsg", "", 30, {0, -20, 0}, {580, 240});
    MessageBox* box = &c;
    // The fallback holds a plain pointer to the component. That works because the button sits
    // below the node carrying the component.
    if (!onOk) onOk = [box] { box->onOk(); };
    c.mOkButton = &makeButton(panel, "OkButton", "ui/button_green.svg", "OK", {0, -125, 0}, {220, 70}, onOk);
    return root;
}

Node& buildChooseModeDialog(Node& parent, ChooseModeActions actions) {
    auto [root, panel] = makeDialog(parent, "ChooseModeDialog", {720, 436});
    auto& c = root.add<ChooseModeDialog>();
    c.mDialog = &panel;
    c.mTitle = &makeTitle(panel, engine::tr("SELECT MODE"));
    c.mMessage = &makeText(panel, "Message", engine::tr("How shall the trump be chosen?"), 28, {0, 90, 0}, {620, 60});
    ChooseModeDialog* dlg = &c;
    // Only closing has a fallback; an empty onCutMode or onHideMode is handed to its button as it
    // is.
    if (!actions.onClose) actions.onClose = [dlg] { dlg->close(); };
    makeButton(panel, "CutModeButton", "ui/button_blue.svg", engine::tr("CUT MODE"), {-160, -10, 0}, {270, 84},
               std::move(actions.onCutMode));
    makeButton(panel, "HideModeButton", "ui/button_green.svg", engine::tr("HIDE MODE"), {160, -10, 0}, {270, 84},
               std::move(actions.onHideMode));
    makeText(panel, "CutModeHint", engine::tr("The first card played off-suit sets the trump"), 20, {-160, -100, 0},
             {280, 80});
    makeText(panel, "HideModeHint", engine::tr("The first player hides a card: its suit is the trump"), 20, {160, -100, 0},
             {280, 80});
    Node& close = makeButton(panel, "CloseButton", "ui/icon_close.svg", "", closeButtonPosition(panel.size()),
                             kCloseButtonSize, std::move(actions.onClose));
    (void)close;
    return root;
}

Node& buildProgressDialog(Node& parent) {
    auto [root, panel] = makeDialog(parent, "ProgressDialog", {600, 364});
    auto& c = root.add<ProgressDialog>();
    c.mDialog = &panel;
    c.mTitle = &makeTitle(panel, engine::tr("PLEASE WAIT"));
    c.mMessage = &makeText(panel, "Message", "", 30, {0, 50, 0}, {520, 80});
    Node& spinner = panel.addChild("ProgressBar");
    spinner.setLocalPosition({0, -40, 0});
    spinner.setSize({76, 76});
    spinner.add<engine::Image>(engine::Picture::asset("ui/icon_spinner.svg"));
    // startSpin turns this node and binds its tween to it, so the endless spin ends with the node.
    c.mProgressBar = &spinner;
    Node& bet = makeText(panel, "Bet", "", 30, {0, -125, 0}, {400, 44}, kTitleColor, true);
    // Here the Text itself is kept, not its node; it stays empty until DubbleBet writes to it.
    c.Bet = bet.get<engine::Text>();
    // The order matters: index 0 serves level 1 in DubbleBet and index 5 serves level 6.
    c.delhichips = kCityStakes[0];
    c.dubaichips = kCityStakes[1];
    c.londonchips = kCityStakes[2];
    c.thailandchips = kCityStakes[3];
    c.sydeychips = kCityStakes[4];
    c.newyorkchips = kCityStakes[5];
    return root;
}

// Title and message are fixed here: show() takes no text and no pointer to either is kept, so
// another question needs another dialog.
Node& buildQuitDialog(Node& parent, std::function<void()> onYes, std::function<void()> onNo,
                      const QuitQuestion& question) {
    auto [root, panel] = makeDialog(parent, "QuitDialog", {660, 400});
    auto& c = root.add<QuitDialog>();
    c.mQuitDialog = &panel;
    makeTitle(panel, question.title);
    makeText(panel, "Message", question.message, 30, {0, 25, 0}, {560, 150});
    QuitDialog* dlg = &c;
    // Each answer falls back by itself, so a caller may pass just one of the two.
    if (!onYes) onYes = [dlg] { dlg->onYes(); };
    if (!onNo) onNo = [dlg] { dlg->onNo(); };
    makeButton(panel, "YesButton", "ui/button_red.svg", engine::tr("YES"), {-140, -120, 0}, {220, 70}, std::move(onYes));
    makeButton(panel, "NoButton", "ui/button_green.svg", engine::tr("NO"), {140, -120, 0}, {220, 70}, std::move(onNo));
    return root;
}
