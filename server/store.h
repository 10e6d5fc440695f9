// Storage of mindi-server: profiles, their pictures and the accounts that may use the graph.
// One Connection per worker thread; SQLite (a file, in WAL) or PostgreSQL (a postgresql:// URL).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server {

inline constexpr int kSchemaVersion = 1;

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Profile {
    std::int64_t id = 0;
    std::string name;
    std::string pictureSha;   // "" without a picture
    std::string pictureMime;
};

struct StoredPicture {
    std::string mime;
    std::string bytes;
};

class Connection {
public:
    virtual ~Connection() = default;

    // Creates the tables when absent; refuses a database of a newer schema.
    virtual void createSchema() = 0;

    // Up to `count` distinct profiles from the first rk >= from, wrapping to the lowest rk, never `exclude`.
    virtual std::vector<Profile> randomProfiles(std::int64_t from, std::int64_t exclude, int count) = 0;
    virtual std::optional<Profile> profile(std::int64_t id) = 0;
    virtual std::optional<StoredPicture> pictureBySha(std::string_view sha256) = 0;
    virtual std::optional<StoredPicture> profilePicture(std::int64_t profileId) = 0;
    virtual std::optional<Profile> accountProfile(std::string_view tokenSha256) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    // The id of the picture with that hash, stored now if new.
    virtual std::int64_t addPicture(std::string_view sha256, std::string_view mime, std::string_view bytes) = 0;
    virtual std::int64_t addProfile(std::string_view name, std::optional<std::int64_t> pictureId,
                                    std::int64_t rk) = 0;
    virtual bool hasProfile(std::string_view name, std::int64_t pictureId) = 0;
    virtual std::vector<std::int64_t> pictureIds() = 0;
    virtual void addAccount(std::int64_t profileId, std::string_view tokenSha256) = 0;
};

bool isPostgresUrl(std::string_view db);

// Opens a connection to `db`; throws StoreError.
std::unique_ptr<Connection> connect(const std::string& db);
std::unique_ptr<Connection> connectSqlite(const std::string& path);
std::unique_ptr<Connection> connectPostgres(const std::string& url);

// Profile ids travel as text; only the canonical decimal form of a stored id names it.
std::optional<std::int64_t> parseProfileId(std::string_view id);

}  // namespace server
