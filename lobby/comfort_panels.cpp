/*
 * Builds two lobby panels, options and game statistics, along with the round buttons that open
 * them, and runs them afterwards. buildComfortPanels creates the nodes once, hidden, and stores
 * pointers to the texts that will change. From then on a press changes the stored state first, and
 * refresh() then reads it back and rewrites those texts, so the panels keep no copy of an option
 * or a count. The exception is a change of language, which the settings panel remembers until it
 * closes and then has the whole scene rebuilt. The back key goes through closeOnBack, which undoes
 * one layer per press.
 */
#include "lobby/comfort_panels.h"

#include <string>

#include "lobby/title_layout.h"
#include "platform/catalogue.h"
#include "platform/engine.h"
#include "platform/text_util.h"
#include "presentation/dialogs.h"
#include "presentation/scene_build.h"
#include "state/language_choice.h"
#include "state/options.h"
#include "state/stakes.h"
#include "state/statistics.h"

using engine::Color;
using engine::Node;
using engine::Vec2;
namespace L = title_layout;

namespace {

using scene_build::place;
// Shared by every text below. Translations differ in length, so a text too long for its box
// shrinks first and is cut with an ellipsis only after that.
const scene_build::Labels<Vec2> label{{.color = L::kBodyText, .fit = engine::TextFit::ShrinkThenEllipsis}};

// A dimmed full-screen root taking every tap, and its panel with a title and a close cross.
Node& panelRoot(Node& parent, const std::string& name, const std::string& title, Vec2 size,
                std::function<void()> close, Node*& panelOut) {
    Node& root = place(parent, name, {0, 0}, {engine::Engine::kWidth, engine::Engine::kHeight});
    auto& dim = root.add<engine::Image>(engine::Picture{}, L::kDim);
    dim.raycastTarget = true;
    Node& panel = place(root, "Panel", {0, 0}, size);
    panel.add<engine::Image>(engine::Picture::asset(dialog_art::kPanelPicture)).raycastTarget = true;
    label(panel, "Title", title, 32, {0, size.y * dialog_art::kTitleBarCentre}, {size.x - 200, 56},
          dialog_art::kTitleColor, true);
    // The cross sits 110 units in from the panel's right edge whatever its width: x is 270 on the
    // 760-wide settings and 450 on the 1120-wide statistics.
    dialog_art::makeButton(panel, "CloseButton", "ui/icon_close.svg", "",
                           {size.x / 2 - 110, size.y * dialog_art::kTitleBarCentre, 0}, {52, 52}, std::move(close));
    // Hidden until open(). The caller goes on filling the panel through panelOut while it is
    // inactive.
    root.setActive(false);
    panelOut = &panel;
    return root;
}

std::string onOff(bool on) { return on ? engine::tr("ON") : engine::tr("OFF"); }
std::string playerText(bool expert) { return expert ? engine::tr("Expert") : engine::tr("Standard"); }
// Any stored value other than 150 or 200 reads as normal speed, so an unexpected number still
// gives a valid label.
std::string speedText(int percent) {
    switch (percent) {
    case 150: return "1.5x";
    case 200: return "2x";
    default: return "1x";
    }
}

} // namespace

// ---- Settings ----

void SettingsPanel::open() {
    refresh();
    if (mRoot) mRoot->setActive(true);
}

// The reload waits for the close so that the panel stays up while languages are being tried. The
// flag records a press, not a difference, so coming round to the first language again still
// rebuilds the scene. Keep the reload as the last step: this panel belongs to the scene being
// replaced.
void SettingsPanel::close() {
    if (mRoot) mRoot->setActive(false);
    if (mLanguageChanged) {
        mLanguageChanged = false;
        engine::Engine::instance().reloadScene();
    }
}

void SettingsPanel::refresh() {
    const options::Options o = options::load();
    if (mFourColour) mFourColour->setText(onOff(o.fourColour));
    if (mSpeed) mSpeed->setText(speedText(o.speedPercent));
    if (mLastTrick) mLastTrick->setText(onOff(o.showLastTrick));
    if (mKeyHints) mKeyHints->setText(onOff(o.keyboardHints));
    if (mPartner) mPartner->setText(playerText(o.expertPartner));
    if (mOpponents) mOpponents->setText(playerText(o.expertOpponents));
    if (mCardHint) mCardHint->setText(onOff(o.cardHint));
    if (mTurnTimer) mTurnTimer->setText(onOff(o.turnTimer));
    if (mLanguage) mLanguage->setText(language_choice::ownName(engine::currentLanguage()));
    // Each name is translated afresh from its stored English, never from the text on show, which
    // may already be in another language.
    for (auto& [text, english] : mNames) text->setText(engine::tr(english));
}

// The member pointer picks which option to turn over. The whole set is loaded just before and
// saved just after, so the other options keep their stored values.
void SettingsPanel::flip(bool options::Options::*option) {
    options::Options o = options::load();
    o.*option = !(o.*option);
    options::save(o);
    refresh();
}

void SettingsPanel::toggleFourColour() { flip(&options::Options::fourColour); }

// Speed is a number with several steps, so it cannot go through flip(); options::nextSpeed decides
// what follows the current percentage.
void SettingsPanel::nextSpeed() {
    options::Options o = options::load();
    o.speedPercent = options::nextSpeed(o.speedPercent);
    options::save(o);
    refresh();
}

void SettingsPanel::toggleLastTrick() { flip(&options::Options::showLastTrick); }

void SettingsPanel::toggleKeyHints() { flip(&options::Options::keyboardHints); }

void SettingsPanel::togglePartner() { flip(&options::Options::expertPartner); }

void SettingsPanel::toggleOpponents() { flip(&options::Options::expertOpponents); }

void SettingsPanel::toggleTurnTimer() { flip(&options::Options::turnTimer); }

void SettingsPanel::toggleCardHint() { flip(&options::Options::cardHint); }

void SettingsPanel::nextLanguage() {
    language_choice::next();
    mLanguageChanged = true;
    refresh();
}

// ---- Statistics ----

void StatisticsPanel::open() {
    // The counts are read on each opening, so games finished since the last one are included. The
    // question is hidden as well, so the panel opens on the table.
    refresh();
    if (mConfirm) mConfirm->setActive(false);
    if (mRoot) mRoot->setActive(true);
}

void StatisticsPanel::close() {
    if (mConfirm) mConfirm->setActive(false);
    if (mRoot) mRoot->setActive(false);
}

void StatisticsPanel::askReset() {
    if (mConfirm) mConfirm->setActive(true);
}

// The table is still on show behind the question, so it is refreshed here to display the counts
// after the reset.
void StatisticsPanel::confirmReset() {
    statistics::reset();
    if (mConfirm) mConfirm->setActive(false);
    refresh();
}

void StatisticsPanel::cancelReset() {
    if (mConfirm) mConfirm->setActive(false);
}

void StatisticsPanel::refresh() {
    for (int row = 0; row < kRows; ++row) {
        const statistics::Counts c = row < kTableCount ? statistics::forTable(row) : statistics::total();
        // The order must match the headers in buildComfortPanels, and the percent sign below
        // depends on the win rate staying at index 3.
        const int values[kColumns] = {c.played, c.won, c.lost(), c.winRatePercent(), c.streak, c.best, c.mindis, c.trumpTens};
        for (int col = 0; col < kColumns; ++col) {
            if (!mCells[row][col]) continue;
            std::string v = std::to_string(values[col]);
            if (col == 3) v += "%";
            mCells[row][col]->setText(v);
        }
    }
    if (mWithHints) {
        const statistics::Counts h = statistics::withHints();
        // The numbered places let a translation put the two counts in its own order. With 5 played
        // and 2 won the English reads "With hints: 5 played, 2 won".
        mWithHints->setText(engine::fill(engine::tr("With hints: {1} played, {2} won"),
                                         {std::to_string(h.played), std::to_string(h.won)}));
    }
}

// ---- Building ----

bool ComfortPanels::closeOnBack() {
    if (statistics && statistics->isOpen()) {
        // With the question showing, the first press only cancels it and the second closes the
        // panel. True tells the caller that the key has been used up.
        if (statistics->mConfirm && statistics->mConfirm->activeSelf()) statistics->cancelReset();
        else statistics->close();
        return true;
    }
    if (settings && settings->isOpen()) {
        settings->close();
        return true;
    }
    return false;
}

ComfortPanels buildComfortPanels(Node& sceneRoot, Vec2 settingsButtonPos, Vec2 statisticsButtonPos) {
    ComfortPanels out;
    // Both components live on this holder and not on their own roots, so hiding a root leaves its
    // component's node active.
    Node& holder = sceneRoot.addChild("Comforts");

    // Settings: a row for each option, a name and a button showing the value.
    auto& settings = holder.add<SettingsPanel>();
    SettingsPanel* sp = &settings;
    Node* panel = nullptr;
    settings.mRoot = &panelRoot(holder, "SettingsPanel", engine::tr("SETTINGS"), {760, 640}, [sp] { sp->close(); }, panel);
    // panelRoot makes the title without knowing about mNames, so it is registered here to follow a
    // change of language like the row names.
    if (Node* title = panel->find("Title"))
        if (auto* text = title->get<engine::Text>()) settings.mNames.emplace_back(text, "SETTINGS");
    // value is the address of the panel's field, which the loop below fills with the text it
    // creates; refresh() writes to it later.
    struct Row {
        const char* node;
        const char* name;
        engine::Text** value;
        std::function<void()> action;
    };
    const Row rows[] = {
        {"FourColour", engine::trLater("Four-colour cards"), &settings.mFourColour, [sp] { sp->toggleFourColour(); }},
        {"Speed", engine::trLater("Game speed"), &settings.mSpeed, [sp] { sp->nextSpeed(); }},
        {"LastTrick", engine::trLater("Show the last trick"), &settings.mLastTrick, [sp] { sp->toggleLastTrick(); }},
        {"KeyHints", engine::trLater("Keyboard hints"), &settings.mKeyHints, [sp] { sp->toggleKeyHints(); }},
        {"Partner", engine::trLater("Partner"), &settings.mPartner, [sp] { sp->togglePartner(); }},
        {"Opponents", engine::trLater("Opponents"), &settings.mOpponents, [sp] { sp->toggleOpponents(); }},
        {"CardHint", engine::trLater("Card hint (hold H or ?)"), &settings.mCardHint, [sp] { sp->toggleCardHint(); }},
        {"TurnTimer", engine::trLater("Turn timer"), &settings.mTurnTimer, [sp] { sp->toggleTurnTimer(); }},
        {"Language", engine::trLater("Language"), &settings.mLanguage, [sp] { sp->nextLanguage(); }},
    };
    float y = 150;  // nine rows inside the panel's frame, clear of the title bar
    // Rows run from y 150 down to -250 in steps of 50, the last ending at -275. A tenth would
    // reach -325, past the panel's lower edge at -320.
    for (const Row& r : rows) {
        Node& row = place(*panel, r.node, {0, y}, {640, 50});
        engine::Text& name = label(row, "Name", engine::tr(r.name), 26, {-110, 0}, {400, 44}, L::kBodyText, true,
                                   engine::Align::Left);
        settings.mNames.emplace_back(&name, r.name);
        // The button's own caption stays empty; a separate label on it carries the value and is
        // blank until the first refresh().
        Node& button = dialog_art::makeButton(row, "Button", "ui/button_blue.svg", "", {220, 0, 0}, {170, 46}, r.action);
        *r.value = &label(button, "Value", "", 24, {0, 2}, {160, 42}, Color::white(), true);
        y -= 50;
    }

    // Statistics: a row per table and the total; a reset with its confirmation.
    auto& stats = holder.add<StatisticsPanel>();
    StatisticsPanel* st = &stats;
    Node* spanel = nullptr;
    stats.mRoot = &panelRoot(holder, "StatisticsPanel", engine::tr("STATISTICS"), {1120, 640}, [st] { st->close(); }, spanel);
    const std::string headers[StatisticsPanel::kColumns] = {engine::tr("PLAYED"), engine::tr("WON"), engine::tr("LOST"),
                                                             engine::tr("WIN RATE"), engine::tr("STREAK"), engine::tr("BEST"),
                                                             engine::tr("MINDIS"), engine::tr("BY TRUMP")};
    // Names and numbers stay inside the frame's gold corners (about 90 units in from each side).
    const float tableX = -350, tableW = 200, colW = 88, firstX = tableX + tableW / 2 + colW / 2, top = 178, rowH = 46;
    // Column centres start at -206 and step by 88, so the eighth is at 410 and its box ends at
    // 452.
    for (int col = 0; col < StatisticsPanel::kColumns; ++col)
        label(*spanel, std::string("Head") + std::to_string(col), headers[col], 15, {firstX + colW * float(col), top},
              {colW - 4, 30}, L::kMutedText, true);
    for (int row = 0; row < StatisticsPanel::kRows; ++row) {
        const bool total = row == kTableCount;
        // The total is set 10 units further down to stand apart: table rows start at 132, and with
        // seven of them the total lies at -200.
        const float ry = top - rowH * float(row + 1) - (total ? 10 : 0);
        Node& line = place(*spanel, "Row" + std::to_string(row), {0, ry}, {1040, rowH - 4});
        if (total) line.add<engine::Image>(engine::Picture{}, L::kPillColour).cornerRadius = 12;
        // Capitals are made after translating, since the lookup needs the name as it is listed.
        // The total row must not index kTableNames, which has no entry for it.
        label(line, "Table", total ? engine::tr("ALL TABLES") : engine::toUpperUnicode(engine::tr(kTableNames[row])), 20, {tableX, 0}, {tableW, 40},
              total ? L::kGold : L::kBodyText, true, engine::Align::Left);
        for (int col = 0; col < StatisticsPanel::kColumns; ++col)
            stats.mCells[row][col] =
                &label(line, "Col" + std::to_string(col), "0", 22, {firstX + colW * float(col), 0}, {colW - 4, 40},
                       Color::white(), total);
    }
    // This only raises the question; the counts are cleared by the button inside it.
    dialog_art::makeButton(*spanel, "ResetButton", "ui/button_red.svg", engine::tr("RESET"), {0, -262, 0}, {200, 60},
                           [st] { st->askReset(); });
    stats.mWithHints = &label(*spanel, "WithHints", "", 18, {265, -262}, {340, 40}, L::kMutedText, false,
                              engine::Align::Right);
    Node& confirm = place(*spanel, "Confirm", {0, 0}, {1120, 640});
    // Covers the whole panel and takes its taps, so neither the cross nor RESET beneath can be
    // pressed until the question is answered.
    confirm.add<engine::Image>(engine::Picture{}, L::kDim).raycastTarget = true;
    Node& box = place(confirm, "Box", {0, 0}, {620, 300});
    box.add<engine::Image>(engine::Picture::asset("ui/panel_dark.svg")).raycastTarget = true;
    label(box, "Message", engine::tr("Reset every statistic?"), 28, {0, 50}, {560, 80}, Color::white(), true).wrap = true;
    dialog_art::makeButton(box, "YesButton", "ui/button_red.svg", engine::tr("RESET"), {-130, -70, 0}, {200, 60},
                           [st] { st->confirmReset(); });
    dialog_art::makeButton(box, "NoButton", "ui/button_green.svg", engine::tr("KEEP"), {130, -70, 0}, {200, 60},
                           [st] { st->cancelReset(); });
    confirm.setActive(false);
    stats.mConfirm = &confirm;

    // The two buttons, round like help and sound.
    auto roundButton = [&](const char* name, Vec2 pos, const char* iconAsset, std::function<void()> click) -> Node& {
        // Placed on the scene root, outside the holder, because these buttons belong to the lobby
        // and stay visible while the panels are hidden.
        Node& b = place(sceneRoot, name, pos, {L::kRoundButton, L::kRoundButton});
        b.add<engine::Image>(engine::Picture::asset("ui/button_round.svg"));
        b.add<engine::Button>(std::move(click));
        Node& icon = place(b, "Icon", {0, 0}, {34, 34});
        icon.add<engine::Image>(engine::Picture::asset(iconAsset));
        return b;
    };
    out.settingsButton = &roundButton("SettingsButton", settingsButtonPos, "ui/icon_settings.svg", [sp] { sp->open(); });
    out.statisticsButton = &roundButton("StatisticsButton", statisticsButtonPos, "ui/icon_trophy.svg", [st] { st->open(); });
    // Plain pointers into this scene's nodes: after a reload they must be replaced by those of a
    // new build.
    out.settings = &settings;
    out.statistics = &stats;
    return out;
}
