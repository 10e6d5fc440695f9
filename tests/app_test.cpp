#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/options.h"
#include "app/script.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/text_util.h"
#include "platform/time.h"
#include "support/loopback_server.h"
#include "table/game_manager.h"
#include "table/random_change_manager.h"

namespace fs = std::filesystem;

TEST(Options, ReadsTheCommandLineAndRejectsBadValues) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    const Case cases[] = {
        {{"--headless", "--seed", "7", "--scene", "OnlineGame", "--mode", "hide", "--table", "3"}, true},
        {{"--quit-after-games", "50", "--autoplay", "--time-step", "0.05"}, true},
        {{"--screenshot", "x.png"}, true},
        {{"--mode", "sideways"}, false},
        {{"--table", "9"}, false},
        {{"--table", "6"}, true},
        {{"--table", "50"}, false},  // "no table chosen" is the lobby's, not a table to start at
        {{"--table", "-1"}, false},
        {{"--seed"}, false},
        {{"--seed", "-1"}, false},
        {{"--time-step", "0"}, false},
        {{"--quit-after-games", "0"}, false},
        {{"--frobnicate"}, false},
        // Numbers are whole texts of their type's range; times finite and bounded; paths not empty.
        {{"--quit-after-games", "2147483647"}, true},
        {{"--quit-after-games", "2147483648"}, false},
        {{"--quit-after-games", "4294967296"}, false},
        {{"--quit-after-games", "4294967297"}, false},
        {{"--quit-after-games", "5x"}, false},
        {{"--quit-after-games", " 5"}, false},
        {{"--seed", "18446744073709551615"}, true},
        {{"--seed", "18446744073709551616"}, false},
        {{"--table", "4294967299"}, false},
        {{"--time-step", "0.001"}, true},
        {{"--time-step", "1e-300"}, false},
        {{"--time-step", "nan"}, false},
        {{"--time-step", "1.5"}, false},
        {{"--after", "86400"}, true},
        {{"--after", "inf"}, false},
        {{"--after", "86401"}, false},
        {{"--after", "-1"}, false},
        {{"--after", "2s"}, false},
        {{"--data-dir", ""}, false},
        {{"--log", ""}, false},
        {{"--settings", ""}, false},
        {{"--script", ""}, false},
        {{"--screenshot", ""}, false},
    };
    for (const auto& c : cases) {
        Options o = parseOptions(c.args);
        EXPECT_EQ(o.error.empty(), c.ok) << c.args.front() << " " << (c.args.size() > 1 ? c.args[1] : "") << ": " << o.error;
        if (!c.ok && c.args.front() != "--frobnicate") {
            EXPECT_NE(o.error.find(c.args.front()), std::string::npos) << "the error names the option: " << o.error;
        }
    }
    EXPECT_EQ(parseOptions({"--quit-after-games", "2147483647"}).quitAfterGames, 2147483647);
    Options o = parseOptions(cases[0].args);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.scene, "OnlineGame");
    EXPECT_EQ(o.mode, "hide");
    EXPECT_EQ(o.table, 3);
    EXPECT_EQ(parseOptions({"--screenshot", "x.png"}).after, 0);  // a screenshot alone is taken at once
    EXPECT_EQ(parseOptions({}).scene, "TitleScene");
    EXPECT_NE(std::string(usageText()).find("--table N              table index when starting at the table, 0 to 6"),
              std::string::npos);
}

// An autoplayed city table that loses its connection has nobody to tap Leave: the run ends
// with status 3 once the probe has failed its tries, instead of waiting for ever.
TEST(App, AutoplayAtACityTableWithoutAConnectionEndsWithStatusThree) {
    const fs::path dir = fs::temp_directory_path() / ("mindi_offline_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("MINDI_ASSETS", (std::string(MINDI_ASSETS_DIR)).c_str(), 1);
    std::ofstream(dir / "settings.toml") << "[network]\nprobe_url = \"http://127.0.0.1:"
                                         << testsupport::LoopbackServer::unusedPort() << "/\"\n";
    const std::string log = (dir / "log.txt").string();
    const int rc = runApp({"--headless", "--quiet", "--seed", "2", "--data-dir", (dir / "data").string(), "--settings",
                           (dir / "settings.toml").string(), "--log", log, "--scene", "OnlineGame", "--table", "2",
                           "--autoplay", "--quit-after-games", "3"});
    engine::Engine::instance().reset();
    engine::Log::setFile("");
    engine::Log::setQuiet(false);
    engine::Time::setTimeScale(1);
    GameManager::sAutoplay = false;
    GameManager::sQuitAfterGames = 0;
    Random_Change_Manager::sGiveUpAfterTries = 0;
    EXPECT_EQ(rc, 3);
    std::ifstream in(log);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(text.find("Connection lost: the table waits"), std::string::npos);
    const size_t gaveUp = text.find("Autoplay: no connection after 30 tries of the probe");
    ASSERT_NE(gaveUp, std::string::npos);
    EXPECT_NE(text.find("saveTableStats", gaveUp), std::string::npos) << "the table is left as Leave leaves it";
    fs::remove_all(dir);
}

TEST(Script, ParsesStepsAndReportsTheBadLine) {
    Script ok;
    std::string err;
    EXPECT_TRUE(ok.parse("# walk\nwait 1.5\ntap Lobby/Play\nback\nkey Escape\ndump out.txt\nquit\n", &err)) << err;
    // The first step is due at once, even though it is itself a wait of 1.5 seconds.
    EXPECT_EQ(ok.secondsToNext(0), 0);
    Script bad;
    // The tap has no target. It stands on the second line, and the error must give that number.
    EXPECT_FALSE(bad.parse("wait 1\ntap\n", &err));
    EXPECT_NE(err.find("line 2"), std::string::npos);
    // Half-read numbers such as "1abc", values that are not finite and a blank argument are all
    // refused, as is 86401, one above the limit.
    for (const char* wait : {"soon", "inf", "1e300", "1abc", "-5", "nan", "86401", " "}) {
        Script bad2;
        EXPECT_FALSE(bad2.parse(std::string("wait ") + wait + "\n", &err)) << wait;
    }
    // Both ends of the range, 0 and 86400, are allowed, and fractions are too.
    Script edges;
    EXPECT_TRUE(edges.parse("wait 0\nwait 86400\nwait 0.25\n", &err)) << err;
}

// Command lines that cannot run are refused with status 2 before anything is made on disk; a
// dump that cannot be written ends the run with status 1.
TEST(App, BadCommandLinesTouchNothingAndAFailedDumpExitsOne) {
    const fs::path dir = fs::temp_directory_path() / ("mindi_refuse_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("MINDI_ASSETS", (std::string(MINDI_SOURCE_DIR) + "/assets").c_str(), 1);
    const std::string data = (dir / "data").string();
    {
        std::ofstream(dir / "bad.txt") << "wait 1abc\n";
        std::ofstream(dir / "dump.txt") << "dump " << (dir / "missing" / "screen.txt").string() << "\n";
        std::ofstream big(dir / "big.toml");
        big << "# " << std::string(1024 * 1024, 'x') << "\n";
        big.close();
        fs::copy_file(dir / "big.toml", dir / "big.txt");
    }
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A screenshot over a link to a device: the link is not replaced nor removed.
    fs::create_symlink("/dev/full", dir / "full.png");
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--script", (dir / "bad.txt").string()}, 2},
        {{"--script", (dir / "nowhere.txt").string()}, 2},
        {{"--scene", "NoSuchScene"}, 2},
        {{"--quit-after-games", "4294967296"}, 2},
        {{"--data-dir", ""}, 2},
        // Named files are regular files of at most 1 MiB; the settings too must be readable.
        {{"--script", dir.string()}, 2},
        {{"--script", "/dev/zero"}, 2},
        {{"--script", (dir / "fifo").string()}, 2},
        {{"--script", (dir / "big.txt").string()}, 2},
        {{"--settings", (dir / "nowhere.toml").string()}, 2},
        {{"--settings", dir.string()}, 2},
        {{"--settings", "/dev/zero"}, 2},
        {{"--settings", (dir / "big.toml").string()}, 2},
        {{"--screenshot", dir.string()}, 2},
        {{"--screenshot", (dir / "fifo").string()}, 2},
        {{"--screenshot", (dir / "full.png").string()}, 2},
        {{"--screenshot", (dir / "missing" / "shot.png").string()}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--quiet", "--data-dir", data};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(runApp(args), c.status) << c.args.front();
        engine::Engine::instance().reset();
        EXPECT_FALSE(fs::exists(data)) << c.args.front() << ": nothing is made on disk";
    }
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_TRUE(fs::is_symlink(dir / "full.png"));
    EXPECT_EQ(runApp({"--headless", "--quiet", "--data-dir", data, "--script", (dir / "dump.txt").string()}), 1);
    engine::Engine::instance().reset();
    engine::Log::setQuiet(false);
    fs::remove_all(dir);
}

// A screenshot that cannot be written says so even under --quiet, and what was at its place
// stays as it was; one that can replaces the file whole.
TEST(App, AScreenshotReplacesItsFileWholeOrLeavesItAlone) {
    const fs::path dir = fs::temp_directory_path() / ("mindi_shot_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("MINDI_ASSETS", (std::string(MINDI_ASSETS_DIR)).c_str(), 1);
    // A name so long that no temporary name beside it fits in the folder: the write must fail.
    const fs::path tooLong = dir / (std::string(250, 'n') + ".png");
    const fs::path earlier = dir / "earlier.png";
    for (const fs::path& p : {tooLong, earlier}) std::ofstream(p) << "an earlier picture";
    auto run = [&](const fs::path& shot) {
        testing::internal::CaptureStderr();
        const int rc = runApp({"--headless", "--quiet", "--seed", "1", "--data-dir", (dir / "data").string(),
                               "--screenshot", shot.string()});
        engine::Engine::instance().reset();
        engine::Log::setQuiet(false);
        return std::pair{rc, testing::internal::GetCapturedStderr()};
    };
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    const auto [failed, failedSaid] = run(tooLong);
    EXPECT_EQ(failed, 1);
    EXPECT_NE(failedSaid.find("cannot write the screenshot " + tooLong.string()), std::string::npos) << failedSaid;
    EXPECT_TRUE(read(tooLong) == "an earlier picture") << "the earlier file stays";

    const auto [written, writtenSaid] = run(earlier);
    EXPECT_EQ(written, 0) << writtenSaid;
    EXPECT_EQ(read(earlier).substr(1, 3), "PNG");
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u) << "no temporary file is left";
    fs::remove_all(dir);
}

// The shipped executable's main loop, in process: a headless run writes a screenshot of the
// start scene and keeps its saved game in the data directory it was given.
TEST(App, HeadlessScreenshotOfTheStartScene) {
    fs::path dir = fs::temp_directory_path() / ("mindi_app_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("MINDI_ASSETS", (std::string(MINDI_ASSETS_DIR)).c_str(), 1);
    std::string shot = (dir / "shot.png").string();
    GameManager::mGameMode = 0;  // as in a new process
    int rc = runApp({"--headless", "--quiet", "--seed", "1", "--data-dir", (dir / "data").string(), "--screenshot",
                     shot, "--after", "2"});
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(GameManager::mGameMode, 0) << "from the lobby no table mode is chosen until the mode dialog";
    std::ifstream in(shot, std::ios::binary);
    // Starts as zeros, so a missing or empty screenshot fails the comparison instead of reading
    // undefined bytes. In a PNG file the three letters follow one leading byte, hence the offset
    // of 1.
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    // The store must appear under the directory given on the command line.
    EXPECT_TRUE(fs::exists(dir / "data" / engine::Store::defaultFileName()));
    engine::Engine::instance().reset();
    engine::Log::setQuiet(false);
    fs::remove_all(dir);
}

// The walk a player makes, scripted: lobby, General table, cut mode, a game, back, leave. The
// run ends in the lobby with status 0 and the lobby shows the balance the table stored.
TEST(App, ScriptedWalkFromTheLobbyToTheTableAndBack) {
    fs::path dir = fs::temp_directory_path() / ("mindi_walk_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("MINDI_ASSETS", (std::string(MINDI_ASSETS_DIR)).c_str(), 1);
    GameManager::mChips = 0;  // as in a new process: an earlier run in this one left its balance
    // The working directory belongs to the whole process, so it is saved here and put back right
    // after the run.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);  // the script dumps the last screen next to where it runs
    int rc = runApp({"--headless", "--quiet", "--seed", "5", "--autoplay", "--data-dir", (dir / "data").string(),
                     "--log", (dir / "log.txt").string(), "--script",
                     std::string(MINDI_SOURCE_DIR) + "/tests/scripts/lobby_walk.txt"});
    fs::current_path(cwd);
    engine::Engine::instance().reset();
    EXPECT_EQ(rc, 0);

    // A file that cannot be opened reads as an empty text, so the searches below fail as ordinary
    // expectations.
    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string log = read(dir / "log.txt");
    const std::string screen = read(dir / "walk_end.txt");
    EXPECT_NE(log.find("showScoreCard"), std::string::npos) << "a game was played";
    EXPECT_NE(screen.find("TopBar/Profile"), std::string::npos) << "the run ends in the lobby";
    // A separate store object reads the file back after the engine has been reset, so the values
    // come from disk and not from what the run held in memory.
    engine::Store store;
    ASSERT_TRUE(store.open((dir / "data" / engine::Store::defaultFileName()).string()));
    const int chips = store.getInt("chips", -1);
    // The number of wins depends on how the game went, so the expected balance is worked out from
    // the stored wins: none gives 750 and one gives 1250.
    EXPECT_EQ(chips, 1000 - 250 + 500 * store.getInt("totalwins", 0));
    // The dump shows the balance with grouped digits, so the number is formatted the same way
    // before the search.
    EXPECT_NE(screen.find("TopBar/Chips/Text [shown] text=\"" + engine::groupDigits(chips) + "\""), std::string::npos);
    store.close();
    fs::remove_all(dir);
}
