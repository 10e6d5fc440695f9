// mindi-server's error lines on standard error, rate-limited: a flood of failing connections gives
// the first line of each kind and then one summary line per interval with how many more came.
#pragma once

#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class ErrorLog {
public:
    explicit ErrorLog(std::chrono::milliseconds interval = std::chrono::seconds(10)) : interval_(interval) {}
    // `kind` groups lines that differ only in their details (a libmicrohttpd format string, say).
    void write(const void* kind, const std::string& line);
    void write(const std::string& line) { write(nullptr, line); }
    // Prints the summaries of intervals that have ended; called now and then.
    void tick();
    // libmicrohttpd's MHD_OPTION_EXTERNAL_LOGGER.
    static void fromLibrary(void* self, const char* format, va_list args);

private:
    struct Kind {
        std::chrono::steady_clock::time_point since;
        std::uint64_t dropped = 0;
        std::string last;
    };
    void summarise(Kind& kind);
    std::chrono::milliseconds interval_;
    std::mutex mutex_;
    std::unordered_map<const void*, Kind> kinds_;
    std::unordered_map<std::string, const void*> ownKinds_;
};

}  // namespace server
