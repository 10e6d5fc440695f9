#pragma once
#include <cstdint>
#include <functional>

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
};

// The table code names the two enumerations on their own.
using CardSymbols = ConstantsNew::CardSymbols;
using FaceCards = ConstantsNew::FaceCards;
