// mindi-server's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace server {

struct Options {
    std::string db;
    std::optional<int> port;  // serve only when given
    std::string bind = "127.0.0.1";
    std::string publicUrl;
    int threads = 0;
    std::string tlsCert;  // file names
    std::string tlsKey;
    std::string importDir;
    std::string logFile;
    std::optional<std::string> accountName;
    std::string accountPicture;
    int generate = 0;
    std::optional<std::int64_t> revokeAccount;  // profile ids
    std::optional<std::int64_t> rotateToken;
    int tokenLifetimeDays = 0;  // 0: tokens never expire
    int maxConnections = 0;
    int requestTimeout = 10;  // seconds
    std::string node;
    bool help = false;
};

extern const char* const kUsage;

// The options, or what is wrong with the command line.
std::variant<Options, std::string> parseOptions(const std::vector<std::string>& args);

}  // namespace server
