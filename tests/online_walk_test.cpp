// The online way in, end to end: the game's own main loop with a settings file naming a local
// mindi-server, the scripted walk through PLAY ONLINE to the table, and the seats it dumps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "services/constants_new.h"
#include "services/native_platform.h"
#include "services/social_sdk.h"
#include "table/game_manager.h"
#include "tests/support/server_process.h"

namespace {

namespace fs = std::filesystem;

// Runs the whole program once through runApp against a server process and then checks the files
// the run leaves behind. The database, the account and the server come first, because the settings
// file needs the server's address and the account's token. The run changes state shared by the
// process, such as the current directory, the engine and the settings, and this is put back before
// the results are checked. read() gives an empty string for a file it cannot open, so a missing
// seat dump fails at the search for the first seat.
std::string read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OnlineWalk, PlayOnlineSeatsTheAccountAndThreeServerProfiles) {
    testsupport::TempDir dir;
    const std::string db = dir.path + "/db.sqlite";
    ASSERT_EQ(testsupport::runServer({"--db", db, "--import", std::string(MINDI_SOURCE_DIR) + "/server/seed"}, dir.path)
                  .exitCode,
              0);
    const auto account = testsupport::runServer(
        {"--db", db, "--add-account", "Christopher",
         "--picture", std::string(MINDI_SOURCE_DIR) + "/server/seed/pictures/profile_000.png"},
        dir.path);
    const auto [id, token] = testsupport::accountFrom(account.out);
    ASSERT_FALSE(token.empty()) << account.err;
    // Declared after dir and so destroyed before it: the process has ended by the time its
    // directory goes.
    testsupport::ServerProcess server({"--db", db, "--port", "0"}, dir.path);

    const std::string settings = dir.path + "/settings.toml";
    // The temporary stream closes at the end of this statement, so the file is complete when
    // runApp reads it.
    std::ofstream(settings) << "[network]\ngame_server_url = \"" << server.url() << "\"\nprobe_url = \"" << server.url()
                            << "/health\"\n[social]\ngraph_endpoint = \"" << server.url()
                            << "/graph\"\naccess_token = \"" << token << "\"\n";

    setenv("MINDI_ASSETS", MINDI_ASSETS_DIR, 1);
    // The run puts the settings from its own file in place of these, so they are kept for later
    // tests.
    const engine::Settings saved = engine::Settings::current();
    // A static value that an earlier test in this process may have changed.
    GameManager::mChips = 0;
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path);  // the script writes its dump and screenshots here
    const int rc = runApp({"--headless", "--quiet", "--seed", "3", "--data-dir", dir.path + "/data", "--settings",
                           settings, "--log", dir.path + "/game.log", "--script",
                           std::string(MINDI_SOURCE_DIR) + "/tests/scripts/online_walk.txt"});
    fs::current_path(cwd);
    // The clean-up stands before the checks because a failed ASSERT further down leaves the test
    // at once and would skip it.
    engine::Engine::instance().reset();
    engine::Log::setFile("");
    engine::Log::setQuiet(false);
    engine::Settings::setCurrent(saved);
    social::SocialSdk::setInstance(nullptr);
    native::NativePlatform::setInstance(nullptr);
    ConstantsNew::IS_GUEST = true;
    EXPECT_EQ(rc, 0);

    const std::string seats = read(dir.path + "/online_table.txt");
    std::vector<std::string> names;
    for (const char* seat : {"YourBase", "LeftPlayer", "TopPlayer", "RightPlayer"}) {
        // The key ends with the opening quote, so the name runs from there to the next quote. It
        // includes the shown mark, so a hidden label does not match.
        const std::string key = std::string("Table/") + seat + "/Name [shown] text=\"";
        const size_t at = seats.find(key);
        ASSERT_NE(at, std::string::npos) << seat << "\n" << seats;
        const size_t start = at + key.size();
        names.push_back(seats.substr(start, seats.find('"', start) - start));
    }
    // Christopher has eleven characters, so the label keeps nine and adds three dots.
    EXPECT_EQ(names[0], "Christoph...");
    const std::string seed = read(std::string(MINDI_SOURCE_DIR) + "/server/seed/profiles.tsv");
    // The line break before and the tab after make this match a whole name, not a piece of a
    // longer one. The header has no line break before it and cannot match.
    for (size_t k = 1; k < 4; ++k)
        EXPECT_NE(seed.find("\n" + names[k] + "\t"), std::string::npos) << names[k] << " is a server profile";
    EXPECT_TRUE(fs::exists(dir.path + "/online_table.png"));
    EXPECT_TRUE(fs::exists(dir.path + "/online_login_panel.png"));
    EXPECT_EQ(read(dir.path + "/game.log").find(token), std::string::npos) << "no token in the log";
    EXPECT_EQ(server.errors().find(token), std::string::npos) << "nor in the server's";
}

} // namespace
