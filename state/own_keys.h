#pragma once
// Keys of our own, beside the catalogue of the game's keys in state/wallet.h: the player's
// options, the statistics, the window's place and rewards earned but not collected yet. Same
// fields as the catalogue; every name starts with opt_, stat_, win_ or due_ so it can never meet
// a key of the game.
#include <array>

#include "state/wallet.h"

namespace own_keys {
using wallet::KeyInfo;
using wallet::KeyType;
using wallet::Persist;

// ---- Options (lobby settings panel) ----
inline constexpr KeyInfo opt_four_colour{"opt_four_colour", KeyType::Int, 0, "", Persist::Flushed};
// Game speed in percent: 100, 150 or 200.
inline constexpr KeyInfo opt_speed{"opt_speed", KeyType::Int, 100, "", Persist::Flushed};
inline constexpr KeyInfo opt_last_trick{"opt_last_trick", KeyType::Int, 1, "", Persist::Flushed};
inline constexpr KeyInfo opt_key_hints{"opt_key_hints", KeyType::Int, 1, "", Persist::Flushed};
// Who plays the partner's seat and the opponents' seats: 0 the fixed choice, 1 the expert.
inline constexpr KeyInfo opt_partner{"opt_partner", KeyType::Int, 0, "", Persist::Flushed};
inline constexpr KeyInfo opt_opponents{"opt_opponents", KeyType::Int, 0, "", Persist::Flushed};
// The card hint at the table: 0 off, 1 on.
inline constexpr KeyInfo opt_card_hint{"opt_card_hint", KeyType::Int, 0, "", Persist::Flushed};
// The turn timer: 1 on (the game is lost when it runs out twice), 0 off (it only shows the turn).
inline constexpr KeyInfo opt_turn_timer{"opt_turn_timer", KeyType::Int, 1, "", Persist::Flushed};
// 1 once the table has said what the turn timer does (it says so once per install).
inline constexpr KeyInfo opt_turn_timer_told{"opt_turn_timer_told", KeyType::Int, 0, "", Persist::Flushed};
// The player's language: "en", "hi" or "gu"; empty until the first start has chosen one.
inline constexpr KeyInfo opt_language{"opt_language", KeyType::String, 0, "", Persist::Flushed};

// ---- Window place "x,y,w,h" (desktop only; headless runs never touch it) ----
inline constexpr KeyInfo win_place{"win_place", KeyType::String, 0, "", Persist::Flushed};

// ---- Rewards earned by a video whose success panel was not collected yet (1 while due) ----
inline constexpr KeyInfo due_free_chips{"due_free_chips", KeyType::Int, 0, "", Persist::Flushed};
inline constexpr KeyInfo due_free_diamonds{"due_free_diamonds", KeyType::Int, 0, "", Persist::Flushed};

// ---- Statistics, per table index 0 .. 6 ----
// Written with the table's save of "totalwins" and "streak", which flushes them.
#define MINDI_STAT_KEYS(T)                                                                     \
    KeyInfo{"stat_t" #T "_played", KeyType::Int, 0, "", Persist::ByWriter},                      \
        KeyInfo{"stat_t" #T "_won", KeyType::Int, 0, "", Persist::ByWriter},                     \
        KeyInfo{"stat_t" #T "_streak", KeyType::Int, 0, "", Persist::ByWriter},                  \
        KeyInfo{"stat_t" #T "_best", KeyType::Int, 0, "", Persist::ByWriter},                    \
        KeyInfo{"stat_t" #T "_mindis", KeyType::Int, 0, "", Persist::ByWriter},                  \
        KeyInfo{"stat_t" #T "_trumptens", KeyType::Int, 0, "", Persist::ByWriter}
inline constexpr int kStatFields = 6;  // played, won, streak, best, mindis, trumptens
inline constexpr int kStatTables = 7;
inline constexpr std::array<KeyInfo, kStatFields * kStatTables> kTableStats{
    MINDI_STAT_KEYS(0), MINDI_STAT_KEYS(1), MINDI_STAT_KEYS(2), MINDI_STAT_KEYS(3),
    MINDI_STAT_KEYS(4), MINDI_STAT_KEYS(5), MINDI_STAT_KEYS(6),
};
#undef MINDI_STAT_KEYS
// The streaks over every table (a streak goes on from one table to the next).
inline constexpr KeyInfo stat_all_streak{"stat_all_streak", KeyType::Int, 0, "", Persist::ByWriter};
inline constexpr KeyInfo stat_all_best{"stat_all_best", KeyType::Int, 0, "", Persist::ByWriter};
// Games played with the card hint shown, every table together.
inline constexpr KeyInfo stat_hint_played{"stat_hint_played", KeyType::Int, 0, "", Persist::ByWriter};
inline constexpr KeyInfo stat_hint_won{"stat_hint_won", KeyType::Int, 0, "", Persist::ByWriter};

// Every key of our own.
inline constexpr auto kOwnCatalogue = [] {
    std::array<KeyInfo, 13 + kTableStats.size() + 4> all{};
    std::size_t i = 0;
    for (const KeyInfo& k : {opt_four_colour, opt_speed, opt_last_trick, opt_key_hints, opt_partner, opt_opponents,
                             opt_card_hint, opt_turn_timer, opt_turn_timer_told, opt_language, win_place, due_free_chips,
                             due_free_diamonds})
        all[i++] = k;
    for (const KeyInfo& k : kTableStats) all[i++] = k;
    all[i++] = stat_all_streak;
    all[i++] = stat_all_best;
    all[i++] = stat_hint_played;
    all[i++] = stat_hint_won;
    return all;
}();

} // namespace own_keys
