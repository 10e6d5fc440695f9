/*
 * Reads a script into a list of steps and plays them against the times its caller passes in.
 * Parsing checks verbs and times up front, so playing needs no syntax checks. Each call of run
 * goes on from where the last one stopped, until it has sent one input or meets a wait that is not
 * over. noteLog only sets a flag, which the next run acts on, and secondsToNext tells the caller
 * how long nothing is due.
 */
#include "app/script.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/option_values.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/named_file.h"

bool Script::load(const std::string& path, std::string* error) {
    std::string text, why;
    if (!engine::readNamedFile(path, kFileLimit, &text, &why)) {
        if (error) *error = "cannot read script " + path + " (" + why + ")";
        return false;
    }
    return parse(text, error);
}

// Steps are added to those already held, and the ones before a bad line stay when this returns
// false.
bool Script::parse(const std::string& text, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        // Trimming "\r" as well lets files with Windows line ends parse.
        size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string::npos || line[b] == '#') continue;
        size_t e = line.find_last_not_of(" \t\r");
        line = line.substr(b, e - b + 1);
        // Only a space ends the verb. "tap  a/b" gives "tap" and "a/b"; a tab in its place would
        // make one unknown verb.
        size_t sp = line.find(' ');
        Step s{line.substr(0, sp), sp == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', sp)), no};
        static const char* verbs[] = {"wait", "waitlog", "tap", "back", "key", "hold", "release", "screenshot", "dump", "quit"};
        bool known = false;
        for (auto* v : verbs) known = known || s.verb == v;
        bool needsArg = s.verb != "back" && s.verb != "quit";
        if (!known || (needsArg && s.arg.empty())) {
            if (error) *error = "script line " + std::to_string(no) + ": cannot read \"" + line + "\"";
            return false;
        }
        if (s.verb == "wait" && !optval::parseSeconds(s.arg, s.seconds)) {
            if (error) *error = "script line " + std::to_string(no) + ": bad wait (a time from 0 to 86400 seconds)";
            return false;
        }
        if (s.verb == "waitlog") {
            // The text may hold spaces; the seconds come last.
            const size_t last = s.arg.find_last_of(' ');
            if (last == std::string::npos || !optval::parseSeconds(s.arg.substr(last + 1), s.seconds)) {
                if (error)
                    *error = "script line " + std::to_string(no) + ": waitlog needs TEXT and a time from 0 to 86400 seconds";
                return false;
            }
            // Searching back from that space drops the whole run of spaces before the seconds.
            s.arg = s.arg.substr(0, s.arg.find_last_not_of(' ', last) + 1);
        }
        steps_.push_back(std::move(s));
    }
    return true;
}

void Script::noteLog(std::string_view line) {
    if (waitingLog_ && !logSeen_ && line.find(waitText_) != std::string_view::npos) logSeen_ = true;
}

double Script::secondsToNext(double now) const {
    // Has to come before finished(): when waitlog is the last step, next_ is already past the end
    // while it still waits.
    if (waitingLog_) return logSeen_ ? 0 : std::max(0.0, logDeadline_ - now);
    if (finished()) return -1;
    if (waitUntil_ > now) return waitUntil_ - now;
    return 0;
}

void Script::run(double now, const std::function<bool(const std::string&)>& screenshot) {
    auto& eng = engine::Engine::instance();
    if (waitingLog_) {
        // A line that was seen wins even if the deadline has passed by now.
        if (!logSeen_) {
            if (now + 1e-9 < logDeadline_) return;
            engine::Log::write("script: waitlog timed out: " + waitText_);
            waitingLog_ = false;
            eng.quit(kWaitlogTimeout);
            return;
        }
        waitingLog_ = false;
    }
    while (!finished()) {
        if (waitUntil_ >= 0) {
            // The margin absorbs rounding in summed frame times: ten steps of 0.1 add up to
            // slightly less than 1, which would cost a "wait 1" another frame.
            if (now + 1e-9 < waitUntil_) return;
            waitUntil_ = -1;
        }
        const Step& s = steps_[next_++];
        if (s.verb == "wait") {
            // Counted from this call's time, not from the end of an earlier wait. "wait 0" is over
            // at once, so the next step runs in the same call.
            waitUntil_ = now + s.seconds;
            continue;
        }
        if (s.verb == "waitlog") {
            waitText_ = s.arg;
            logDeadline_ = now + s.seconds;
            waitingLog_ = true;
            // Clears a match left by an earlier waitlog; only lines noted from here on count.
            logSeen_ = false;
            return;
        }
        if (s.verb == "tap") {
            // A missing node is only logged, and the script goes on.
            if (!eng.tap(s.arg)) engine::Log::write("script: no node to tap: " + s.arg);
        } else if (s.verb == "back") {
            eng.pressBack();
        } else if (s.verb == "key") {
            // A press and its release: seen as pressed this frame, held no longer.
            eng.pressKey(s.arg);
            eng.releaseKey(s.arg);
        } else if (s.verb == "hold") {
            eng.pressKey(s.arg);
        } else if (s.verb == "release") {
            eng.releaseKey(s.arg);
        } else if (s.verb == "screenshot") {
            if (screenshot && !screenshot(s.arg)) {
                eng.quit(1);
                return;
            }
        } else if (s.verb == "dump") {
            std::ofstream out(s.arg);
            if (out) eng.dump(out);
            // Closing first flushes the buffer, so a failed write shows in the stream's state
            // below.
            out.close();
            if (!out) {
                engine::Log::warn("script: cannot write dump " + s.arg);
                eng.quit(1);
                return;
            }
        } else if (s.verb == "quit") {
            eng.quit(0);
            return;
        }
        // One input a frame, so each is seen by the scene before the next.
        return;
    }
}
