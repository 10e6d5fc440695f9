/*
 * Groups error lines by a key, prints the first of a group and counts the others until the
 * interval ends. write() does the grouping, and tick() reports groups that have gone quiet. Both
 * hold mutex_ while they call summarise().
 */
#include "server/error_log.h"

#include <cstdio>
#include <iostream>

namespace server {

void ErrorLog::write(const void* kind, const std::string& line) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    if (kind == nullptr) {
        // Our own lines group by their text.
        kind = ownKinds_.try_emplace(line, reinterpret_cast<const void*>(ownKinds_.size() + 1)).first->second;
    }
    auto [it, fresh] = kinds_.try_emplace(kind);
    Kind& k = it->second;
    // With a 10 s interval, lines at 0, 3 and 7 s print one and count two; a line at 12 s first
    // prints the summary of those two, then itself.
    if (!fresh && now - k.since < interval_) {
        ++k.dropped;
        k.last = line;
        return;
    }
    if (!fresh) summarise(k);
    k.since = now;
    std::cerr << "mindi-server: " << line << "\n";
}

void ErrorLog::tick() {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    for (auto& [kind, k] : kinds_) {
        if (k.dropped > 0 && now - k.since >= interval_) {
            summarise(k);
            k.since = now;
        }
    }
}

void ErrorLog::summarise(Kind& k) {
    if (k.dropped == 0) return;
    std::cerr << "mindi-server: " << k.dropped << " more like this in " << interval_.count() / 1000.0
              << " s, the last: " << k.last << "\n";
    k.dropped = 0;
}

void ErrorLog::fromLibrary(void* self, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    static_cast<ErrorLog*>(self)->write(format, line);
}

}  // namespace server
