#pragma once
#include <string>

// What the table does with a finished game, apart from showing it: the result, its log line,
// the prize and the two statistics; and which dialog the back key deals with. Plain functions,
// so the controller only wires them to its dialogs and its store.
namespace score_card {

struct Result {
    bool won = false;
    int prize = 0;     // chips a win pays at this table; 0 for a loss or no table chosen
    std::string line;  // the result line for the log
};

// Mindis decide, hands when the mindis are level; equal counts are a win. `lvlcount` is the
// table index (0 General ... 6 New York; any other index pays nothing).
Result decide(int ourScore, int theirScore, int ourMindiScore, int theirMindiScore, int lvlcount);

// A win adds the prize to the working balance (stored with the table's next save) and raises
// both statistics; a loss zeroes the streak. Nothing wraps past the largest value.
void settle(const Result& result, int& chips, int& totalWins, int& winStreak);

// The message of an empty purse refilled when a new game starts.
inline constexpr const char* kRefillMessage = "Congratulations, you have been rewarded 10000 coins.";

// The back key at the table; the first case that matches wins. A missing dialog counts as not
// showing, so its case is skipped.
enum class BackKey {
    CloseWinDialog,   // dimming off, then closeWinDialog
    CloseLossDialog,  // dimming off, then closeLoseDialog
    HideQuitDialog,   // dimming off, quit dialog hidden
    ShowQuitDialog,   // dimming on, quit dialog shown
};
BackKey backKeyAction(bool winShowing, bool lossShowing, bool quitShowing);

} // namespace score_card
