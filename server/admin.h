// mindi-server's one-off jobs: importing the seed, generating profiles, adding accounts and
// rotating or revoking their tokens. Each runs in one transaction: Ctrl-C or SIGTERM stops it
// and rolls it back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "server/store.h"

namespace server {

inline constexpr std::size_t kMaxNameBytes = 128;

// A display name: valid UTF-8, 1 to 128 bytes, no control characters.
bool validName(std::string_view name);
// Valid UTF-8 without control characters, of any length.
bool plainText(std::string_view text);

// From here on SIGINT and SIGTERM ask the running job to stop (see stopRequested).
void watchStopSignals();
bool stopRequested();

// Reads `profiles.tsv` ("name<TAB>picture file" under a header line) and the pictures it names under dir.
// Rows already present are skipped; returns how many profiles were added. Throws std::runtime_error.
int importSeed(Connection& db, const std::string& dir);

// Adds n profiles with made-up names, each with one of the stored pictures (none when there are none).
void generateProfiles(Connection& db, int n);

struct NewAccount {
    std::int64_t id = 0;
    std::string token;  // shown once; only its sha256 is stored
};
NewAccount addAccount(Connection& db, const std::string& name, const std::string& picturePath);
// A new token for the account of profile `id`, the old one no longer valid.
NewAccount rotateToken(Connection& db, std::int64_t id);
// The account's token no longer valid; its profile stays. Throws when it has no account.
void revokeAccount(Connection& db, std::int64_t id);
// What the two commands above print.
std::string accountLine(const NewAccount& account);

// The bytes of a regular file, refusing one larger than `limit` (a FIFO or device is never opened to wait).
std::string readFile(const std::string& path, std::size_t limit);

}  // namespace server
