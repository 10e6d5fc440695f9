// What mindi-server answers to one request, away from the HTTP library so tests can call it directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

class Handler {
public:
    explicit Handler(std::string publicUrl);
    // Store failures become a 500 reply; `why` gets the reason for the operator's log.
    Reply handle(const Incoming& in, Connection& db, std::string* why = nullptr) const;

private:
    Reply players(const std::vector<Profile>& profiles) const;
    std::string publicUrl_;
};

}  // namespace server
