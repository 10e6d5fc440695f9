#pragma once
// The seven tables: what each costs to enter and what a win there pays. The table list, the
// entry charge and the table's stake label all read these, so they can never disagree.

#include "platform/catalogue.h"

// Entry stakes of the six city tables, Delhi first (table index 1 .. 6).
inline constexpr int kCityStakes[6] = {500, 1000, 2500, 5000, 10000, 50000};

// The General table (index 0) always costs the same.
inline constexpr int kGeneralStake = 250;

// What a win pays, by table index 0 .. 6.
inline constexpr int kTablePrizes[7] = {500, 1000, 2000, 5000, 10000, 20000, 100000};

inline constexpr int kTableCount = 7;
// The table index when no table has been chosen.
inline constexpr int kNoTable = 50;

// Stake of a table index; 0 for an index that names no table (nothing is charged).
constexpr int tableStake(int index) {
    if (index == 0) return kGeneralStake;
    if (index >= 1 && index <= 6) return kCityStakes[index - 1];
    return 0;
}

// Win payout of a table index; 0 for an index that names no table (nothing is paid).
constexpr int tablePrize(int index) {
    return index >= 0 && index < kTableCount ? kTablePrizes[index] : 0;
}

// Display names and pictures, by table index. The names are shown through engine::tr.
inline constexpr const char* kTableNames[7] = {
    engine::trLater("General"),  engine::trLater("Delhi"),  engine::trLater("Dubai"),   engine::trLater("London"),
    engine::trLater("Thailand"), engine::trLater("Sydney"), engine::trLater("New York")};
inline constexpr const char* kTablePictures[7] = {
    "tables/table_general.svg", "tables/table_delhi.svg",    "tables/table_dubai.svg",
    "tables/table_london.svg",  "tables/table_thailand.svg", "tables/table_sydney.svg",
    "tables/table_newyork.svg",
};

static_assert(tableStake(1) == 500 && tableStake(6) == 50000 && tableStake(kNoTable) == 0);
