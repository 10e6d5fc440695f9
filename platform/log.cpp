#include "platform/log.h"

#include <cstdio>

#include "platform/text_util.h"

namespace engine {
namespace {
struct LogState {
    bool quiet = false;
    bool capture = false;
    FILE* file = nullptr;
    std::vector<std::string> lines;
    std::function<void(std::string_view)> observer;
    ~LogState() { if (file) std::fclose(file); }
};
LogState& state() {
    static LogState s;
    return s;
}
} // namespace

void Log::write(std::string_view raw) {
    auto& s = state();
    // Lines carry texts from outside (a stored name, a reply): one line each, nothing raw.
    std::string escaped;
    std::string_view line = raw;
    if (needsLogEscape(raw)) {
        escaped = escapeForLog(raw);
        line = escaped;
    }
    if (!s.quiet) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file) {
        std::fwrite(line.data(), 1, line.size(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);
    }
    if (s.capture) s.lines.emplace_back(line);
    if (s.observer) s.observer(line);
}

void Log::setObserver(std::function<void(std::string_view)> observer) { state().observer = std::move(observer); }

void Log::setQuiet(bool quiet) { state().quiet = quiet; }

bool Log::setFile(const std::string& path) {
    auto& s = state();
    if (s.file) { std::fclose(s.file); s.file = nullptr; }
    if (path.empty()) return true;
    s.file = std::fopen(path.c_str(), "w");
    return s.file != nullptr;
}

void Log::setCapture(bool on) { state().capture = on; }
const std::vector<std::string>& Log::captured() { return state().lines; }
void Log::clearCaptured() { state().lines.clear(); }

bool Log::contains(std::string_view needle) { return count(needle) > 0; }

size_t Log::count(std::string_view needle) {
    size_t n = 0;
    for (auto& l : state().lines)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

} // namespace engine
