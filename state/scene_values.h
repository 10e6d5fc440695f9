#pragma once
// Values that pass from one scene to the next. Each lives with the component that owns it in
// the game (the table's GameManager, the lobby's Level_Manager, the table's WinDialog); those
// components derive from these holders, so GameManager::mChips and Level_Manager::lvlcount read
// as before, while scenes that must not know each other read the holder itself.
#include "state/stakes.h"

struct GameManagerValues {
    static constexpr int CUT_MODE = 101;
    static constexpr int HIDE_MODE = 102;
    // Table mode chosen in the lobby: CUT_MODE or HIDE_MODE; 0 until one is chosen.
    static inline int mGameMode = 0;
    // The chips balance.
    static inline int mChips = 0;
};

struct Level_ManagerValues {
    // 0 General, 1 Delhi, 2 Dubai, 3 London, 4 Thailand, 5 Sydney, 6 New York, 50 none chosen.
    static inline int lvlcount = kNoTable;
    // Cleared with lvlcount when the table is left.
    static inline int LevelCount = 0;
};

struct WinDialogValues {
    // Mirrors the stored "ratecount": the win dialog counts up, the lobby's rate prompt reads it.
    static inline int ratecount = 0;
};
