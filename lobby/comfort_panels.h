#pragma once
// The lobby's panels of our own: the settings (gear) and the statistics (trophy). Each is a
// full-screen root that dims the lobby, opened by its button and closed by its cross or the
// back key.
#include <functional>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/ui.h"
#include "state/options.h"

class SettingsPanel : public engine::ComponentOf<SettingsPanel> {
public:
    engine::Node* mRoot = nullptr;
    engine::Text* mFourColour = nullptr;
    engine::Text* mSpeed = nullptr;
    engine::Text* mLastTrick = nullptr;
    engine::Text* mKeyHints = nullptr;
    engine::Text* mPartner = nullptr;
    engine::Text* mOpponents = nullptr;
    engine::Text* mCardHint = nullptr;
    engine::Text* mTurnTimer = nullptr;
    engine::Text* mLanguage = nullptr;
    // The panel's own texts with their English, shown again in a new language at once.
    std::vector<std::pair<engine::Text*, std::string>> mNames;

    void open();
    void close();
    bool isOpen() const { return mRoot && mRoot->activeSelf(); }

    void toggleFourColour();
    void nextSpeed();
    void toggleLastTrick();
    void toggleKeyHints();
    void togglePartner();
    void toggleOpponents();
    void toggleCardHint();
    void toggleTurnTimer();
    // English -> हिन्दी -> ગુજરાતી: the panel changes at once, the scene behind it when the
    // panel closes (it is built again in the new language).
    void nextLanguage();

    // The shown values, from the store.
    void refresh();

private:
    // An on/off option turned over, stored and shown.
    void flip(bool options::Options::*option);
    bool mLanguageChanged = false;
};

class StatisticsPanel : public engine::ComponentOf<StatisticsPanel> {
public:
    static constexpr int kRows = 8;  // seven tables and the total
    static constexpr int kColumns = 8;

    engine::Node* mRoot = nullptr;
    engine::Node* mConfirm = nullptr;  // "reset every statistic?"
    engine::Text* mCells[kRows][kColumns] = {};
    engine::Text* mWithHints = nullptr;  // games played with the card hint, counted apart

    void open();
    void close();
    bool isOpen() const { return mRoot && mRoot->activeSelf(); }
    void askReset();
    void confirmReset();
    void cancelReset();

    void refresh();
};

// Builds both panels and their two buttons (under the sound toggle) into the lobby. The back
// key closes them first: the returned function closes whichever is open and says whether one was.
struct ComfortPanels {
    SettingsPanel* settings = nullptr;
    StatisticsPanel* statistics = nullptr;
    engine::Node* settingsButton = nullptr;
    engine::Node* statisticsButton = nullptr;
    bool closeOnBack();
};
ComfortPanels buildComfortPanels(engine::Node& sceneRoot, engine::Vec2 settingsButtonPos, engine::Vec2 statisticsButtonPos);
