#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Plain text lines, no levels. Tools and tests read them, so texts are exact.
class Log {
public:
    static void write(std::string_view line);
    static void setQuiet(bool quiet);
    // Empty path closes the file sink. Returns false when the file cannot be opened.
    static bool setFile(const std::string& path);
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
