#include "app/app.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "ads/ad_reward_manager.h"
#include "ads/iron_inter.h"
#include "ads/simulated_ad_network.h"
#include "app/frame_step.h"
#include "app/options.h"
#include "app/script.h"
#include "platform/catalogue.h"
#include "platform/engine.h"
#include "presentation/keyboard_focus.h"
#include "platform/http.h"
#include "platform/plain_get.h"
#include "platform/instance_lock.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_front.h"
#include "platform/settings.h"
#include "platform/named_file.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/trusted_clock.h"
#include "platform/window_place.h"
#include "presentation/save_notice.h"
#include "state/language_choice.h"
#include "state/own_keys.h"
#include "state/wallet.h"

#include "highlow/autoplay.h"
#include "highlow/highlow_scene.h"
#include "lobby/level_manager.h"
#include "services/android_native_listener.h"
#include "services/native_platform.h"
#include "services/social_sdk.h"
#include "services/web_client_new.h"
#include "lobby/title_scene.h"
#include "rewards/scratch_scene.h"
#include "rewards/spin_wheel.h"
#include "table/game_manager.h"
#include "table/online_game_scene.h"
#include "table/random_change_manager.h"

using namespace engine;

void registerScenes() {
    registerTableScenes();
    // The lobby hosts the spin wheel; neither knows the other.
    registerLobbyScenes([](Node& lobby) { buildSpinWheel(lobby); });
    registerScratchScene();
    registerHighLowScenes();
}

namespace {

// kill -USR1 asks a windowed run for its frame count (tools/measure.sh uses it).
volatile std::sig_atomic_t gFrameStatsWanted = 0;

// Milliseconds since the process was started when the starter says when that was
// (MINDI_LAUNCH_NS, nanoseconds since the epoch), else -1.
long long msSinceLaunch() {
    const char* env = SDL_getenv("MINDI_LAUNCH_NS");
    if (!env) return -1;
    auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    return (now.count() - std::atoll(env)) / 1000000;
}

std::string assetsDir() {
    // Next to the executable (the build puts them there), else where an install puts them
    // beside bin/, else the working directory (phones).
    if (const char* env = SDL_getenv("MINDI_ASSETS")) return env;
    if (char* base = SDL_GetBasePath()) {
        const std::string bin = base;
        SDL_free(base);
        std::error_code ec;
        for (const std::string& dir : {bin + "assets", bin + MINDI_INSTALLED_ASSETS})
            if (std::filesystem::exists(dir + "/cards", ec)) return dir;
    }
    return "assets";
}

std::string dataDirectory(const Options& o) {
    std::string pref;
    if (char* p = SDL_GetPrefPath("Mindi", "mindi")) {
        pref = p;
        SDL_free(p);
        if (!pref.empty() && pref.back() == '/') pref.pop_back();
    }
    return Store::resolveDataDir(o.dataDir, pref);
}

// A window run's log: $XDG_STATE_HOME/mindi, else ~/.local/state/mindi; empty when neither is known.
constexpr uint64_t kLogFileBytes = 4u << 20;
std::string logDirectory() {
    if (const char* state = SDL_getenv("XDG_STATE_HOME"); state && *state == '/') return std::string(state) + "/mindi";
    if (const char* home = SDL_getenv("HOME"); home && *home == '/') return std::string(home) + "/.local/state/mindi";
    return {};
}

void applyTableOptions(const Options& o, bool startAtTable) {
    // From the lobby the table list chooses; straight at the table the command line does.
    // The mode too: from the lobby it stays unset until the mode dialog picks one.
    if (startAtTable) {
        Level_Manager::lvlcount = o.table;
        GameManager::mGameMode = o.mode == "hide" ? GameManager::HIDE_MODE : GameManager::CUT_MODE;
    }
    GameManager::sAutoplay = o.autoplay;
    auto kind = [](const std::string& v) -> std::optional<rules::PlayerKind> {
        if (v.empty()) return std::nullopt;
        return v == "expert" ? rules::PlayerKind::Expert : rules::PlayerKind::Standard;
    };
    ExpertSeats::sPartner = kind(o.partner);
    ExpertSeats::sOpponents = kind(o.opponents);
    // A window waits for a decision frame by frame; a headless run, on its virtual clock, where it is due.
    ExpertSeats::sWaitInPlace = o.headless;
    GameManager::sQuitAfterGames = o.quitAfterGames;
    Random_Change_Manager::sGiveUpAfterTries = o.autoplay ? Random_Change_Manager::kAutoplayGiveUpTries : 0;
    HighLowAutoplay::sAutoplay = o.autoplay;
    HighLowAutoplay::sDevCheats = o.devCheats;
    HighLowAutoplay::sQuitAfterGames = o.quitAfterGames;
}

// The ad network, the game's clock, and the two advert components of the run.
void installAdverts(const Options& o) {
    TrustedClock::begin(/*followVirtual=*/o.headless);
    TrustedClock::setOffsetSeconds(o.clockOffset);
    if (Settings::current().adNetwork == "none") {
        AdNetwork::set(std::make_unique<NoAdNetwork>());
    } else {
        AdPlay play = o.headless || o.autoplay ? AdPlay::Watch : AdPlay::Player;
        if (o.ads == "watch") play = AdPlay::Watch;
        else if (o.ads == "close") play = AdPlay::Close;
        else if (o.ads == "player") play = AdPlay::Player;
        AdNetwork::set(std::make_unique<SimulatedAdNetwork>(play));
        Log::write(std::string("Adverts: simulated, ") + adPlayName(play));
    }
    IronInter::create();
    AdRewardManager::create();
}

// Where the time to the first picture goes, for the log.
struct StartClock {
    const std::chrono::steady_clock::time_point launched = std::chrono::steady_clock::now();
    std::string phases;
    std::chrono::steady_clock::time_point last = launched;

    void phase(const char* name) {
        auto now = std::chrono::steady_clock::now();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%s %.1f", phases.empty() ? "" : ", ", name,
                      std::chrono::duration<double, std::milli>(now - last).count());
        phases += buf;
        last = now;
    }
    void logFirstPicture(SdlFront& front) {
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - launched).count();
        long long sinceLaunch = msSinceLaunch();
        phase("frame");
        char main[32];
        std::snprintf(main, sizeof main, "%.1f", ms);
        Log::write("First picture after " + std::to_string(sinceLaunch >= 0 ? sinceLaunch : (long long)ms) + " ms (" +
                   front.rendererName() + ", " + main + " ms after main: " + phases + " (" + front.loadCosts() + "))");
    }
};

// Everything that can reject the command line does so before anything is made on disk. An exit
// status when the run ends here.
std::optional<int> checkCommandLine(const Options& o, Script& script, std::string& settingsText) {
    if (!o.error.empty()) {
        std::fprintf(stderr, "mindi: %s\n%s", o.error.c_str(), usageText());
        return 2;
    }
    if (o.help) { std::fputs(usageText(), stdout); return 0; }
    if (o.version) { std::printf("mindi %s\n", MINDI_VERSION); return 0; }
    Log::setObserver([&script](std::string_view line) { script.noteLog(line); });
    if (!o.script.empty()) {
        std::string err;
        if (!script.load(o.script, &err)) {
            std::fprintf(stderr, "mindi: --script: %s\n", err.c_str());
            return 2;
        }
    }
    registerScenes();
    if (!Engine::instance().hasScene(o.scene)) {
        std::fprintf(stderr, "mindi: --scene: no scene named %s\n", o.scene.c_str());
        return 2;
    }
    // Read now, applied once the log is set up (the settings log what they find).
    if (!o.settingsFile.empty()) {
        std::string why;
        if (!readNamedFile(o.settingsFile, Settings::kFileLimit, &settingsText, &why)) {
            std::fprintf(stderr, "mindi: --settings: cannot read %s (%s)\n", o.settingsFile.c_str(), why.c_str());
            return 2;
        }
    }
    if (!o.screenshot.empty()) {
        if (const std::string problem = namedFileTargetProblem(o.screenshot); !problem.empty()) {
            std::fprintf(stderr, "mindi: --screenshot: cannot write there: %s\n", problem.c_str());
            return 2;
        }
    }
    return std::nullopt;
}

// The log where the command line or a window run wants it; the seed; the settings (read before,
// applied now that the log can take what they find).
std::optional<int> setUpLogAndSettings(const Options& o, const std::string& settingsText) {
    Log::setQuiet(o.quiet);
    if (o.logFile == "-") {
        // The whole log on the terminal, as a window run once had it.
    } else if (!o.logFile.empty()) {
        if (!Log::setFile(o.logFile)) {
            std::fprintf(stderr, "mindi: --log: cannot write the log to %s\n", o.logFile.c_str());
            return 2;
        }
    } else if (!o.headless) {
        // Started from a shell, a window run keeps the terminal for what needs a reader.
        if (const std::string dir = logDirectory(); !dir.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            if (Log::setRotatingFile(dir + "/mindi.log", kLogFileBytes)) Log::setTerminalLevel(Log::Level::Warning);
        }
    }
    const std::uint64_t seed = o.seedGiven ? o.seed : std::random_device{}();
    Random::seed(seed);
    ExpertSeats::sSeed = seed;

    if (!o.settingsFile.empty()) {
        std::string err;
        Settings s = Settings::parse(settingsText, &err, o.settingsFile);
        if (!err.empty()) Log::warn("Settings: " + err);
        Settings::setCurrent(s);
    }
    // The social login follows the settings (a token gives the desktop graph login).
    social::SocialSdk::setInstance(nullptr);
    return std::nullopt;
}

// One copy of the game per saved game.
std::optional<int> lockSavedGame(const std::string& dir, InstanceLock& lock) {
    const std::string lockPath = dir + "/" + InstanceLock::defaultFileName();
    switch (lock.acquire(lockPath)) {
    case InstanceLock::Result::Acquired:
        break;
    case InstanceLock::Result::HeldElsewhere:
        std::fprintf(stderr, "mindi: another copy of the game is running on the saved game in %s\n", dir.c_str());
        Log::error("Another copy of the game holds " + lockPath + "; not starting");
        return 1;
    case InstanceLock::Result::Unavailable:
        Log::warn("Cannot lock " + lockPath + "; a second copy of the game would not be noticed");
        break;
    }
    return std::nullopt;
}

// The saved game. Opened before the window, which takes its place from it. A first start has
// nothing to read (nor a place): it plays on the memory store and makes the file after the
// first picture.
class SavedGame {
public:
    SavedGame(const std::string& dir, bool headless) : path_(dir + "/" + Store::defaultFileName()) {
        std::error_code ec;
        deferred_ = !headless && !std::filesystem::exists(path_, ec);
        if (!deferred_) open();
        // A value of the wrong type is said before anything reads or overwrites it.
        wallet::reportWrongTypes(wallet::kCatalogue);
        wallet::reportWrongTypes(own_keys::kOwnCatalogue);
    }
    void openIfDeferred() {
        if (deferred_) open();
    }

private:
    void open() {
        bool ok = deferred_ ? Store::instance().openKeeping(path_) : Store::instance().open(path_);
        deferred_ = false;
        if (!ok && Store::instance().trouble() == Store::Trouble::Reopening)
            Log::warn("Saved game unavailable for now; playing on and saving once it opens");
        else if (!ok) Log::warn("Saved game unavailable; playing without saving");
    }
    std::string path_;
    bool deferred_ = false;
};

// Drawing: offscreen when headless; a window is prepared here and opened once the first scene is
// built (what that scene shows is read and rendered while it opens).
bool prepareFront(const Options& o, const std::string& assets, SdlFront& front, StartClock& start) {
    if (!o.headless) {
        // Ctrl+C / Ctrl+V in the name field reach the desktop's clipboard.
        Clipboard::setBackend(
            [] {
                char* t = SDL_GetClipboardText();
                std::string out = t ? t : "";
                SDL_free(t);
                return out;
            },
            [](const std::string& t) { SDL_SetClipboardText(t.c_str()); });
    }
    SdlFront::Config cfg;
    cfg.headless = o.headless;
    cfg.assetsDir = assets;
    // Only a window has a place: headless runs neither read nor write it.
    if (!o.headless) cfg.place = parseWindowPlace(wallet::readText(own_keys::win_place));
    start.phase("options");
    if (!(o.headless ? front.init(cfg) : front.prepare(cfg))) {
        Store::instance().close();
        std::fprintf(stderr, "mindi: cannot open a window (%s); try --headless\n", SDL_GetError());
        return false;
    }
    if (o.headless) start.phase("window");
    return true;
}

// What the engine needs from the desktop and the game's own services, before the first scene.
void installServices(const Options& o, SdlFront& front) {
    auto& eng = Engine::instance();
    eng.addFrameHook([] { Http::instance().poll(); });
    // The phone's platform calls, as a computer can answer them.
    {
        native::DesktopNativePlatform::Hooks hooks;
        hooks.setClipboard = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };
        hooks.openBrowser = [](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; };
        auto desktop = std::make_unique<native::DesktopNativePlatform>(std::move(hooks));
        auto* platform = desktop.get();
        native::NativePlatform::setInstance(std::move(desktop));
        front.onFileDropped = [platform](const std::string& path) { platform->fileDropped(path); };
        AndroidNativeListener::ensure();
        WebClientNew::ensure();
    }
    KeyboardFocus::ensure();
    eng.addFrameHook([] {
        Store::instance().tick(Time::unscaledDeltaTime());
        if (Input::keyDown("__background")) Store::instance().flush();
    });
    installSaveNotice();
    installAdverts(o);
}

// The scene the run starts in, and the window that shows it.
bool loadFirstScene(const Options& o, SdlFront& front, StartClock& start) {
    auto& eng = Engine::instance();
    const std::string first = o.scene;
    // Headless runs speak English unless a language was chosen: their logs and dumps stay the
    // same whatever the machine's LANG.
    language_choice::apply(!o.headless);
    applyTableOptions(o, first == "OnlineGame");
    // Started straight at the table: the balance is what the lobby would have copied.
    if (first == "OnlineGame" || first == "HighLow") GameManager::mChips = wallet::readInt(wallet::keys::chips);
    eng.loadScene(first);
    if (!o.headless) {
        eng.frame(0);
        start.phase("scene");
        front.prefetchFirstFrame();
        if (!front.openWindow()) {
            eng.shutdown();
            Store::instance().close();
            std::fprintf(stderr, "mindi: cannot open a window (%s); try --headless\n", SDL_GetError());
            return false;
        }
        start.phase("window");
    }
    return true;
}

bool shoot(SdlFront& front, const std::string& file) {
    front.render();
    std::string why;
    if (front.screenshot(file, &why)) return true;
    // Said whatever --quiet asks: the run's one result is missing.
    std::fprintf(stderr, "mindi: cannot write the screenshot %s (%s)\n", file.c_str(), why.c_str());
    return false;
}

// Headless: a virtual clock, as fast as the CPU allows, never past a routine's deadline. The exit
// status so far.
int runHeadless(const Options& o, Script& script, SdlFront& front, StartClock& start) {
    auto& eng = Engine::instance();
    auto shot = [&front](const std::string& file) { return shoot(front, file); };
    bool shotDone = o.screenshot.empty();
    int status = 0;
    eng.frame(0);
    // The first frame, drawn as a window would show it: start-up is measured to here.
    start.phase("scene");
    front.render();
    front.present();
    start.logFirstPicture(front);
    // Nothing is drawn again unless a screenshot is asked for: its textures are made then.
    front.releaseTextures();
    while (!eng.quitRequested()) {
        double step = eng.clampedStep(o.timeStep);
        if (!shotDone) step = std::min(step, std::max(1e-6, o.after - Time::unscaledTime()));
        double s = script.secondsToNext(Time::unscaledTime());
        if (s > 0) step = std::min(step, s);
        // Replies come in real time: while a transfer runs, the virtual clock keeps to the
        // wall clock, so a scripted wait covers a server's answer however busy the machine.
        if (Http::instance().inFlight() > 0) {
            step = std::min(step, 1.0 / 60);
            std::this_thread::sleep_for(std::chrono::duration<double>(step));
        }
        eng.frame(step);
        script.run(Time::unscaledTime(), shot);
        if (!shotDone && Time::unscaledTime() + 1e-9 >= o.after) {
            status = shoot(front, o.screenshot) ? 0 : 1;
            shotDone = true;
            if (o.script.empty()) break;
        }
    }
    return status;
}

// A window: frames at the frame rate while anything moves, a wait for events while nothing does.
int runWindow(const Options& o, Script& script, SdlFront& front, StartClock& start, SavedGame& saved,
              bool audioDeferred) {
    auto& eng = Engine::instance();
    auto shot = [&front](const std::string& file) { return shoot(front, file); };
    bool shotDone = o.screenshot.empty();
    int status = 0;
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    bool first_frame = true;
    long long presented = 0;
    std::signal(SIGUSR1, [](int) { gFrameStatsWanted = 1; });
    PlainGet::setLookupDone([] {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    });
    std::string trimmedFor;
    while (!eng.quitRequested()) {
        // Cap the frame rate ourselves (vsync is not honoured by the software renderer): no
        // frame starts sooner than one period after the last.
        const int fps = front.frameRate(Time::targetFrameRate());
        const auto frameDue = last + std::chrono::nanoseconds(1000000000 / fps);
        double wait = 0;
        if (!eng.busy() && !first_frame) {
            double d = eng.secondsToNextDeadline();
            double s = script.secondsToNext(Time::unscaledTime());
            wait = d < 0 ? 0.5 : d;
            if (s >= 0) wait = std::min(wait, s);
            if (Store::instance().hasPendingWrites()) wait = std::min(wait, 0.25);
            // Transfers advance when polled: keep polling at the frame rate while one runs,
            // except while probes only wait for their names (the resolver wakes the loop).
            if (Http::instance().inFlight() > 0 && !Http::instance().onlyWaitingOnLookups())
                wait = std::min(wait, 1.0 / fps);
        }
        if (wait > 0) {
            // Resting: the wait for events keeps the frame rate too, so the loop wakes once
            // (each wake costs more than the work it does).
            wait = std::max(wait, std::chrono::duration<double>(frameDue - clock::now()).count());
        } else if (!first_frame) {
            std::this_thread::sleep_until(frameDue);
        }
        if (!front.pumpEvents(wait)) break;
        if (gFrameStatsWanted) {
            gFrameStatsWanted = 0;
            // With the CPU time of every thread the process has had, those gone included.
            rusage use{};
            ::getrusage(RUSAGE_SELF, &use);
            const double cpu = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                               double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
            char at[64];
            std::snprintf(at, sizeof at, "%.3f s, CPU %.6f s", std::chrono::duration<double>(clock::now() - start.launched).count(), cpu);
            Log::write("Frames presented: " + std::to_string(presented) + " at " + at);
        }
        if (eng.screenAwake() == bool(SDL_IsScreenSaverEnabled()))
            eng.screenAwake() ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
        // The first picture is the scene as built, its clock at zero: nothing has turned or
        // moved yet (a turned picture costs the software renderer several plain copies). The
        // time it takes is covered by the next frame's step.
        if (!first_frame) {
            auto now = clock::now();
            const FrameStep st = windowFrameStep(std::chrono::duration<double>(now - last).count(), wait, fps);
            last = now;
            eng.passRest(st.rest);
            eng.frame(st.frame);
            script.run(Time::unscaledTime(), shot);
        }
        if (takeVisualChange() || first_frame) {
            front.render();
            front.present();
            ++presented;
            if (first_frame) start.logFirstPicture(front);
            if (first_frame) saved.openIfDeferred();
            if (first_frame && audioDeferred) {
                if (!openMixerDevice()) Audio::setBackend(nullptr);
                else eng.addFrameHook([launched = start.launched] {
                    restMixerDevice(std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count());
                });
            }
            first_frame = false;
#ifdef __GLIBC__
            // Loading a scene's pictures leaves large freed blocks behind: give them back.
            if (trimmedFor != eng.sceneName()) {
                malloc_trim(0);
                trimmedFor = eng.sceneName();
            }
#endif
        }
        if (!shotDone && Time::unscaledTime() >= o.after) {
            status = shoot(front, o.screenshot) ? 0 : 1;
            shotDone = true;
            if (o.script.empty()) break;
        }
    }
    return status;
}

} // namespace

int runApp(const std::vector<std::string>& args) {
    StartClock start;
    Options o = parseOptions(args);
    Script script;
    std::string settingsText;
    if (auto exit = checkCommandLine(o, script, settingsText)) return *exit;
    if (auto exit = setUpLogAndSettings(o, settingsText)) return *exit;

    const std::string assets = assetsDir();
    engine::setCatalogueFolder(assets + "/locale");
    const std::string dir = dataDirectory(o);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    InstanceLock lock;
    if (auto exit = lockSavedGame(dir, lock)) return *exit;
    SavedGame saved(dir, o.headless);

    SdlFront front;
    if (!prepareFront(o, assets, front, start)) return 1;
    // Sound comes after the first picture: the device opens and the clips started meanwhile are
    // read once it is on screen.
    bool audioDeferred = !o.headless;
    if (audioDeferred) Audio::setBackend(createMixerAudio(assets));
    installServices(o, front);
    if (!loadFirstScene(o, front, start)) return 1;

    int status = o.headless ? runHeadless(o, script, front, start) : runWindow(o, script, front, start, saved, audioDeferred);
    auto& eng = Engine::instance();
    PlainGet::setLookupDone(nullptr);
    saved.openIfDeferred();
    if (eng.quitRequested()) status = status ? status : eng.exitCode();

    if (!o.headless)
        if (const auto place = front.windowPlace()) wallet::write(own_keys::win_place, formatWindowPlace(*place));
    eng.shutdown();
    Log::setObserver(nullptr);
    Store::instance().close();
    Http::instance().cancelAll();
    AdNetwork::set(nullptr);
    Audio::setBackend(nullptr);
    Clipboard::setBackend(nullptr, nullptr);
    closeMixerAudio();
    front.shutdown();
    SDL_Quit();
    return status;
}
