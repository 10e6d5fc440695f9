// SQLite storage: one connection per thread, WAL so readers never wait for the writer.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_map>
#include <utility>

#include "server/store.h"

namespace server {
namespace {

// Owns one prepared statement and finalizes it, so it must be destroyed before its connection
// closes. Copying is off because two owners would finalize the same handle. Callers take use(),
// bind, step, then read columns; parameters count from 1 and columns from 0.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // A failed prepare leaves stmt_ null, so nothing is left to finalize although a throwing
        // constructor skips the destructor. The persistent flag tells SQLite that the statement
        // will be kept and reused.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
            throw StoreError(std::string("sqlite prepare: ") + sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Resets the statement when the scope that used it ends, so a throw leaves it reusable.
    struct Use {
        Statement& s;
        ~Use() {
            // The reset also ends the statement's hold on its read snapshot. Clearing the bindings
            // drops the pointers into caller memory that may soon be gone.
            sqlite3_reset(s.stmt_);
            sqlite3_clear_bindings(s.stmt_);
        }
    };
    // Keep the result in a named variable: an unnamed one would reset the statement at once
    // instead of at the end of the scope.
    Use use() { return Use{*this}; }

    void bind(int i, std::int64_t v) { check(sqlite3_bind_int64(stmt_, i, v)); }
    // SQLITE_STATIC means SQLite does not copy, so the viewed memory must stay alive and unchanged
    // until the Use resets the statement. The same holds for blobs.
    void bind(int i, std::string_view v) { check(sqlite3_bind_text(stmt_, i, v.data(), int(v.size()), SQLITE_STATIC)); }
    void bindBlob(int i, std::string_view v) {
        check(sqlite3_bind_blob(stmt_, i, v.data(), int(v.size()), SQLITE_STATIC));
    }
    void bindNull(int i) { check(sqlite3_bind_null(stmt_, i)); }

    // True when a row can be read, false at the end. Anything else throws, including a broken
    // constraint or a lock still held after the busy timeout.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("sqlite step: ") + sqlite3_errmsg(db_));
    }
    std::int64_t integer(int col) { return sqlite3_column_int64(stmt_, col); }
    std::string text(int col) {
        // The text is fetched before its byte count, so the count belongs to the UTF-8 form. NULL
        // becomes an empty string.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p == nullptr ? std::string() : std::string(p, std::size_t(sqlite3_column_bytes(stmt_, col)));
    }
    std::string blob(int col) {
        // SQLite returns null for a zero-length blob as well as for NULL; both become an empty
        // string. The explicit length keeps zero bytes inside the data.
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
        return p == nullptr ? std::string() : std::string(p, std::size_t(sqlite3_column_bytes(stmt_, col)));
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(std::string("sqlite bind: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The left join keeps profiles without a picture and gives them an empty hash and type. row()
// depends on this column order, and the trailing space lets a clause be appended.
constexpr const char* kProfileColumns =
    "SELECT p.id, p.name, COALESCE(c.sha256, ''), COALESCE(c.mime, '') "
    "FROM profiles p LEFT JOIN pictures c ON c.id = p.picture_id ";

// For one thread at a time: SQLite's own mutexes are turned off, and the cached id, statements and
// pictures have no lock either. Call createSchema on a new database before any method that uses
// statements().
class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::string& path) {
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the message and must be
            // closed. The text is copied before the close frees it.
            const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("cannot open the database: " + why);
        }
        // Waits up to 5 seconds for a lock before giving up. Set first, since switching the
        // journal mode may itself need one.
        sqlite3_busy_timeout(db_, 5000);
        // WAL mode is recorded in the database file, but the settings after it belong to the
        // connection and are needed on each open. A negative cache size counts KiB, so the last
        // one allows 32 MiB.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
        // The profiles and their index stay in memory: random walks touch pages all over them.
        exec("PRAGMA cache_size=-32768");
    }
    ~SqliteConnection() override {
        // Statements go first: sqlite3_close refuses to close while any is unfinalized, and
        // members would otherwise be destroyed only after this body.
        statements_.reset();
        sqlite3_close(db_);
    }

    void createSchema() override {
        // The usual start ends here without taking the write lock.
        if (schemaVersion() == kSchemaVersion) return;
        exec("BEGIN IMMEDIATE");
        try {
            // Read again under the write lock, because another connection may have created or
            // upgraded the schema since the first look.
            const std::int64_t found = schemaVersion();
            if (found > kSchemaVersion) throw StoreError("the database has a newer schema");
            exec("CREATE TABLE IF NOT EXISTS meta(schema_version INTEGER NOT NULL)");
            exec("CREATE TABLE IF NOT EXISTS pictures(id INTEGER PRIMARY KEY, sha256 TEXT NOT NULL UNIQUE, "
                 "mime TEXT NOT NULL, bytes BLOB NOT NULL)");
            exec("CREATE TABLE IF NOT EXISTS profiles(id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                 "picture_id INTEGER REFERENCES pictures(id), rk INTEGER NOT NULL)");
            // Covers the random walk, so it reads the index alone (the id is the rowid, in every index).
            exec("CREATE INDEX IF NOT EXISTS profiles_rk ON profiles(rk, name, picture_id)");
            // Must come before the CREATE below, which leaves an existing accounts table as it is.
            // SQLite adds a NOT NULL column only with a non-null default, so rows get 0 first and
            // the current time next.
            if (found == 1) {
                // Tokens issued before times were kept count from the upgrade.
                exec("ALTER TABLE accounts ADD COLUMN issued_at INTEGER NOT NULL DEFAULT 0");
                exec("UPDATE accounts SET issued_at = CAST(strftime('%s', 'now') AS INTEGER)");
            }
            exec("CREATE TABLE IF NOT EXISTS accounts(profile_id INTEGER NOT NULL REFERENCES profiles(id), "
                 "token_sha256 TEXT NOT NULL UNIQUE, issued_at INTEGER NOT NULL)");
            // Delete and insert keep a single row in meta, whatever version was there.
            exec("DELETE FROM meta");
            exec("INSERT INTO meta(schema_version) VALUES (" + std::to_string(kSchemaVersion) + ")");
            exec("COMMIT");
        } catch (...) {
            // Called directly and its result ignored, so that a failing rollback cannot replace
            // the exception being rethrown.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // Tries quick draws over the id range first, then falls back to listing the ids. Returns fewer
    // than `count` when there are not enough profiles besides `exclude`.
    std::vector<Profile> randomProfiles(std::int64_t seed, std::int64_t exclude, int count) override {
        Statements& s = statements();
        // The highest id is read at most once a second: profiles added since wait that long to be drawn.
        const auto now = std::chrono::steady_clock::now();
        // A default time point means the id has not been read yet.
        if (maxIdAt_ == std::chrono::steady_clock::time_point{} || now - maxIdAt_ > std::chrono::seconds(1)) {
            auto use = s.maxId.use();
            // max() over an empty table still gives one row, holding NULL, which reads as 0 and
            // leads to the empty result below.
            maxId_ = s.maxId.step() ? s.maxId.integer(0) : 0;
            maxIdAt_ = now;
        }
        std::vector<Profile> out;
        if (maxId_ <= 0 || count <= 0) return out;
        IdDraw draw(std::uint64_t(seed), maxId_);
        const auto chosen = [&](std::int64_t id) {
            return id == exclude ||
                   std::any_of(out.begin(), out.end(), [id](const Profile& p) { return p.id == id; });
        };
        // A handful of uniform draws looked up in one statement and taken in the order drawn; those
        // that name no profile, or one already taken, are passed over, so every remaining profile is
        // equally likely at each step.
        for (int round = 0; round < 8 && int(out.size()) < count; ++round) {
            // Lives for one round, so the statement is reset before it is bound again; SQLite
            // refuses to bind one that is still running.
            auto use = s.byIds.use();
            for (int i = 0; i < kCandidates; ++i) s.byIds.bind(i + 1, draw.next());
            // Rows come in the order drawn (a missing id gives none).
            while (s.byIds.step()) {
                // The count is tested per row because a round can bring more than needed: with
                // count 4 and 3 taken, the next round adds one and passes over the rest. Checking
                // against `out` also drops an id drawn twice in the same round.
                if (int(out.size()) < count && !chosen(s.byIds.integer(0))) out.push_back(walkRow(s.byIds));
            }
        }
        if (int(out.size()) < count) {
            // Few profiles, or many gaps: draw from the ids themselves.
            std::vector<std::int64_t> ids;
            {
                // The inner block ends this scan before the lookups start.
                auto use = s.allIds.use();
                while (s.allIds.step()) {
                    if (!chosen(s.allIds.integer(0))) ids.push_back(s.allIds.integer(0));
                }
            }
            // Asks just for the shortfall: with count 10 and 7 found, 3.
            for (std::int64_t id : draw.pick(std::move(ids), std::size_t(count) - out.size())) {
                // A profile deleted since the ids were listed is skipped, which can leave the
                // result short.
                if (auto p = walkProfile(id)) out.push_back(std::move(*p));
            }
        }
        return out;
    }

    std::optional<Profile> profile(std::int64_t id) override {
        Statements& s = statements();
        auto use = s.profile.use();
        s.profile.bind(1, id);
        if (!s.profile.step()) return std::nullopt;
        // The strings are copied out before `use` resets the statement on return.
        return row(s.profile);
    }

    std::optional<StoredPicture> pictureBySha(std::string_view sha256) override {
        Statements& s = statements();
        auto use = s.pictureBySha.use();
        s.pictureBySha.bind(1, sha256);
        if (!s.pictureBySha.step()) return std::nullopt;
        return StoredPicture{s.pictureBySha.text(0), s.pictureBySha.blob(1)};
    }

    // An inner join, so an unknown profile and a profile without a picture both give nullopt.
    std::optional<StoredPicture> profilePicture(std::int64_t profileId) override {
        Statements& s = statements();
        auto use = s.profilePicture.use();
        s.profilePicture.bind(1, profileId);
        if (!s.profilePicture.step()) return std::nullopt;
        return StoredPicture{s.profilePicture.text(0), s.profilePicture.blob(1)};
    }

    // Looks up by the token's hash. The limit is inclusive: with issuedSince 1000, a token issued
    // at 1000 passes and one at 999 gives nullopt, just as an unknown token does.
    std::optional<Profile> accountProfile(std::string_view tokenSha256, std::int64_t issuedSince) override {
        Statements& s = statements();
        auto use = s.account.use();
        s.account.bind(1, tokenSha256);
        s.account.bind(2, issuedSince);
        if (!s.account.step()) return std::nullopt;
        return row(s.account);
    }

    // Takes the write lock at once, so a conflict shows here and not halfway through the writes.
    // Transactions do not nest: a second begin before commit or rollback throws.
    void begin() override { exec("BEGIN IMMEDIATE"); }
    void commit() override { exec("COMMIT"); }
    void rollback() override { exec("ROLLBACK"); }

    // Adding the same hash twice returns the same id, and the stored type and bytes stay as first
    // written. The id is selected afterwards because a skipped insert does not update the last row
    // id.
    std::int64_t addPicture(std::string_view sha256, std::string_view mime, std::string_view bytes) override {
        {
            Statement insert(db_, "INSERT INTO pictures(sha256, mime, bytes) VALUES (?1, ?2, ?3) "
                                  "ON CONFLICT(sha256) DO NOTHING");
            auto use = insert.use();
            insert.bind(1, sha256);
            insert.bind(2, mime);
            insert.bindBlob(3, bytes);
            insert.step();
        }
        Statement id(db_, "SELECT id FROM pictures WHERE sha256 = ?1");
        auto use = id.use();
        id.bind(1, sha256);
        if (!id.step()) throw StoreError("picture not stored");
        return id.integer(0);
    }

    std::int64_t addProfile(std::string_view name, std::optional<std::int64_t> pictureId, std::int64_t rk) override {
        Statements& s = statements();
        auto use = s.addProfile.use();
        s.addProfile.bind(1, name);
        if (pictureId) {
            s.addProfile.bind(2, *pictureId);
        } else {
            // No picture is stored as NULL, which the foreign key allows; a 0 would be checked as
            // a real reference.
            s.addProfile.bindNull(2);
        }
        s.addProfile.bind(3, rk);
        s.addProfile.step();
        // The integer primary key is the row id. The value is kept per connection, so inserts made
        // through others do not disturb it.
        return sqlite3_last_insert_rowid(db_);
    }

    void addProfiles(const std::vector<NewProfile>& profiles) override {
        // Opens no transaction: outside begin() each insert commits alone, and a throw leaves the
        // earlier ones stored.
        for (const NewProfile& p : profiles) addProfile(p.name, p.pictureId, p.rk);
    }

    std::vector<std::pair<std::string, std::int64_t>> profileKeys() override {
        // A profile without a picture is reported with picture id 0. Rows come in no promised
        // order.
        Statement all(db_, "SELECT name, COALESCE(picture_id, 0) FROM profiles");
        auto use = all.use();
        std::vector<std::pair<std::string, std::int64_t>> out;
        while (all.step()) out.emplace_back(all.text(0), all.integer(1));
        return out;
    }

    std::vector<std::int64_t> pictureIds() override {
        Statement all(db_, "SELECT id FROM pictures ORDER BY id");
        auto use = all.use();
        std::vector<std::int64_t> out;
        while (all.step()) out.push_back(all.integer(0));
        return out;
    }

    // Adds a row without removing earlier ones, so a profile can hold several tokens. A hash
    // already stored or an unknown profile breaks a constraint and throws.
    void addAccount(std::int64_t profileId, std::string_view tokenSha256, std::int64_t issuedAt) override {
        Statement insert(db_, "INSERT INTO accounts(profile_id, token_sha256, issued_at) VALUES (?1, ?2, ?3)");
        auto use = insert.use();
        insert.bind(1, profileId);
        insert.bind(2, tokenSha256);
        insert.bind(3, issuedAt);
        insert.step();
    }

    bool replaceToken(std::int64_t profileId, std::string_view tokenSha256, std::int64_t issuedAt) override {
        // A profile without a token stays without one. Delete and insert are separate statements,
        // so wrap the call in begin() and commit() when both or neither must happen.
        if (!revokeAccount(profileId)) return false;
        addAccount(profileId, tokenSha256, issuedAt);
        return true;
    }

    bool revokeAccount(std::int64_t profileId) override {
        Statement drop(db_, "DELETE FROM accounts WHERE profile_id = ?1");
        auto use = drop.use();
        drop.bind(1, profileId);
        drop.step();
        // Counts the rows of the delete just run. All the profile's tokens go together, and false
        // means there were none.
        return sqlite3_changes(db_) > 0;
    }

private:
    struct Statements {
        // Everything is prepared together, so each table and column named here must exist, even if
        // the caller needs just one statement.
        explicit Statements(sqlite3* db)
            : maxId(db, "SELECT max(id) FROM profiles"),
              byId(db, "SELECT id, name, picture_id FROM profiles WHERE id = ?1"),
              // Three seeks in one statement, in the order asked, without the sorting an IN list costs.
              byIds(db, "SELECT id, name, picture_id FROM profiles WHERE id = ?1 UNION ALL "
                        "SELECT id, name, picture_id FROM profiles WHERE id = ?2 UNION ALL "
                        "SELECT id, name, picture_id FROM profiles WHERE id = ?3"),
              allIds(db, "SELECT id FROM profiles"),
              pictureMeta(db, "SELECT sha256, mime FROM pictures WHERE id = ?1"),
              profile(db, (std::string(kProfileColumns) + "WHERE p.id = ?1").c_str()),
              pictureBySha(db, "SELECT mime, bytes FROM pictures WHERE sha256 = ?1"),
              profilePicture(db, "SELECT c.mime, c.bytes FROM profiles p JOIN pictures c ON c.id = p.picture_id "
                                 "WHERE p.id = ?1"),
              account(db, (std::string(kProfileColumns) +
                           "JOIN accounts a ON a.profile_id = p.id WHERE a.token_sha256 = ?1 AND a.issued_at >= ?2")
                              .c_str()),
              addProfile(db, "INSERT INTO profiles(name, picture_id, rk) VALUES (?1, ?2, ?3)") {}
        Statement maxId, byId, byIds, allIds, pictureMeta, profile, pictureBySha, profilePicture, account, addProfile;
    };

    // Prepared on first use, after the schema exists.
    Statements& statements() {
        // If preparing throws, the pointer stays empty and the next call tries again.
        if (!statements_) statements_ = std::make_unique<Statements>(db_);
        return *statements_;
    }

    static Profile row(Statement& s) { return Profile{s.integer(0), s.text(1), s.text(2), s.text(3)}; }

    std::optional<Profile> walkProfile(std::int64_t id) {
        Statement& byId = statements().byId;
        auto use = byId.use();
        byId.bind(1, id);
        if (!byId.step()) return std::nullopt;
        return walkRow(byId);
    }

    // A row of id, name, picture_id; a picture's hash never changes, so it is looked up once.
    Profile walkRow(Statement& s) {
        Profile p{s.integer(0), s.text(1), "", ""};
        const std::int64_t pictureId = s.integer(2);
        // A NULL picture_id reads as 0, the mark for no picture.
        if (pictureId == 0) return p;
        auto known = pictures_.find(pictureId);
        if (known == pictures_.end()) {
            // A statement of its own, so the caller's can stay on its current row while this one
            // runs.
            Statement& meta = statements().pictureMeta;
            auto use = meta.use();
            meta.bind(1, pictureId);
            std::pair<std::string, std::string> found;
            if (meta.step()) found = {meta.text(0), meta.text(1)};
            // An id without a picture row is remembered too, as two empty strings.
            known = pictures_.emplace(pictureId, std::move(found)).first;
        }
        p.pictureSha = known->second.first;
        p.pictureMime = known->second.second;
        return p;
    }

    // 0 when there is no schema yet; reads only.
    std::int64_t schemaVersion() {
        // Asked first because a SELECT on a missing meta table would already fail to prepare. An
        // empty meta also counts as version 0.
        Statement exists(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'meta'");
        auto use = exists.use();
        exists.step();
        if (exists.integer(0) == 0) return 0;
        Statement version(db_, "SELECT COALESCE(max(schema_version), 0) FROM meta");
        auto use2 = version.use();
        version.step();
        return version.integer(0);
    }

    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocates the message, so it is copied and then freed before the throw.
            std::string why = error != nullptr ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("sqlite: " + why);
        }
    }

    // Change it together with the SQL: a larger value would bind a parameter that does not exist
    // and throw, a smaller one would leave NULLs that match no id.
    static constexpr int kCandidates = 3;  // as many as byIds takes
    sqlite3* db_ = nullptr;
    std::int64_t maxId_ = 0;
    // On the steady clock, so setting the system time neither freezes nor hurries the refresh.
    std::chrono::steady_clock::time_point maxIdAt_{};
    std::unique_ptr<Statements> statements_;
    // Picture id to hash and MIME type. Entries are not removed while the connection lives, so it
    // grows with the number of distinct pictures drawn.
    std::unordered_map<std::int64_t, std::pair<std::string, std::string>> pictures_;
};

}  // namespace

// Creates the file if it is absent but not the tables; that is left to createSchema. Throws
// StoreError when the database cannot be opened.
std::unique_ptr<Connection> connectSqlite(const std::string& path) { return std::make_unique<SqliteConnection>(path); }

}  // namespace server
