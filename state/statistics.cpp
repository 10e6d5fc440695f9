/*
 * Keeps running counts of finished games in the store through wallet's typed reads and writes.
 * record reads the stored counts, changes them and writes them back, while forTable, total and
 * withHints build their Counts from the store on each call, so no copy is kept here. Hinted games
 * go to two keys of their own. record leaves the flush to its caller; reset flushes itself.
 */
#include "state/statistics.h"

#include <cmath>

#include "platform/store.h"
#include "state/own_keys.h"

namespace statistics {

namespace {
// The values are offsets into a table's six keys, so their order must match MINDI_STAT_KEYS.
enum Field { Played, Won, Streak, Best, Mindis, TrumpTens };

// Table 2 with Best is index 2 * 6 + 3 = 15. The index is not checked here; forTable and record
// check the table first.
const wallet::KeyInfo& key(int table, Field f) { return own_keys::kTableStats[std::size_t(table * own_keys::kStatFields + f)]; }
bool validTable(int table) { return table >= 0 && table < own_keys::kStatTables; }
int add(int a, int b) { return wallet::addSaturating(a, b); }
} // namespace

int Counts::winRatePercent() const {
    if (played <= 0) return 0;
    // 100.0 makes this a floating division: 2 wins in 3 games give 66.67, shown as 67.
    return int(std::lround(100.0 * won / played));
}

Counts forTable(int table) {
    Counts c;
    if (!validTable(table)) return c;
    c.played = wallet::readInt(key(table, Played));
    c.won = wallet::readInt(key(table, Won));
    c.streak = wallet::readInt(key(table, Streak));
    c.best = wallet::readInt(key(table, Best));
    c.mindis = wallet::readInt(key(table, Mindis));
    c.trumpTens = wallet::readInt(key(table, TrumpTens));
    return c;
}

Counts total() {
    Counts sum;
    for (int t = 0; t < own_keys::kStatTables; ++t) {
        const Counts c = forTable(t);
        sum.played = add(sum.played, c.played);
        sum.won = add(sum.won, c.won);
        sum.mindis = add(sum.mindis, c.mindis);
        sum.trumpTens = add(sum.trumpTens, c.trumpTens);
    }
    // Streaks cannot be summed: a win at Delhi and then one at Dubai is a streak of 1 at each
    // table but 2 overall.
    sum.streak = wallet::readInt(own_keys::stat_all_streak);
    sum.best = wallet::readInt(own_keys::stat_all_best);
    return sum;
}

Counts withHints() {
    Counts c;
    c.played = wallet::readInt(own_keys::stat_hint_played);
    c.won = wallet::readInt(own_keys::stat_hint_won);
    return c;
}

void record(const GameRecord& game) {
    if (!validTable(game.table)) return;
    // Returning here leaves the streaks alone: a hinted loss does not end a run and a hinted win
    // does not lengthen one.
    if (game.hinted) {
        wallet::write(own_keys::stat_hint_played, add(wallet::readInt(own_keys::stat_hint_played), 1));
        if (game.won) wallet::write(own_keys::stat_hint_won, add(wallet::readInt(own_keys::stat_hint_won), 1));
        return;
    }
    Counts c = forTable(game.table);
    c.played = add(c.played, 1);
    c.mindis = add(c.mindis, game.mindis);
    c.trumpTens = add(c.trumpTens, game.trumpTens);
    int allStreak = wallet::readInt(own_keys::stat_all_streak);
    int allBest = wallet::readInt(own_keys::stat_all_best);
    if (game.won) {
        c.won = add(c.won, 1);
        c.streak = add(c.streak, 1);
        allStreak = add(allStreak, 1);
    } else {
        c.streak = 0;
        allStreak = 0;
    }
    if (c.streak > c.best) c.best = c.streak;
    if (allStreak > allBest) allBest = allStreak;
    const int t = game.table;
    wallet::write(key(t, Played), c.played);
    wallet::write(key(t, Won), c.won);
    wallet::write(key(t, Streak), c.streak);
    wallet::write(key(t, Best), c.best);
    wallet::write(key(t, Mindis), c.mindis);
    wallet::write(key(t, TrumpTens), c.trumpTens);
    wallet::write(own_keys::stat_all_streak, allStreak);
    wallet::write(own_keys::stat_all_best, allBest);
}

void reset() {
    auto& store = engine::Store::instance();
    for (const auto& k : own_keys::kTableStats) store.deleteKey(std::string(k.key));
    store.deleteKey(std::string(own_keys::stat_all_streak.key));
    store.deleteKey(std::string(own_keys::stat_all_best.key));
    store.deleteKey(std::string(own_keys::stat_hint_played.key));
    store.deleteKey(std::string(own_keys::stat_hint_won.key));
    store.flush();
}

} // namespace statistics
