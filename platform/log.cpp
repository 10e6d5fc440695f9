/*
 * Sends each log line to stderr, a file, an in-memory list and an observer, as far as each is
 * switched on. They share one static state that the setters change and write() reads on every
 * call, so a setting counts from the next line. One file is open at a time, plain or rotating, and
 * opening either closes the one before.
 */
#include "platform/log.h"

#include <cstdio>
#include <filesystem>

#include "platform/text_util.h"

namespace engine {
namespace {
struct LogState {
    bool quiet = false;
    Log::Level terminalLevel = Log::Level::Info;
    bool capture = false;
    FILE* file = nullptr;
    std::string rotatingPath;  // empty: the file never rotates
    uint64_t maxBytes = 0, written = 0;
    std::vector<std::string> lines;
    std::function<void(std::string_view)> observer;
    ~LogState() { if (file) std::fclose(file); }
};
LogState& state() {
    static LogState s;
    return s;
}
} // namespace

namespace {
// Clearing rotatingPath along with the handle keeps a plain file opened next by setFile() from
// rotating.
void closeFile(LogState& s) {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    s.rotatingPath.clear();
}

bool openRotating(LogState& s, const std::string& path, uint64_t maxBytes) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size >= maxBytes) std::filesystem::rename(path, path + ".1", ec);
    s.file = std::fopen(path.c_str(), "a");
    if (!s.file) return false;
    s.rotatingPath = path;
    s.maxBytes = maxBytes;
    // ec is set when the file did not exist or the rename failed. After a failed rename the count
    // starts at 0, so about maxBytes more are appended before the next attempt.
    s.written = ec ? 0 : uint64_t(std::ftell(s.file));
    return true;
}
} // namespace

void Log::write(std::string_view raw, Level level) {
    auto& s = state();
    // Lines carry texts from outside (a stored name, a reply): one line each, nothing raw.
    std::string escaped;
    std::string_view line = raw;
    if (needsLogEscape(raw)) {
        escaped = escapeForLog(raw);
        line = escaped;
    }
    if (!s.quiet && level >= s.terminalLevel) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);
        s.written += line.size() + 1;
        // Checked after the write, so the last line may pass the limit: with maxBytes 100 and 95
        // written, a 9-character line makes 105 and then the file rotates.
        if (!s.rotatingPath.empty() && s.written >= s.maxBytes) {
            // A copy, because closeFile() clears rotatingPath while openRotating() still needs it.
            const std::string path = s.rotatingPath;
            const uint64_t maxBytes = s.maxBytes;
            closeFile(s);
            openRotating(s, path, maxBytes);
        }
    }
    if (s.capture) s.lines.emplace_back(line);
    if (s.observer) s.observer(line);
}

void Log::setObserver(std::function<void(std::string_view)> observer) { state().observer = std::move(observer); }

void Log::setQuiet(bool quiet) { state().quiet = quiet; }

void Log::setTerminalLevel(Level level) { state().terminalLevel = level; }

// The old file is closed before the new one is tried, so a failed open leaves no file sink. Mode
// "w" empties an existing file.
bool Log::setFile(const std::string& path) {
    auto& s = state();
    closeFile(s);
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "w");
    return s.file != nullptr;
}

bool Log::setRotatingFile(const std::string& path, uint64_t maxBytes) {
    auto& s = state();
    closeFile(s);
    return openRotating(s, path, maxBytes);
}

void Log::setCapture(bool on) { state().capture = on; }
const std::vector<std::string>& Log::captured() { return state().lines; }
void Log::clearCaptured() { state().lines.clear(); }

bool Log::contains(std::string_view needle) { return count(needle) > 0; }

// Counts captured lines that hold the needle, not occurrences: two hits in one line count once.
size_t Log::count(std::string_view needle) {
    size_t n = 0;
    for (auto& l : state().lines)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

} // namespace engine
