#pragma once
// The player's statistics of the Mindi table, per table and in total. They are our own: the
// game's "totalwins" and "streak" keep their meaning beside them.
#include <string>

namespace statistics {

struct Counts {
    int played = 0;
    int won = 0;
    int streak = 0;     // current run of wins
    int best = 0;       // longest run of wins
    int mindis = 0;     // tens our team took
    int trumpTens = 0;  // of those, tens taken by a trick won with a trump

    int lost() const { return played - won; }
    // Whole percent, rounded; 0 before the first game.
    int winRatePercent() const;
};

// One finished game at a table.
struct GameRecord {
    int table = 0;  // 0 General .. 6 New York; other indexes are not recorded
    bool won = false;
    int mindis = 0;
    int trumpTens = 0;
    bool hinted = false;  // the card hint was shown during the game: counted apart
};

Counts forTable(int table);
// Played, won, mindis and trump tens summed over the tables; the streaks run over all of them.
Counts total();

// Games in which the card hint was shown, every table together: played and won only. They
// are not in the tables' counts, which stay the player's own play.
Counts withHints();

// Adds a game to its table and to the total (a hinted one to withHints alone). Writes without flushing: the table's save of
// "totalwins" and "streak", which follows at once, flushes them together.
void record(const GameRecord& game);
// Every statistic back to nothing (the panel's reset, after its confirmation); flushed.
void reset();

} // namespace statistics
