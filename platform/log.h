#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Plain text lines. Tools and tests read them, so texts are exact. A line may be marked a
// warning or an error: that only decides whether a terminal that asks for those alone sees it.
class Log {
public:
    enum class Level { Info, Warning, Error };
    static void write(std::string_view line, Level level = Level::Info);
    static void warn(std::string_view line) { write(line, Level::Warning); }
    static void error(std::string_view line) { write(line, Level::Error); }
    static void setQuiet(bool quiet);
    // Lines below this level stay off stderr (still in the file and the capture).
    static void setTerminalLevel(Level level);
    // Empty path closes the file sink. Returns false when the file cannot be opened.
    static bool setFile(const std::string& path);
    // Appends to path; past maxBytes (at open or while writing) the file moves to path + ".1",
    // replacing the one before, and a new one starts.
    static bool setRotatingFile(const std::string& path, uint64_t maxBytes);
    // Tests capture every line written since the last clear.
    static void setCapture(bool on);
    static const std::vector<std::string>& captured();
    static void clearCaptured();
    static bool contains(std::string_view needle);
    // Called with every line written (the script runner waits for lines); nullptr removes it.
    static void setObserver(std::function<void(std::string_view)> observer);
    static size_t count(std::string_view needle);
};

} // namespace engine
