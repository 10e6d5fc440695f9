/*
 * Polls the store each frame and turns a change in what it reports into a message on a small
 * panel, which goes off again after kShowSeconds. The last trouble and the last moved-aside path
 * are remembered, so a lasting state is announced once and not every frame. installSaveNotice()
 * builds the nodes update() relies on: the component sits on the root, which stays on while its
 * child "Panel" is switched on and off.
 */
#include "presentation/save_notice.h"

#include "platform/engine.h"
#include "platform/time.h"

using engine::Store;

std::string SaveNotice::message(Store::Trouble trouble) {
    switch (trouble) {
    case Store::Trouble::SavesFailing: return "Progress cannot be saved (is the disk full?). Trying again...";
    case Store::Trouble::MemoryOnly: return "Running in memory: progress of this session will not be saved";
    case Store::Trouble::Reopening: return "Progress is kept in memory until the saved game can be opened. Trying again...";
    case Store::Trouble::None: break;
    }
    return {};
}

std::string SaveNotice::replacedMessage(const std::string& keptAs) {
    return "The saved game could not be read; a new one was started. The old file was kept as " + keptAs;
}

void SaveNotice::update() {
    const Store& store = Store::instance();
    const Store::Trouble now = store.trouble();
    engine::Node* panel = node().find("Panel");
    if (store.movedAsidePath() != replacedShown_) {
        // A damaged saved game replaced by a new one: the player would otherwise just see 0 chips.
        replacedShown_ = store.movedAsidePath();
        if (!replacedShown_.empty()) {
            shownSeconds_ = 0;
            if (label) label->setText(replacedMessage(replacedShown_));
            if (panel) panel->setActive(true);
            return;
        }
    }
    if (now != shownFor_) {
        // A new kind of trouble (or the end of one): say so once.
        shownFor_ = now;
        shownSeconds_ = 0;
        if (label) label->setText(message(now));
        if (panel) panel->setActive(now != Store::Trouble::None);
        return;
    }
    if (!panel || !panel->activeSelf()) return;
    // Unscaled time keeps the notice up equally long whatever the game's time scale. Each new
    // message sets the count back to 0, so one that comes 5 s into another still gets its full 8
    // s.
    shownSeconds_ += engine::Time::unscaledDeltaTime();
    if (shownSeconds_ >= kShowSeconds) panel->setActive(false);
}

engine::Node& installSaveNotice() {
    engine::Node& root = engine::Engine::instance().persistentRoot().addChild("SaveNotice");
    auto& notice = root.add<SaveNotice>();
    engine::Node& panel = root.addChild("Panel");
    // The centre lies 26 below the top edge and half the panel's height is 18, which leaves a gap
    // of 8 above it.
    panel.setLocalPosition({0, engine::Engine::kHeight / 2 - 26, 0});
    panel.setSize({660, 36});
    auto& back = panel.add<engine::Image>(engine::Picture{}, engine::Color(0.08f, 0.08f, 0.1f, 0.85f));
    back.cornerRadius = 12;
    engine::Node& text = panel.addChild("Text");
    text.setSize({640, 32});
    notice.label = &text.add<engine::Text>("", 18, engine::Color(1, 0.85f, 0.4f, 1));
    // A long path keeps its end, where the file's name is.
    notice.label->setFit(engine::TextFit::ShrinkThenEllipsis, 12, /*end=*/true);
    panel.setActive(false);
    return root;
}
