#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

// Whether the platform reports any network (mobile data or a local network); no request is
// made. Lives in services/reachability.cpp.
bool platformNetworkReachable();

// Constants the whole game shares. A struct rather than a namespace so that the flags and
// numbers other scenes need (guest flag, chip sizes) can live beside the enumerations as
// static inline members.
struct ConstantsNew {
    // Suit of a Mindi card; None also means "no trump chosen yet".
    enum class CardSymbols : std::int32_t {
        Diamond = 0,
        Club = 1,
        Heart = 2,
        Spade = 3,
        None = 4,
    };

    // Rank name of a Mindi card; None is the joker, which no deck makes.
    enum class FaceCards : std::int32_t {
        Two = 2,
        Three = 3,
        Four = 4,
        Five = 5,
        Six = 6,
        Seven = 7,
        Eight = 8,
        Nine = 9,
        Ten = 10,
        Jack = 11,
        Queen = 12,
        King = 13,
        Ace = 14,
        None = 15,
    };

    // ---- Process-wide flags and numbers shared between scenes go below. ----

    // Guest play (no social login): the table then asks neither the game server nor the social
    // network. The lobby sets it on each way in.
    static inline bool IS_GUEST = true;
    // The local reachability check behind isNetworkReachable(); tests replace it.
    static inline std::function<bool()> networkReachableCheck = platformNetworkReachable;
    static bool isNetworkReachable() { return networkReachableCheck ? networkReachableCheck() : false; }

    // Chip denominations, their keys and picture names. Nothing reads them yet: the table's
    // chips are four fixed pictures.
    static constexpr int CHIP_1 = 1;
    static constexpr int CHIP_5 = 5;
    static constexpr int CHIP_25 = 25;
    static constexpr int CHIP_100 = 100;
    static constexpr int CHIP_500 = 500;
    static constexpr int CHIP_2K = 2000;
    static constexpr int CHIP_5K = 5000;
    static constexpr int CHIP_25K = 25000;
    // Key to picture name and key to value, smallest chip first.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> CHIPS_TO_SPRITE_NAME_MAP{{
        {"chip_1", "Chips1"}, {"chip_5", "Chips5"}, {"chip_25", "Chips25"}, {"chip_100", "Chips100"},
        {"chip_500", "Chips500"}, {"chip_2k", "Chips2k"}, {"chip_5k", "Chips5k"}, {"chip_25k", "Chips25k"},
    }};
    static constexpr std::array<std::pair<std::string_view, int>, 8> CHIPS_TO_VALUE_MAP{{
        {"chip_1", CHIP_1}, {"chip_5", CHIP_5}, {"chip_25", CHIP_25}, {"chip_100", CHIP_100},
        {"chip_500", CHIP_500}, {"chip_2k", CHIP_2K}, {"chip_5k", CHIP_5K}, {"chip_25k", CHIP_25K},
    }};
};

// The table code names the two enumerations on their own.
using CardSymbols = ConstantsNew::CardSymbols;
using FaceCards = ConstantsNew::FaceCards;
