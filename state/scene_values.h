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
    // The chips balance lives in three places:
    //  - the store's "chips" key (state/wallet.h): the balance that survives the process. Every
    //    write goes through wallet::, whose callers say which writes are flushed at once.
    //  - this working balance: read from the store by the lobby every frame (Level_Manager::update),
    //    by app start straight at a table or High-Low, and by the scratch card on entering. The
    //    lobby's stakes (Level_Manager), High-Low's winnings (GameManagerNew), the scratch card
    //    (Scratch_Manager) and the wheel (Spinner) change it and write the store at once; the
    //    table (GameManager) changes it with the game's result, a refill and its reward video in
    //    memory, and writes the store when it saves its statistics (its 500-chip bonus at once).
    //  - the lobby's copy (TitleSceneScript::mChips): what the lobby's bonuses (free chips, the
    //    social login's 500, the reward video) leave in the store; they credit the store itself,
    //    and the working balance follows on the lobby's next frame.
    // The counters on screen show the store: the lobby's, the table's (GameManager::update) and
    // the result dialogs' are rewritten from it every frame.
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
