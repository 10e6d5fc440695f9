#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

// Whether the platform reports any network (mobile data or a local network); no request is
// made. A loopback interface counts only when the game server, the probe and the graph are all
// on this machine (local play). Lives in services/reachability.cpp.
bool platformNetworkReachable();

// The game server's script: the configured base address followed by "/webserver/Trevu_Server.php".
// Read when used, so a settings file loaded at start-up (or by a test) applies.
struct ServerUrl {
    static constexpr const char* kScriptPath = "/webserver/Trevu_Server.php";
    std::string str() const;
    operator std::string() const { return str(); }
    friend std::string operator+(const ServerUrl& url, std::string_view tail) {
        return url.str() + std::string(tail);
    }
};

// Process-wide flags and numbers of the online side (guest flag, reachability, chip sizes).
// A struct rather than a namespace so that they read as ConstantsNew::IS_GUEST everywhere.
struct ConstantsNew {
    // Guest play (no social login): the table then asks neither the game server nor the social
    // network. The lobby sets it on each way in.
    static inline bool IS_GUEST = true;
    static inline const ServerUrl SERVER_URL{};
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
