#include "app/options.h"

#include <charconv>

namespace {
bool toDouble(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}
bool toInt(const std::string& s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
} // namespace

const char* usageText() {
    return "Usage: mindi [options]\n"
           "  --help                 show this help\n"
           "  --version              show the version\n"
           "  --scene NAME           start scene (TitleScene, OnlineGame, HelpScene)\n"
           "  --headless             no window, no audio device; virtual clock\n"
           "  --seed N               seed every random draw\n"
           "  --data-dir DIR         where the saved game lives (also MINDI_DATA_DIR)\n"
           "  --settings FILE        settings file (TOML)\n"
           "  --log FILE             write the log to a file\n"
           "  --quiet                no log on stderr\n"
           "  --screenshot FILE      with --after: render the screen then exit\n"
           "  --after SECONDS        game time of the screenshot\n"
           "  --time-step SECONDS    headless frame time (default 1/60)\n"
           "  --script FILE          inputs: wait S, tap PATH, back, key NAME, screenshot FILE, dump FILE, quit\n"
           "  --table N              table index when starting at the table (0 General, 1-6 cities)\n"
           "  --mode cut|hide        table mode when starting at the table\n"
           "  --autoplay             the computer plays the human seat\n"
           "  --quit-after-games N   leave after the N-th game\n";
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    auto need = [&](size_t& i, std::string& out) {
        if (i + 1 >= args.size()) { o.error = "missing value for " + args[i]; return false; }
        out = args[++i];
        return true;
    };
    for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string& a = args[i];
        std::string v;
        long long n = 0;
        double d = 0;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--quiet") o.quiet = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--scene") need(i, o.scene);
        else if (a == "--data-dir") need(i, o.dataDir);
        else if (a == "--settings") need(i, o.settingsFile);
        else if (a == "--log") need(i, o.logFile);
        else if (a == "--screenshot") need(i, o.screenshot);
        else if (a == "--script") need(i, o.script);
        else if (a == "--seed") {
            if (need(i, v)) {
                if (toInt(v, n) && n >= 0) { o.seed = (unsigned long long)n; o.seedGiven = true; }
                else o.error = "bad seed: " + v;
            }
        } else if (a == "--after") {
            if (need(i, v) && !(toDouble(v, d) && d >= 0)) o.error = "bad time: " + v;
            else o.after = d;
        } else if (a == "--time-step") {
            if (need(i, v) && !(toDouble(v, d) && d > 0 && d <= 1)) o.error = "bad time step: " + v;
            else o.timeStep = d;
        } else if (a == "--table") {
            if (need(i, v) && !(toInt(v, n) && ((n >= 0 && n <= 6) || n == 50))) o.error = "bad table: " + v;
            else o.table = int(n);
        } else if (a == "--mode") {
            if (need(i, v) && v != "cut" && v != "hide") o.error = "bad mode: " + v;
            else o.mode = v;
        } else if (a == "--quit-after-games") {
            if (need(i, v) && !(toInt(v, n) && n > 0)) o.error = "bad game count: " + v;
            else o.quitAfterGames = int(n);
        } else {
            o.error = "unknown option: " + a;
        }
    }
    if (o.error.empty() && !o.screenshot.empty() && o.after < 0) o.after = 0;
    return o;
}
