/*
 * Turns the arguments into an Options in one pass from left to right, and holds the help text. The
 * first mistake ends the pass and stays in the error field; nothing is printed and nothing exits
 * here. Checks that involve two options come after the pass, so the order on the command line does
 * not matter to them. A field may already hold a refused value when the error is set, so the error
 * has to be looked at before the rest.
 */
#include "app/options.h"

#include "app/option_values.h"

// The ranges in this text are written out again in the checks and error texts of parseOptions, so
// a changed bound has to change in both.
const char* usageText() {
    return "Usage: mindi [options]\n"
           "  --help                 show this help\n"
           "  --version              show the version\n"
           "  --scene NAME           start scene (TitleScene, OnlineGame, HighLow, Sratch, HelpScene)\n"
           "  --headless             no window, no audio device; virtual clock\n"
           "  --seed N               seed every random draw\n"
           "  --data-dir DIR         where the saved game lives (also MINDI_DATA_DIR)\n"
           "  --settings FILE        settings file (TOML)\n"
           "  --log FILE             write the log to a file (\"-\": all of it on stderr); a window run\n"
           "                         without it logs to $XDG_STATE_HOME/mindi/mindi.log and puts\n"
           "                         only warnings and errors on stderr\n"
           "  --quiet                no log on stderr\n"
           "  --screenshot FILE      with --after: render the screen then exit\n"
           "  --after SECONDS        game time of the screenshot (0 to 86400)\n"
           "  --time-step SECONDS    headless frame time, 0.001 to 1 (default 1/60)\n"
           "  --script FILE          inputs: wait S, waitlog TEXT S, tap PATH, back, key NAME, hold NAME,\n"
           "                         release NAME, screenshot FILE, dump FILE, quit (waitlog: wait for a new\n"
           "                         log line holding TEXT; status 4 when S seconds pass without one)\n"
           "  --table N              table index when starting at the table, 0 to 6 (0 General, 1-6 cities)\n"
           "  --mode cut|hide        table mode when starting at the table\n"
           "  --partner expert|standard    who plays the partner's seat (default: the settings panel's)\n"
           "  --opponents expert|standard  who plays both opponents' seats (likewise)\n"
           "  --autoplay             the computer plays the human seat; in High-Low it pays for a game\n"
           "                         (2 diamonds), guesses, collects or retries; status 3 when it cannot pay.\n"
           "                         At a city table without a connection: status 3 after 30 failed probes\n"
           "  --dev-cheats           High-Low: every guess counts as right (and the C key flies a card)\n"
           "  --quit-after-games N   leave after the N-th game (High-Low: the N-th game over, once its\n"
           "                         winnings are collected)\n"
           "  --ads watch|close|player  adverts run to their end, are closed as they open, or wait\n"
           "                         for the player (default: watch headless and with --autoplay)\n"
           "  --clock-offset SECONDS with --headless: shift the game's clock (free spins)\n";
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    // Moves i on to the value, so the loop's own ++i then steps past it. The next argument is
    // taken whatever it looks like: "--scene --quiet" makes "--quiet" the scene's name.
    auto need = [&](size_t& i, std::string& out) {
        if (i + 1 >= args.size()) { o.error = "missing value for " + args[i]; return false; }
        out = args[++i];
        return true;
    };
    // Paths: an empty one would quietly mean "not given".
    auto needPath = [&](size_t& i, std::string& out) {
        if (!need(i, out)) return false;
        // i already stands on the value here, so the option's name is one back.
        if (out.empty()) { o.error = args[i - 1] + ": the path is empty"; return false; }
        return true;
    };
    // Stopping at the first error keeps a later one from replacing its text.
    for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--quiet") o.quiet = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--dev-cheats") o.devCheats = true;
        else if (a == "--scene") need(i, o.scene);
        else if (a == "--data-dir") needPath(i, o.dataDir);
        else if (a == "--settings") needPath(i, o.settingsFile);
        else if (a == "--log") needPath(i, o.logFile);
        else if (a == "--screenshot") needPath(i, o.screenshot);
        else if (a == "--script") needPath(i, o.script);
        else if (a == "--seed") {
            if (need(i, v)) {
                // seedGiven tells "--seed 0" from no seed at all. The field is unsigned, so a
                // minus sign is refused.
                if (optval::parseInt(v, o.seed)) o.seedGiven = true;
                else o.error = optval::badValue(a, v, "a whole number from 0 to 18446744073709551615");
            }
        } else if (a == "--after") {
            // When the value is missing, need returns false and its own message stands; badValue
            // is only for a value that was there.
            if (need(i, v) && !optval::parseSeconds(v, o.after))
                o.error = optval::badValue(a, v, "a time from 0 to 86400 seconds");
        } else if (a == "--time-step") {
            if (need(i, v) && !optval::parseNumber(v, 0.001, 1, o.timeStep))
                o.error = optval::badValue(a, v, "a time from 0.001 to 1 second");
        } else if (a == "--table") {
            // parseInt stores the number before the range is looked at, so "7" leaves 7 in the
            // field along with the error.
            if (need(i, v) && !(optval::parseInt(v, o.table) && o.table >= 0 && o.table <= 6))
                o.error = optval::badValue(a, v, "a table index from 0 to 6");
        } else if (a == "--mode") {
            // The else also runs when the value is missing: mode becomes empty, with the error
            // already set by need.
            if (need(i, v) && v != "cut" && v != "hide") o.error = optval::badValue(a, v, "cut or hide");
            else o.mode = v;
        } else if (a == "--quit-after-games") {
            // 0 is refused, so without an error a 0 in this field means the option was not given.
            if (need(i, v) && !(optval::parseInt(v, o.quitAfterGames) && o.quitAfterGames > 0))
                o.error = optval::badValue(a, v, "a whole number from 1 to 2147483647");
        } else if (a == "--partner" || a == "--opponents") {
            // Both options take the same two words; the conditional picks the field to assign to.
            if (need(i, v) && v != "expert" && v != "standard") o.error = optval::badValue(a, v, "expert or standard");
            else (a == "--partner" ? o.partner : o.opponents) = v;
        } else if (a == "--ads") {
            if (need(i, v) && v != "watch" && v != "close" && v != "player")
                o.error = optval::badValue(a, v, "watch, close or player");
            else o.ads = v;
        } else if (a == "--clock-offset") {
            // Years of 366 days: 10 * 366 * 86400 = 316224000 seconds, allowed in both directions.
            constexpr long long kTenYears = 10LL * 366 * 24 * 3600;
            if (need(i, v) &&
                !(optval::parseInt(v, o.clockOffset) && o.clockOffset >= -kTenYears && o.clockOffset <= kTenYears))
                o.error = optval::badValue(a, v, "a whole number of seconds within ten years");
        } else {
            o.error = "unknown option: " + a;
        }
    }
    // Checked after the loop because --headless may follow --clock-offset. An offset of 0 passes
    // without it.
    if (o.error.empty() && o.clockOffset != 0 && !o.headless) o.error = "--clock-offset needs --headless";
    // The default of -1 means no --after was given; a screenshot is then due at time 0.
    if (o.error.empty() && !o.screenshot.empty() && o.after < 0) o.after = 0;
    return o;
}
