// High-Low through the shipped main loop: an autoplayed session of five games on a fresh store,
// and a scripted cheat run to level 5 left through the pause panel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "highlow/autoplay.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "state/scene_values.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector rather than an error, so a run that wrote no
// log fails in the checks that look for its lines.
std::vector<std::string> lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Holds one run of the app: the constructor empties the directory and clears the statics, start()
// keeps the exit code and the log, and the destructor switches the autoplay options off again. The
// process id in the directory name keeps parallel test processes apart.
struct AppRun {
    fs::path dir;
    int rc = -1;
    std::vector<std::string> log;
    explicit AppRun(const std::string& name) : dir(fs::temp_directory_path() / (name + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("MINDI_ASSETS", MINDI_ASSETS_DIR, 1);
        GameManagerValues::mChips = 0;  // as in a new process
        HighLowAutoplay::sGamesOver = 0;
    }
    void start(std::vector<std::string> args) {
        args.insert(args.end(), {"--headless", "--quiet", "--data-dir", (dir / "data").string(), "--log",
                                 (dir / "log.txt").string()});
        rc = runApp(args);
        // The log is read only after the app has returned and the engine is reset. Quiet mode is
        // lifted here so that it does not carry over into later tests.
        engine::Engine::instance().reset();
        engine::Log::setQuiet(false);
        log = lines(dir / "log.txt");
    }
    // Runs even when an ASSERT leaves the test early, so autoplay, cheats and the game limit do
    // not leak into the next test.
    ~AppRun() {
        HighLowAutoplay::sAutoplay = false;
        HighLowAutoplay::sDevCheats = false;
        HighLowAutoplay::sQuitAfterGames = 0;
        fs::remove_all(dir);
    }
};

TEST(HighLowApp, FiveAutoplayedGamesOnAFreshStore) {
    AppRun run("mindi_hl_five_");
    run.start({"--scene", "HighLow", "--autoplay", "--seed", "11", "--quit-after-games", "5"});
    ASSERT_EQ(run.rc, 0);
    // In previous and current, -1 stands for no card, so a guess logged before two cards were
    // dealt fails the comparison below.
    int paid = 0, overs = 0, won = 0, collected = 0, best = 0, previous = -1, current = -1;
    for (const std::string& l : run.log) {
        int a = 0, b = 0, score = 0, w = 0, level = 0;
        char said[16], was[16], verdict[16], suit[16];
        if (l.rfind("HighLow start: 2 diamonds", 0) == 0) ++paid;
        // A deal shifts the cards along: after deals of 7 and 12, previous is 7 and current is 12,
        // so the guess line must read 7 -> 12 and say Higher. This relies on the new card's deal
        // line coming before the guess line that judges it.
        if (std::sscanf(l.c_str(), "HighLow deal %d %15[A-Za-z],", &a, suit) == 2) {
            previous = current;
            current = a;
        } else if (std::sscanf(l.c_str(), "HighLow guess %15s %d -> %d: %15s %15[a-z],", said, &a, &b, was, verdict) == 5) {
            EXPECT_EQ(a, previous) << l;
            EXPECT_EQ(b, current) << l;
            EXPECT_STREQ(was, b > a ? "Higher" : b < a ? "Lower" : "Equal") << l;
        } else if (std::sscanf(l.c_str(), "HighLow game over: level %d, score %d, winnings %d", &level, &score, &w) == 3) {
            ++overs;
            won += w;
            best = std::max(best, score);
        } else if (std::sscanf(l.c_str(), "HighLow collect %d chips", &w) == 1) {
            collected += w;
        } else if (l.rfind("HighLow level ", 0) == 0 && l.find(" cards") != std::string::npos) {
            // No guess may span two levels, so both cards are forgotten here.
            previous = current = -1;
        }
    }
    EXPECT_EQ(overs, 5);
    EXPECT_EQ(collected, won);
    // A separate store object reads the file back, so the checks see what was saved and not what
    // the app held in memory.
    engine::Store store;
    ASSERT_TRUE(store.open((run.dir / "data" / engine::Store::defaultFileName()).string()));
    // A fresh store begins with 10 diamonds and a paid start takes 2, so five paid games leave 0.
    // The default of -1 makes a missing key fail.
    EXPECT_EQ(store.getInt("Daimond", -1), 10 - 2 * paid);
    EXPECT_EQ(store.getInt("chips", -1), collected);
    EXPECT_EQ(store.getInt("highscore", -1), best);
    store.close();
}

TEST(HighLowApp, CheatRunToLevelFiveLeftThroughThePausePanel) {
    AppRun run("mindi_hl_cheat_");
    run.start({"--scene", "HighLow", "--autoplay", "--dev-cheats", "--seed", "4", "--script",
               std::string(MINDI_SOURCE_DIR) + "/tests/scripts/highlow_cheat.txt"});
    ASSERT_EQ(run.rc, 0);
    const int cards[] = {13, 26, 39, 52};
    for (int level = 1; level <= 4; ++level) {
        const std::string head = "HighLow level " + std::to_string(level) + ": ";
        auto it = std::find_if(run.log.begin(), run.log.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
        ASSERT_NE(it, run.log.end()) << head;
        // After the head come the suits, joined by commas without spaces, and then the card count,
        // so two extractions split them.
        std::istringstream in(it->substr(head.size()));
        std::string suits;
        int n = 0;
        in >> suits >> n;
        EXPECT_EQ(n, cards[level - 1]) << *it;
        // The set drops repeats, so its size equals the level only if no suit was dealt in twice.
        std::set<std::string> distinct;
        std::stringstream ss(suits);
        for (std::string s; std::getline(ss, s, ',');) distinct.insert(s);
        EXPECT_EQ(int(distinct.size()), level) << *it;
    }
    for (const char* a : {"achievement_your_first_suit", "achievement_halfway_there", "achievement_time_for_a_deck",
                          "achievement_luck_or_skill"})
        EXPECT_EQ(std::count(run.log.begin(), run.log.end(), std::string("Games service: unlock ") + a), 1) << a;
    // The expected score comes from the log itself: the search runs backwards to the last guess
    // line that has a score, and p + 8 skips the eight characters of ", score ". Without such a
    // line the text holds "?" and the check fails.
    EXPECT_NE(std::find(run.log.begin(), run.log.end(), "Games service: submit " +
                        [&] {
                            // the score at the pause: the last guess line's score
                            for (auto it = run.log.rbegin(); it != run.log.rend(); ++it)
                                if (auto p = it->find(", score "); it->rfind("HighLow guess", 0) == 0 && p != std::string::npos)
                                    return std::to_string(std::stoi(it->substr(p + 8)));
                            return std::string("?");
                        }() + " to leaderboard_highscores"),
              run.log.end());
    // Credited once, on the way out; the chips land in the store.
    int collects = 0, amount = 0;
    for (const std::string& l : run.log)
        if (std::sscanf(l.c_str(), "HighLow collect %d chips", &amount) == 1) ++collects;
    EXPECT_EQ(collects, 1);
    // The terms are one less than each level's card count, as the first card has nothing to be
    // guessed against: 126 guesses at 500 chips make a floor of 63,000.
    EXPECT_GE(amount, 500 * (12 + 25 + 38 + 51));
    engine::Store store;
    ASSERT_TRUE(store.open((run.dir / "data" / engine::Store::defaultFileName()).string()));
    EXPECT_EQ(store.getInt("chips", -1), amount);
    store.close();
}

} // namespace
