/*
 * Turns the final counts into a result with its log line and prize, applies that result to the
 * player's chips and statistics, and picks the dialog a back press handles. No state is kept here:
 * settle takes what decide returned and writes through the caller's references.
 */
#include "table/score_card.h"

#include "state/wallet.h"
#include "table/rules.h"

namespace score_card {

Result decide(int ourScore, int theirScore, int ourMindiScore, int theirMindiScore, int lvlcount) {
    Result r;
    r.won = rules::isGameWon(ourScore, theirScore, ourMindiScore, theirMindiScore);
    if (r.won) {
        r.prize = rules::prizeForTable(lvlcount);
        // Two blanks before "and", as the game has always logged it.
        r.line = "Our team won with " + std::to_string(ourScore) + " hands  and " + std::to_string(ourMindiScore) +
                 " mindis";
    } else {
        r.line = "You Lost. They won " + std::to_string(theirMindiScore) + " mindis and " +
                 std::to_string(theirScore) + " hands";
    }
    return r;
}

void settle(const Result& result, int& chips, int& totalWins, int& winStreak) {
    if (!result.won) {
        // A loss leaves chips and total wins untouched.
        winStreak = 0;
        return;
    }
    winStreak = wallet::addSaturating(winStreak, 1);
    totalWins = wallet::addSaturating(totalWins, 1);
    wallet::creditChipsUnsaved(chips, result.prize);
}

BackKey backKeyAction(bool winShowing, bool lossShowing, bool quitShowing) {
    // With win and quit dialogs both showing, the first press closes the win dialog.
    if (winShowing) return BackKey::CloseWinDialog;
    if (lossShowing) return BackKey::CloseLossDialog;
    if (quitShowing) return BackKey::HideQuitDialog;
    return BackKey::ShowQuitDialog;
}

} // namespace score_card
