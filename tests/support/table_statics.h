#pragma once
// The table's process-wide values (mode, table, guest flag, chips, autoplay, the turn timer's
// stage, settings) as a fixture found them, put back when it goes: a table test may change any
// of them without leaving them to the next test. Hold one as a fixture member.
#include "platform/settings.h"
#include "presentation/turn_timer.h"
#include "services/constants_new.h"
#include "state/scene_values.h"
#include "table/game_manager.h"

class SavedTableStatics {
public:
    SavedTableStatics() = default;
    SavedTableStatics(const SavedTableStatics&) = delete;
    SavedTableStatics& operator=(const SavedTableStatics&) = delete;
    ~SavedTableStatics() {
        GameManagerValues::mGameMode = mode_;
        GameManagerValues::mChips = chips_;
        Level_ManagerValues::lvlcount = table_;
        ConstantsNew::IS_GUEST = guest_;
        GameManager::sAutoplay = autoplay_;
        GameManager::sQuitAfterGames = quitAfterGames_;
        On_Eneble::i = timerStage_;
        engine::Settings::setCurrent(settings_);
    }

private:
    int mode_ = GameManagerValues::mGameMode;
    int chips_ = GameManagerValues::mChips;
    int table_ = Level_ManagerValues::lvlcount;
    bool guest_ = ConstantsNew::IS_GUEST;
    bool autoplay_ = GameManager::sAutoplay;
    int quitAfterGames_ = GameManager::sQuitAfterGames;
    int timerStage_ = On_Eneble::i;
    engine::Settings settings_ = engine::Settings::current();
};
