#pragma once
#include <string>

namespace engine {

// One copy of the game per data directory: an advisory lock on a file in it, held while this
// object lives and released by the system when the process ends, however it ends.
class InstanceLock {
public:
    enum class Result {
        Acquired,
        HeldElsewhere,  // another process (or another lock in this one) holds it
        Unavailable,    // the lock file cannot be made (read-only directory and the like)
    };

    static std::string defaultFileName() { return "mindi.lock"; }

    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    Result acquire(const std::string& path);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace engine
