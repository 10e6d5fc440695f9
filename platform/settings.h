#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Addresses and identifiers of the outside services. Defaults live here and in
// assets/settings.toml (kept equal by a test); a file only overrides what it names.
struct Settings {
    // Base address of the game server, no trailing "/"; the client appends the script path.
    std::string gameServerUrl = "https://mindi-server.invalid";
    // Connectivity probe: a well-known public page over plain HTTP that answers with a body.
    std::string probeUrl = "http://www.google.com";
    // Ad-mediation application key (8 hexadecimal digits). Secret: never logged.
    std::string adAppKey;
    // The ad network: "simulated" (adverts drawn by the game itself) or "none" (nothing loads).
    std::string adNetwork = "simulated";
    // The simulated network: share of loads that fill (0 fails every load), seconds a load
    // takes, whether every show fails, seconds before an interstitial can be closed, length of
    // a rewarded video, and when its reward is reported: -1 before the close, 0 or more that
    // many seconds after it.
    double adFillRate = 1.0;
    double adLoadSeconds = 1;
    bool adShowFails = false;
    double adInterstitialCloseSeconds = 3;
    double adVideoSeconds = 15;
    double adRewardAfterCloseSeconds = -1;
    // The app's identifier in the store, for the rate link.
    std::string packageId = "com.mindi.cardgame";
    // Social graph base address, no trailing "/".
    std::string graphEndpoint = "https://graph.facebook.com";
    // Access token of the desktop social login (sent as a bearer token to the graph). Secret:
    // never logged. Empty: no social login on the desktop.
    std::string socialAccessToken;
    // Games-service identifiers, by the name of their constant ("achievement_close_call").
    std::map<std::string, std::string> achievementIds = emptyAchievementIds();
    std::string leaderboardId;

    // The eight achievement constants, in the order of their table.
    static const std::vector<std::string>& achievementNames();
    static constexpr const char* kLeaderboardName = "leaderboard_highscores";

    // Reads a TOML file. A missing or broken file gives the defaults, an error text and a log line;
    // a wrong or unknown key is logged and the rest of the file still applies.
    static Settings load(const std::string& tomlFile, std::string* error);
    // The largest settings file read; a larger one (or not a regular file) cannot be read.
    static constexpr std::uintmax_t kFileLimit = 1024 * 1024;
    // The same from text already read (assets inside an Android package cannot be opened as files).
    static Settings parse(std::string_view tomlText, std::string* error,
                          std::string_view sourceName = "settings.toml");

    static const Settings& current();
    static void setCurrent(Settings settings);

    // "" when the name is unknown or has no identifier.
    std::string achievementId(const std::string& name) const;
    // One loggable line; keys and credentials are masked.
    std::string describe() const;

private:
    static std::map<std::string, std::string> emptyAchievementIds();
};

} // namespace engine
