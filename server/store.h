// Storage of mindi-server: profiles, their pictures and the accounts that may use the graph.
// One Connection per worker thread; SQLite (a file, in WAL) or PostgreSQL (a postgresql:// URL).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

inline constexpr int kSchemaVersion = 2;  // 2: accounts carry the time their token was issued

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

    // Creates or upgrades the tables when they are not at this version, and only then writes: a
    // database already at it is checked read-only. Refuses a database of a newer schema.
    virtual void createSchema() = 0;

    // Up to `count` distinct profiles, never `exclude`, each set of them as likely as any other; `seed`
    // drives the draw.
    virtual std::vector<Profile> randomProfiles(std::int64_t seed, std::int64_t exclude, int count) = 0;
    virtual std::optional<Profile> profile(std::int64_t id) = 0;
    virtual std::optional<StoredPicture> pictureBySha(std::string_view sha256) = 0;
    virtual std::optional<StoredPicture> profilePicture(std::int64_t profileId) = 0;
    // The account's profile when the token is known and was issued at `issuedSince` (unix seconds) or later.
    virtual std::optional<Profile> accountProfile(std::string_view tokenSha256, std::int64_t issuedSince) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // The id of the picture with that hash, stored now if new.
    virtual std::int64_t addPicture(std::string_view sha256, std::string_view mime, std::string_view bytes) = 0;
    virtual std::int64_t addProfile(std::string_view name, std::optional<std::int64_t> pictureId,
                                    std::int64_t rk) = 0;
    struct NewProfile {
        std::string name;
        std::optional<std::int64_t> pictureId;
        std::int64_t rk = 0;
    };
    // Many at once: on PostgreSQL one round trip for the lot.
    virtual void addProfiles(const std::vector<NewProfile>& profiles) = 0;
    // Every stored (name, picture id) pair, a picture id of 0 for none.
    virtual std::vector<std::pair<std::string, std::int64_t>> profileKeys() = 0;
    virtual std::vector<std::int64_t> pictureIds() = 0;
    virtual void addAccount(std::int64_t profileId, std::string_view tokenSha256, std::int64_t issuedAt) = 0;
    // The account's tokens replaced by this one; false when the profile has no account.
    virtual bool replaceToken(std::int64_t profileId, std::string_view tokenSha256, std::int64_t issuedAt) = 0;
    // The account's tokens dropped (its profile stays); false when it had none.
    virtual bool revokeAccount(std::int64_t profileId) = 0;
};

// A write transaction that rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Connection& db) : db_(db) { db_.begin(); }
    ~Transaction() {
        if (open_) {
            try {
                db_.rollback();
            } catch (...) {
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        db_.commit();
        open_ = false;
    }

private:
    Connection& db_;
    bool open_ = true;
};

bool isPostgresUrl(std::string_view db);

// Opens a connection to `db`; throws StoreError.
std::unique_ptr<Connection> connect(const std::string& db);
std::unique_ptr<Connection> connectSqlite(const std::string& path);
std::unique_ptr<Connection> connectPostgres(const std::string& url);

// Profile ids drawn uniformly from 1 to maxId (profile ids are a sequence, so nearly all name one).
class IdDraw {
public:
    IdDraw(std::uint64_t seed, std::int64_t maxId) : state_(seed), maxId_(std::uint64_t(maxId)) {}
    std::int64_t next();
    // A uniform pick of `count` of `ids` (fewer when it holds fewer), in the order picked.
    std::vector<std::int64_t> pick(std::vector<std::int64_t> ids, std::size_t count);

private:
    std::uint64_t bits();
    std::uint64_t below(std::uint64_t n);
    std::uint64_t state_;
    std::uint64_t maxId_;
};

// Profile ids travel as text; only the canonical decimal form of a stored id names it.
std::optional<std::int64_t> parseProfileId(std::string_view id);

}  // namespace server
