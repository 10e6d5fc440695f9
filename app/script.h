#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Inputs for tests and demos, one a line: wait S, waitlog TEXT S (a new log line holding TEXT),
// tap PATH, back, key NAME (pressed and released), hold NAME, release NAME, screenshot FILE,
// dump FILE, quit. Lines starting with # are comments. A dump starts with "scene: <name>" and
// gives each shown node's box in window pixels (rect=x,y,w,h), so a window test can click it.
class Script {
public:
    struct Step {
        std::string verb, arg;
        int line = 0;
        double seconds = 0;  // of a wait
    };
    // The largest script read; a larger one (or not a regular file) cannot be read.
    static constexpr std::uintmax_t kFileLimit = 1024 * 1024;
    bool load(const std::string& path, std::string* error);
    bool parse(const std::string& text, std::string* error);
    bool finished() const { return next_ >= steps_.size(); }
    // Runs every step that is due at this unscaled time. screenshot is called for "screenshot".
    // A screenshot or dump that cannot be written ends the run with status 1.
    void run(double unscaledNow, const std::function<bool(const std::string&)>& screenshot);
    // Seconds until the current wait ends (0 when a step is due, -1 when finished).
    double secondsToNext(double unscaledNow) const;
    // Every log line, so "waitlog" can see the ones written after it started.
    void noteLog(std::string_view line);
    // Exit status when a "waitlog" runs out of time.
    static constexpr int kWaitlogTimeout = 4;

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    double waitUntil_ = -1;
    std::string waitText_;   // the text a running "waitlog" waits for
    bool waitingLog_ = false;
    bool logSeen_ = false;
    double logDeadline_ = -1;
};
