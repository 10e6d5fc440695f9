// What mindi-server answers to one request, away from the HTTP library so tests can call it directly.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/store.h"

namespace server {

struct Incoming {
    std::string_view method;
    std::string_view target;  // raw request target: path and query as sent
    bool hasBody = false;
    std::string_view authorization;  // the Authorization header, "" when absent
    std::string_view ifNoneMatch;
    std::int64_t pick = 0;  // where the random profile walk starts
};

struct Reply {
    Reply() = default;
    Reply(int s, std::string type, std::string b, std::vector<std::pair<std::string, std::string>> h = {})
        : status(s), contentType(std::move(type)), body(std::move(b)), headers(std::move(h)) {}
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::shared_ptr<const std::string> shared;  // the body instead, when set: sent without a copy
    std::string_view bodyView() const { return shared ? std::string_view(*shared) : std::string_view(body); }
};

// Pictures by hash, shared by all workers. A hash names its bytes forever, so nothing goes stale;
// it stops taking more once it holds `limit` bytes.
class PictureCache {
public:
    struct Entry {
        std::string mime;
        std::shared_ptr<const std::string> bytes;
    };
    explicit PictureCache(std::size_t limit) : limit_(limit) {}
    std::optional<Entry> find(const std::string& sha256) const;
    void add(const std::string& sha256, Entry entry);

private:
    std::size_t limit_;
    std::size_t held_ = 0;
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

class Handler {
public:
    // tokenLifetime: seconds a token stays valid from its issue, 0 for ever.
    explicit Handler(std::string publicUrl, std::int64_t tokenLifetime = 0);
    // Store failures become a 500 reply; `why` gets the reason for the operator's log.
    Reply handle(const Incoming& in, Connection& db, std::string* why = nullptr) const;

private:
    Reply players(const std::vector<Profile>& profiles) const;
    std::string publicUrl_;
    std::int64_t tokenLifetime_;
    mutable PictureCache pictures_{64u << 20};
};

}  // namespace server
