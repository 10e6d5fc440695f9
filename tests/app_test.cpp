#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/options.h"
#include "app/script.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/text_util.h"
#include "table/game_manager.h"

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
        {{"--seed"}, false},
        {{"--seed", "-1"}, false},
        {{"--time-step", "0"}, false},
        {{"--quit-after-games", "0"}, false},
        {{"--frobnicate"}, false},
    };
    for (const auto& c : cases) {
        Options o = parseOptions(c.args);
        EXPECT_EQ(o.error.empty(), c.ok) << c.args.front() << ": " << o.error;
    }
    Options o = parseOptions(cases[0].args);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.scene, "OnlineGame");
    EXPECT_EQ(o.mode, "hide");
    EXPECT_EQ(o.table, 3);
    EXPECT_EQ(parseOptions({"--screenshot", "x.png"}).after, 0);  // a screenshot alone is taken at once
    EXPECT_EQ(parseOptions({}).scene, "TitleScene");
}

TEST(Script, ParsesStepsAndReportsTheBadLine) {
    Script ok;
    std::string err;
    EXPECT_TRUE(ok.parse("# walk\nwait 1.5\ntap Lobby/Play\nback\nkey Escape\ndump out.txt\nquit\n", &err)) << err;
    EXPECT_EQ(ok.secondsToNext(0), 0);
    Script bad;
    EXPECT_FALSE(bad.parse("wait 1\ntap\n", &err));
    EXPECT_NE(err.find("line 2"), std::string::npos);
    Script bad2;
    EXPECT_FALSE(bad2.parse("wait soon\n", &err));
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
    char magic[4] = {};
    in.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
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
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);  // the script dumps the last screen next to where it runs
    int rc = runApp({"--headless", "--quiet", "--seed", "5", "--autoplay", "--data-dir", (dir / "data").string(),
                     "--log", (dir / "log.txt").string(), "--script",
                     std::string(MINDI_SOURCE_DIR) + "/tests/scripts/lobby_walk.txt"});
    fs::current_path(cwd);
    engine::Engine::instance().reset();
    EXPECT_EQ(rc, 0);

    auto read = [](const fs::path& p) {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string log = read(dir / "log.txt");
    const std::string screen = read(dir / "walk_end.txt");
    EXPECT_NE(log.find("showScoreCard"), std::string::npos) << "a game was played";
    EXPECT_NE(screen.find("TopBar/Profile"), std::string::npos) << "the run ends in the lobby";
    engine::Store store;
    ASSERT_TRUE(store.open((dir / "data" / engine::Store::defaultFileName()).string()));
    const int chips = store.getInt("chips", -1);
    EXPECT_EQ(chips, 1000 - 250 + 500 * store.getInt("totalwins", 0));
    EXPECT_NE(screen.find("TopBar/Chips/Text [shown] text=\"" + engine::groupDigits(chips) + "\""), std::string::npos);
    store.close();
    fs::remove_all(dir);
}
