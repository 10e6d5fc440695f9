/*
 * Counts down the human's turn on a ring and builds the nodes that go with it. buildTurnTimer ties
 * the ring, tip, notice and game-over panel to one component and leaves them all switched off;
 * switching the ring's node on starts a count. Each update drains the ring by the clock time that
 * has passed, and with forfeits on an empty ring moves the static stage i from the notice to the
 * panel. The stage survives a switch-off and holds until resetStage puts it back to 1.
 */
#include "presentation/turn_timer.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/time.h"
#include "presentation/dialogs.h"
#include "state/own_keys.h"
#include "state/wallet.h"

void On_Eneble::onEnable() {
    // A missing tip returns before the flag is written, so the one showing per install is not used
    // up unseen.
    if (!forfeits || !tip || wallet::readInt(own_keys::opt_turn_timer_told) != 0) return;
    tip->setActive(true);
    wallet::write(own_keys::opt_turn_timer_told, 1);
}

void On_Eneble::update() {
    if (!cooldown) return;
    // The floor keeps a zero or negative waitTime from dividing by zero or refilling the ring;
    // such a ring empties within a millisecond.
    const float wait = waitTime > 0 ? waitTime : 1e-3f;
    // The clock, not the frame's step: a window that rested between frames still counts that time.
    const int64_t now = engine::Time::timeUs();
    // The first update after a switch-on has no earlier reading, so it takes the frame's step.
    // With a wait of 12, a gap of 600000 microseconds is 0.6 s and takes 0.05 off the fill.
    const int64_t passed = lastUs_ < 0 ? engine::Time::toUs(engine::Time::deltaTime()) : now - lastUs_;
    lastUs_ = now;
    cooldown->setFillAmount(cooldown->fillAmount() - float(double(passed) * 1e-6) / wait);
    if (cooldown->fillAmount() > 0) return;
    if (!forfeits) {
        cooldown->setFillAmount(1);
        return;
    }
    if (tip) tip->setActive(false);
    if (i == 1) {
        engine::Log::write("Turn timer: time out");
        if (Timeouttxt) Timeouttxt->setActive(true);
        // The refill gives a second full count: at the default 12 seconds the two make the 24 that
        // the tip names.
        i = 2;
        cooldown->setFillAmount(1);
    } else if (i == 2) {
        // The empty ring stays empty: the line is written once, when the panel comes up.
        if (Gameover && Gameover->activeSelf()) return;
        if (!Gameover && gameOverLogged_) return;
        engine::Log::write("Turn timer: game over");
        gameOverLogged_ = true;
        if (Gameover) Gameover->setActive(true);
    }
}

void On_Eneble::onDisable() {
    // Dropping the reading keeps time spent switched off out of the next count; 6 seconds away
    // would otherwise cost half of a 12-second ring.
    lastUs_ = -1;
    if (tip) tip->setActive(false);
    if (cooldown) cooldown->setFillAmount(1);
}

void On_Eneble::resetStage(engine::Node* timeoutNotice) {
    i = 1;
    if (timeoutNotice) timeoutNotice->setActive(false);
}

TurnTimerNodes buildTurnTimer(engine::Node& seat, engine::Node& overlay, std::function<void()> onLeave,
                              engine::Vec2 ringSize) {
    using engine::Color;
    engine::Node& timer = seat.addChild("TurnTimer");
    timer.setSize(ringSize);
    auto& ring = timer.add<engine::Image>(engine::Picture::asset("table/timer_ring.svg"));
    ring.fillMethod = engine::Image::Fill::Radial360;
    auto& t = timer.add<On_Eneble>();
    t.cooldown = &ring;
    timer.setActive(false);

    engine::Node& timeout = overlay.addChild("Timeout");
    timeout.setLocalPosition({0, -120, 0});
    timeout.setSize({520, 64});
    auto& bg = timeout.add<engine::Image>(engine::Picture::asset("ui/panel_dark.svg"));
    (void)bg;
    dialog_art::makeText(timeout, "Label", "TIME OUT! PLAY YOUR CARD", 28, {0, 0, 0}, {500, 56},
                         dialog_art::kTitleColor, true);
    timeout.setActive(false);
    t.Timeouttxt = &timeout;

    engine::Node& tip = overlay.addChild("TimerTip");
    tip.setLocalPosition({0, -120, 0});
    tip.setSize({640, 64});
    tip.add<engine::Image>(engine::Picture::asset("ui/panel_dark.svg"));
    dialog_art::makeText(tip, "Label", "Play within 24 seconds or the game is lost", 26, {0, 0, 0}, {610, 56},
                         dialog_art::kTextColor, true)
        .get<engine::Text>()
        ->wrap = false;
    tip.setActive(false);
    t.tip = &tip;

    engine::Node& over = overlay.addChild("GameOver");
    over.setSize({engine::Engine::kWidth, engine::Engine::kHeight});
    over.add<engine::Image>(engine::Picture{}, Color(0, 0, 0, 0.7f)).raycastTarget = true;
    engine::Node& panel = over.addChild("Panel");
    panel.setSize({660, 400});
    panel.add<engine::Image>(engine::Picture::asset(dialog_art::kPanelPicture)).raycastTarget = true;
    // The 400 repeats the panel's height, so the title stays on its bar only if both change
    // together.
    dialog_art::makeText(panel, "Title", "GAME OVER", 38, {0, 400 * dialog_art::kTitleBarCentre, 0}, {560, 60},
                         dialog_art::kTitleColor, true);
    dialog_art::makeText(panel, "Message", "You missed your turn twice, so the game cannot go on.", 30,
                         {0, 25, 0}, {560, 150});
    dialog_art::makeButton(panel, "LeaveButton", "ui/button_red.svg", "LEAVE TABLE", {0, -120, 0}, {300, 76},
                           std::move(onLeave));
    over.setActive(false);
    t.Gameover = &over;

    return {timer, timeout, over, tip};
}
