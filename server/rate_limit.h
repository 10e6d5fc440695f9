// Token buckets per client address: `burst` at once, one more every `refillMs`.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimit {
public:
    RateLimit(int burst, std::int64_t refillMs) : burst_(burst), refillMs_(refillMs > 0 ? refillMs : 1) {}

    // True when the address may go on now (one token is taken).
    bool take(const std::string& address, std::int64_t nowMs) {
        std::lock_guard lock(mutex_);
        Bucket& b = refill(address, nowMs);
        if (b.tokens <= 0) return false;
        --b.tokens;
        return true;
    }
    // True when the address has a token left, without taking one.
    bool allowed(const std::string& address, std::int64_t nowMs) {
        std::lock_guard lock(mutex_);
        return refill(address, nowMs).tokens > 0;
    }
    // Forgets the addresses that are full again, so the map stays as small as the guessers.
    void sweep(std::int64_t nowMs) {
        std::lock_guard lock(mutex_);
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            if (it->second.tokens + (nowMs - it->second.at) / refillMs_ >= burst_) {
                it = buckets_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    struct Bucket {
        std::int64_t tokens = 0;
        std::int64_t at = 0;
    };
    Bucket& refill(const std::string& address, std::int64_t nowMs) {
        auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, nowMs});
        Bucket& b = it->second;
        if (!fresh && nowMs > b.at) {
            const std::int64_t gained = (nowMs - b.at) / refillMs_;
            if (gained > 0) {
                b.tokens = std::min<std::int64_t>(burst_, b.tokens + gained);
                b.at += gained * refillMs_;
            }
            if (b.tokens >= burst_) b.at = nowMs;
        }
        return b;
    }

    std::int64_t burst_;
    std::int64_t refillMs_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
