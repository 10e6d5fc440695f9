#pragma once
#include <string>
#include <vector>

// What the command line asks of a run.
struct Options {
    bool help = false, version = false;
    std::string scene = "TitleScene";
    bool headless = false;
    bool seedGiven = false;
    unsigned long long seed = 0;
    std::string dataDir, settingsFile, logFile;
    bool quiet = false;
    std::string screenshot;
    double after = -1;
    double timeStep = 1.0 / 60;
    std::string script;
    // The table, for starting it without the lobby.
    int table = 0;
    std::string mode = "cut";
    bool autoplay = false;
    // Who plays the partner's seat and the opponents' seats for this run: "expert" or
    // "standard"; empty: the settings panel's choice.
    std::string partner, opponents;
    bool devCheats = false;  // High-Low: every guess counts as right
    int quitAfterGames = 0;
    // How adverts end: "watch", "close" or "player"; empty: watch in headless and autoplay
    // runs (no run stalls on an advert), player in a window.
    std::string ads;
    // Headless only: shifts the game's clock by this many seconds.
    long long clockOffset = 0;
    std::string error;  // set when the command line cannot be used
};

Options parseOptions(const std::vector<std::string>& args);
const char* usageText();
