// The desktop window's place between runs: "win_place" as "x,y,w,h", a place off every display
// ignored, and headless runs leaving the key alone. (The installed tree has its own ctest,
// tests/scripts/install_test.sh.)
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/sdl/sdl_front.h"
#include "platform/window_place.h"
#include "table/game_manager.h"

namespace fs = std::filesystem;
using engine::WindowPlace;

// Accepted texts must give the expected place and rejected ones nullopt. Spaces around a number
// are tolerated, while a missing, extra or empty field, a letter or a fraction rejects the whole
// text, so a damaged key never gives half a place.
TEST(WindowPlace, ReadsOnlyFourWholeNumbersWithASensibleSize) {
    struct Case {
        const char* text;
        std::optional<WindowPlace> expect;
    };
    // The rows sit on both sides of the limits: 320 x 180 is accepted and a width of 319 is not. A
    // width of 99999 and an x of 1000000 fail although they fit an int, and 99999999999 does not
    // fit in 32 bits at all.
    const Case cases[] = {
        {"100,50,1280,720", WindowPlace{100, 50, 1280, 720}},
        {" -1920 , 0 ,800, 600 ", WindowPlace{-1920, 0, 800, 600}},
        {"0,0,320,180", WindowPlace{0, 0, 320, 180}},
        {"", std::nullopt},
        {"100,50,1280", std::nullopt},
        {"100,50,1280,720,1", std::nullopt},
        {"100,50,1280,720,", std::nullopt},
        {"a,50,1280,720", std::nullopt},
        {"100,50,1280.5,720", std::nullopt},
        {"100,50,0,720", std::nullopt},
        {"100,50,319,720", std::nullopt},
        {"100,50,1280,-720", std::nullopt},
        {"100,50,99999,720", std::nullopt},
        {"99999999999,50,1280,720", std::nullopt},
        {"1000000,50,1280,720", std::nullopt},
    };
    for (const Case& c : cases) {
        // The quotes make the empty text and the padded one visible in a failure message.
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(engine::parseWindowPlace(c.text), c.expect);
        // Accepted places must also survive being written and read again. For " -1920 , 0 ,800,
        // 600 " the comparison is between places, not texts, since formatting drops the spaces.
        if (c.expect) EXPECT_EQ(engine::parseWindowPlace(engine::formatWindowPlace(*c.expect)), c.expect);
    }
    // The exact text is pinned here because the round trip above would also pass if the formatter
    // added spaces, which the parser accepts.
    EXPECT_EQ(engine::formatWindowPlace({-10, 20, 1280, 720}), "-10,20,1280,720");
}

TEST(WindowPlace, APlaceOffEveryDisplayIsNotUsed) {
    // Displays are given in the same x, y, w, h form as windows. The second one below covers x
    // from -1280 to 0 and y from 300 to 1324.
    const std::vector<WindowPlace> one{{0, 0, 1920, 1080}};
    // A second display left of the first, lower down, with a gap above it.
    const std::vector<WindowPlace> two{{0, 0, 1920, 1080}, {-1280, 300, 1280, 1024}};
    struct Case {
        const char* what;
        WindowPlace place;
        const std::vector<WindowPlace>* displays;
        bool used;
    };
    // A place counts when at least 64 x 32 pixels of it lie on a display. At x 1856 the window
    // shows 1920 - 1856 = 64 columns and at y 1048 it shows 1080 - 1048 = 32 rows, which is just
    // enough; one pixel further either way leaves 63 or 31 and the place is refused. The gap row
    // spans y -400 to 200, so it ends above the second display's top at 300, and its right edge at
    // -176 stays left of the first.
    const Case cases[] = {
        {"inside", {100, 100, 1280, 720}, &one, true},
        {"as large as the display", {0, 0, 1920, 1080}, &one, true},
        {"mostly off the right edge, 100 pixels showing", {1820, 100, 1280, 720}, &one, true},
        {"64 x 32 showing in the bottom right", {1856, 1048, 1280, 720}, &one, true},
        {"only 63 pixels wide showing", {1857, 100, 1280, 720}, &one, false},
        {"only 31 pixels tall showing", {100, 1049, 1280, 720}, &one, false},
        {"right of the display", {2000, 100, 1280, 720}, &one, false},
        {"above the display", {100, -800, 1280, 720}, &one, false},
        {"on a display that is gone", {-1200, 400, 1024, 600}, &one, false},
        {"on the second display", {-1200, 400, 1024, 600}, &two, true},
        {"in the gap above the second display", {-1200, -400, 1024, 600}, &two, false},
        {"no display at all", {100, 100, 1280, 720}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null pointer in the table stands for an empty display list, which must refuse a place
        // that would otherwise be fine.
        const std::vector<WindowPlace> none;
        EXPECT_EQ(engine::placeOnSomeDisplay(c.place, c.displays ? *c.displays : none), c.used);
    }
}

// F11 is the window's own key: full screen and back, the game never sees it, and the place kept
// for the next run is the window's, not the full screen's.
TEST(WindowPlace, F11TogglesFullScreenAndThePlaceStaysTheWindows) {
    // SDL picks its video driver when video starts, so this has to be set before init().
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::Engine::instance().reset();
    engine::SdlFront front;
    engine::SdlFront::Config cfg;
    cfg.assetsDir = MINDI_ASSETS_DIR;
    cfg.place = WindowPlace{40, 30, 900, 520};
    ASSERT_TRUE(front.init(cfg));
    EXPECT_EQ(front.windowPlace(), cfg.place);
    // A full key press: both events are queued first and then handled by one pumpEvents call.
    // SDL_PushEvent copies the event into its queue, so the local one may go out of scope.
    auto pressF11 = [&] {
        for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event ev{};
            ev.type = type;
            ev.key.keysym.sym = SDLK_F11;
            SDL_PushEvent(&ev);
        }
        front.pumpEvents(0);
    };
    // The two passes depend on each other: the first press enters full screen and the second
    // leaves it. The place is compared in both states, so the size of the full screen must not
    // leak into windowPlace().
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "into full screen" : "back to the window");
        pressF11();
        EXPECT_EQ(front.fullscreen(), full);
        EXPECT_EQ(front.windowPlace(), cfg.place);
        EXPECT_FALSE(engine::Input::keyDown("F11"));
    }
    front.shutdown();
    SDL_Quit();
}

namespace {

// Runs the whole application in this process against a temporary data folder. A test seeds the
// place with store(), starts the app with run() and reads the result back with stored(); each
// helper opens and closes its own Store, so the file on disk is what passes between them.
class WindowPlaceRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Tests within one process share the name, which is why leftovers are removed first.
        dir = fs::temp_directory_path() / ("mindi_place_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        setenv("MINDI_ASSETS", MINDI_ASSETS_DIR, 1);
        // A window without a screen: SDL's dummy video driver has one 1024 x 768 display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // This is static and would otherwise carry over from an earlier test in the same process.
        GameManager::mGameMode = 0;
    }
    void TearDown() override {
        // run() passes --quiet, and the log's settings belong to the process, so they are put back
        // for the tests that follow.
        engine::Log::setQuiet(false);
        fs::remove_all(dir);
    }
    std::string storePath() const { return (dir / "data" / engine::Store::defaultFileName()).string(); }
    // Passing nullopt still creates the store but leaves out the key, as on a first run. The
    // assertion returns from this helper alone, not from the calling test.
    void store(const std::optional<std::string>& place) {
        engine::Store s;
        ASSERT_TRUE(s.open(storePath()));
        if (place) s.setString("win_place", *place);
        s.flush();
        s.close();
    }
    // Returns nullopt when the key is absent, so a missing place and an empty one stay distinct.
    // EXPECT is used because gtest's ASSERT macros need a function returning void.
    std::optional<std::string> stored() {
        engine::Store s;
        EXPECT_TRUE(s.open(storePath()));
        std::optional<std::string> v;
        if (s.hasKey("win_place")) v = s.getString("win_place", "");
        s.close();
        return v;
    }
    // The screenshot options let the app finish by itself after half a second. The engine is a
    // single shared instance, so it is reset before the next run, and the exit code is handed to
    // the caller.
    int run(bool headless) {
        std::vector<std::string> args{"--quiet", "--seed", "1", "--data-dir", (dir / "data").string(), "--log",
                                      (dir / "log.txt").string(), "--screenshot", (dir / "shot.png").string(),
                                      "--after", "0.5"};
        if (headless) args.insert(args.begin(), "--headless");
        const int rc = runApp(args);
        engine::Engine::instance().reset();
        return rc;
    }
    // Gives an empty string when the log file cannot be opened, so it can be used in failure
    // messages.
    std::string log() const {
        std::ifstream in(dir / "log.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

} // namespace

TEST_F(WindowPlaceRun, AWindowOpensWhereItWasAndAHeadlessRunLeavesThePlaceAlone) {
    struct Case {
        const char* what;
        bool headless;
        std::optional<std::string> before;
        std::optional<std::string> after;
        bool offDisplay;  // logged as ignored
    };
    // The dummy display is 1024 x 768: the 1280 x 720 window opens centred at -128, 24.
    const Case cases[] = {
        {"a first window run stores where the window was", false, std::nullopt, "-128,24,1280,720", false},
        {"a stored place is where the window opens", false, "40,30,900,520", "40,30,900,520", false},
        {"a place off every display is ignored", false, "3000,2000,900,520", "-128,24,1280,720", true},
        {"a stored place that does not parse is ignored", false, "40,30,wide,520", "-128,24,1280,720", false},
        {"headless: no place is written", true, std::nullopt, std::nullopt, false},
        {"headless: a stored place is left as it was", true, "3000,2000,900,520", "3000,2000,900,520", false},
    };
    // The centred place comes from (1024 - 1280) / 2 = -128 and (768 - 720) / 2 = 24. The row with
    // "wide" ends at the same place as the one off the display but expects no "off every display"
    // line, because its text already fails to parse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new folder: a place written by one window run would otherwise be found
        // by the headless case that expects none.
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        store(c.before);
        ASSERT_EQ(run(c.headless), 0) << log();
        EXPECT_EQ(stored(), c.after);
        EXPECT_EQ(log().find("off every display") != std::string::npos, c.offDisplay) << log();
    }
}

// Started from a shell, a window run keeps the terminal for warnings and errors and writes the
// whole log to the state folder; --log FILE and --log - keep the log where they say.
TEST_F(WindowPlaceRun, AWindowRunLogsToTheStateFolderAndTellsTheTerminalOnlyWhatNeedsAReader) {
    const fs::path state = dir / "state";
    const char* oldState = std::getenv("XDG_STATE_HOME");
    // The value is copied because a later setenv may invalidate the pointer from getenv. After
    // that the pointer is only tested for null.
    const std::string saved = oldState ? oldState : "";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    struct Case {
        const char* what;
        std::vector<std::string> log;  // the --log option, if any
        bool headless;
        bool stateFile;        // the log went to the state folder
        bool terminalHasInfo;  // an ordinary line (the lobby's "Data On"/"Data Off") reached stderr
    };
    const Case cases[] = {
        {"window, no --log", {}, false, true, false},
        {"window, --log -", {"--log", "-"}, false, false, true},
        {"window, --log FILE", {"--log", (dir / "own.txt").string()}, false, false, true},
        {"headless, no --log", {}, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a log file left by the first case would look as if a later case had
        // written it.
        fs::remove_all(state);
        std::vector<std::string> args{"--seed", "1", "--data-dir", (dir / "data").string(), "--screenshot",
                                      (dir / "shot.png").string(), "--after", "0.3"};
        if (c.headless) args.insert(args.begin(), "--headless");
        args.insert(args.end(), c.log.begin(), c.log.end());
        testing::internal::CaptureStderr();
        const int rc = runApp(args);
        // Sent while the run's own log settings are still in force and stderr is still captured,
        // so it shows that the run did not silence warnings.
        engine::Log::warn("a warning after the run");
        const std::string terminal = testing::internal::GetCapturedStderr();
        // The log settings outlast runApp, so they are put back before the next case.
        engine::Log::setFile("");
        engine::Log::setTerminalLevel(engine::Log::Level::Info);
        engine::Engine::instance().reset();
        ASSERT_EQ(rc, 0) << terminal;
        const fs::path file = state / "mindi" / "mindi.log";
        EXPECT_EQ(fs::exists(file), c.stateFile);
        // "Data O" matches both "Data On" and "Data Off", so the check does not depend on which
        // one the lobby reports.
        EXPECT_EQ(terminal.find("Data O") != std::string::npos,
                  c.terminalHasInfo)
            << terminal;
        EXPECT_NE(terminal.find("a warning after the run"), std::string::npos) << "warnings always reach the terminal";
        if (c.stateFile) {
            std::ifstream in(file);
            const std::string logged(std::istreambuf_iterator<char>(in), {});
            EXPECT_NE(logged.find("Data O"), std::string::npos) << logged;
        }
    }
    // An unset variable and one set to an empty value are different, so the variable is removed if
    // it was not there before.
    if (oldState) setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else unsetenv("XDG_STATE_HOME");
}

TEST(LogFile, ARotatingFileMovesAsideOnceItIsFull) {
    const fs::path dir = fs::temp_directory_path() / ("mindi_log_rotate_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "mindi.log").string();
    {
        // The inner scope closes the stream, so its 201 bytes are on disk before the log opens the
        // same path.
        std::ofstream old(path);
        old << std::string(200, 'x') << '\n';  // a full file from the run before
    }
    engine::Log::setQuiet(true);
    // The limit is 100 bytes and the old file has 201, so opening alone must move it to ".1" and
    // leave an empty file.
    ASSERT_TRUE(engine::Log::setRotatingFile(path, 100));
    EXPECT_EQ(fs::file_size(path + ".1"), 201u) << "a full file is moved aside at open";
    EXPECT_EQ(fs::file_size(path), 0u);
    for (int i = 0; i < 8; ++i) engine::Log::write("line " + std::to_string(i) + " of this run");
    // The log lets go of the file before the test reads it back.
    engine::Log::setFile("");
    engine::Log::setQuiet(false);
    // Lines of 19 bytes: the sixth fills the file, which moves aside; the last two start anew.
    std::ifstream kept(path + ".1"), now(path);
    const std::string first(std::istreambuf_iterator<char>(kept), {}), second(std::istreambuf_iterator<char>(now), {});
    // rfind with position 0 is a starts-with test. The backup now begins with this run's first
    // line, so the 201 old bytes were replaced and not added to. Five lines make 95 bytes, still
    // under 100, and the sixth makes 114, hence the size expected below.
    EXPECT_EQ(first.rfind("line 0 ", 0), 0u) << first;
    EXPECT_EQ(second, "line 6 of this run\nline 7 of this run\n");
    EXPECT_EQ(first.size(), 6u * 19);
    fs::remove_all(dir);
}
