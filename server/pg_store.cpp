// PostgreSQL storage through libpq: one connection per thread, statements prepared once on it.
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "server/store.h"

namespace server {
namespace {

// Owns one PGresult and clears it on leaving scope, also when a StoreError passes through. Copying
// is deleted because two owners would clear the same result twice. A null result, libpq's answer
// when memory runs out, has the status of a fatal error, so check() and exec() turn it into an
// exception before anything reads from it.
struct Result {
    PGresult* r;
    explicit Result(PGresult* result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int rows() const { return PQntuples(r); }
    // Built from the length rather than up to a terminator, so picture bytes containing zeros
    // arrive whole. An SQL NULL reads as an empty string.
    std::string text(int row, int col) const {
        return std::string(PQgetvalue(r, row, col), std::size_t(PQgetlength(r, row, col)));
    }
    // For text results only. An empty string makes stoll throw, which is why the queries wrap
    // columns that may be NULL in COALESCE.
    std::int64_t integer(int row, int col) const { return std::stoll(text(row, col)); }
};

// The left join keeps profiles without a picture, with empty hash and type. row() depends on this
// column order, and callers append their own JOIN or WHERE after the trailing space.
constexpr const char* kProfileColumns =
    "SELECT p.id, p.name, COALESCE(c.sha256, ''), COALESCE(c.mime, '') "
    "FROM profiles p LEFT JOIN pictures c ON c.id = p.picture_id ";

// One libpq session with its caches: prepared statement names, the highest profile id and picture
// details. None of them is locked, so an object must not be used by two threads at once. Fixed SQL
// goes through exec(), occasional reads through query() and frequent statements through
// prepared(), which is also the one that reconnects after a lost session.
class PgConnection final : public Connection {
public:
    explicit PgConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
            // libpq's message names the host, never the password.
            const std::string why = conn_ != nullptr ? PQerrorMessage(conn_) : "out of memory";
            // A failed attempt still leaves an object to free, and the destructor does not run
            // when the constructor throws. The message had to be copied first, because it is freed
            // along with the connection.
            PQfinish(conn_);
            throw StoreError("cannot connect to PostgreSQL: " + why);
        }
        // Silences notices, such as those CREATE ... IF NOT EXISTS gives for a table that is
        // already there.
        exec("SET client_min_messages = warning");
    }
    ~PgConnection() override { PQfinish(conn_); }

    // A database already at this version is recognised by reads alone, without a lock. Otherwise
    // everything happens in one transaction; PostgreSQL rolls back table changes too, so a failure
    // leaves the old schema and its version number in place.
    void createSchema() override {
        if (schemaVersion() == kSchemaVersion) return;
        exec("BEGIN");
        try {
            // Serialises concurrent first starts on one database.
            exec("SELECT pg_advisory_xact_lock(7271)");
            // Read again now that the lock is held. If two processes start on a version 1
            // database, the second waits, then finds the new version and skips the ALTER, which
            // would fail on a column that exists.
            const std::int64_t found = schemaVersion();
            if (found > kSchemaVersion) throw StoreError("the database has a newer schema");
            exec("CREATE TABLE IF NOT EXISTS meta(schema_version integer NOT NULL)");
            exec("CREATE TABLE IF NOT EXISTS pictures(id bigserial PRIMARY KEY, sha256 text NOT NULL UNIQUE, "
                 "mime text NOT NULL, bytes bytea NOT NULL)");
            exec("CREATE TABLE IF NOT EXISTS profiles(id bigserial PRIMARY KEY, name text NOT NULL, "
                 "picture_id bigint REFERENCES pictures(id), rk bigint NOT NULL)");
            // Covers the random walk, so it can be answered from the index.
            exec("CREATE INDEX IF NOT EXISTS profiles_rk ON profiles(rk) INCLUDE (id, name, picture_id)");
            // CREATE TABLE IF NOT EXISTS leaves an existing accounts table as it is, so version 1
            // gets its column here. The default gives old rows a value, without which NOT NULL
            // would be refused.
            if (found == 1) {
                // Tokens issued before times were kept count from the upgrade.
                exec("ALTER TABLE accounts ADD COLUMN issued_at bigint NOT NULL DEFAULT 0");
                exec("UPDATE accounts SET issued_at = extract(epoch from now())::bigint");
            }
            exec("CREATE TABLE IF NOT EXISTS accounts(profile_id bigint NOT NULL REFERENCES profiles(id), "
                 "token_sha256 text NOT NULL UNIQUE, issued_at bigint NOT NULL)");
            // Leaves a single row in meta, whether the table is new or held an older version.
            exec("DELETE FROM meta");
            exec("INSERT INTO meta(schema_version) VALUES (" + std::to_string(kSchemaVersion) + ")");
            exec("COMMIT");
        } catch (...) {
            // Sent without exec(), since a second exception, say on a lost connection, would
            // replace the one that tells what went wrong.
            PQclear(PQexec(conn_, "ROLLBACK"));
            throw;
        }
    }

    // Gives up to count different profiles, none of them exclude. The quick way guesses ids up to
    // the highest one and keeps those that exist; if too few do, the list of all ids fills the
    // rest. The result is shorter than count when the table runs out of candidates.
    std::vector<Profile> randomProfiles(std::int64_t seed, std::int64_t exclude, int count) override {
        std::vector<Profile> out;
        if (count <= 0) return out;
        // The highest id is looked up at most once a second: profiles added since wait that long to be drawn.
        const auto now = std::chrono::steady_clock::now();
        // The default time point means no lookup yet. It needs its own test because the steady
        // clock may have started less than a second ago.
        if (maxIdAt_ == std::chrono::steady_clock::time_point{} || now - maxIdAt_ > std::chrono::seconds(1)) {
            Result r = prepared("max_id", "SELECT COALESCE(max(id), 0) FROM profiles", {});
            maxId_ = r.integer(0, 0);
            maxIdAt_ = now;
        }
        if (maxId_ <= 0) return out;
        IdDraw draw(std::uint64_t(seed), maxId_);
        // Holds out by reference, so each call also sees the profiles added since the last one.
        const auto chosen = [&](std::int64_t id) {
            return id == exclude ||
                   std::any_of(out.begin(), out.end(), [id](const Profile& p) { return p.id == id; });
        };
        // One round trip for a handful of uniform draws, taken in the order drawn; those that name no
        // profile, or one already taken, are passed over, so every remaining profile is equally likely.
        std::string ids = "{";
        // Draws more than needed to make up for gaps and repeats: a count of 5 asks for 24 ids,
        // and with half of the ids unused about 12 still name a profile.
        for (int i = 0; i < 4 * count + 4; ++i) ids += (i == 0 ? "" : ",") + std::to_string(draw.next());
        ids += "}";
        // The ordinality column carries the position of each draw through the join. Without the
        // ORDER BY the rows could come in any order, and one seed could give different lists.
        Result r = prepared("random",
                            "SELECT p.id, p.name, COALESCE(p.picture_id, 0) FROM unnest($1::bigint[]) WITH ORDINALITY "
                            "AS c(id, k) JOIN profiles p ON p.id = c.id ORDER BY c.k",
                            {ids.c_str()});
        for (int i = 0; i < r.rows() && int(out.size()) < count; ++i) {
            if (!chosen(r.integer(i, 0))) out.push_back(walkRow(r, i));
        }
        if (int(out.size()) < count) {
            // Few profiles, or many gaps: draw from the ids themselves.
            Result all = prepared("all_ids", "SELECT id FROM profiles", {});
            // Leaves out exclude and whatever the first round took, so the picks below cannot
            // repeat a profile.
            std::vector<std::int64_t> rest;
            for (int i = 0; i < all.rows(); ++i) {
                if (!chosen(all.integer(i, 0))) rest.push_back(all.integer(i, 0));
            }
            for (std::int64_t id : draw.pick(std::move(rest), std::size_t(count) - out.size())) {
                const std::string a = std::to_string(id);
                Result one = prepared("by_id", "SELECT id, name, COALESCE(picture_id, 0) FROM profiles WHERE id = $1",
                                      {a.c_str()});
                // A profile may have gone since the ids were listed; it is then passed over.
                if (one.rows() > 0) out.push_back(walkRow(one, 0));
            }
        }
        return out;
    }

    // Expects id, name and picture id, in that order, with 0 for no picture; bigserial ids start
    // at 1. Hash and type come from pictureMeta(), which saves the random queries a second join.
    Profile walkRow(const Result& r, int i) {
        Profile p{r.integer(i, 0), r.text(i, 1), "", ""};
        if (const std::int64_t pictureId = r.integer(i, 2); pictureId != 0) {
            const auto& [sha, mime] = pictureMeta(pictureId);
            p.pictureSha = sha;
            p.pictureMime = mime;
        }
        return p;
    }

    std::optional<Profile> profile(std::int64_t id) override {
        const std::string a = std::to_string(id);
        Result r = prepared("profile", std::string(kProfileColumns) + "WHERE p.id = $1", {a.c_str()});
        if (r.rows() == 0) return std::nullopt;
        return row(r, 0);
    }

    std::optional<StoredPicture> pictureBySha(std::string_view sha256) override {
        const std::string a(sha256);
        return picture("picture_by_sha", "SELECT mime, bytes FROM pictures WHERE sha256 = $1", a);
    }

    // The inner join gives no row for an unknown profile nor for one without a picture, so both
    // end as nullopt.
    std::optional<StoredPicture> profilePicture(std::int64_t profileId) override {
        return picture("profile_picture",
                       "SELECT c.mime, c.bytes FROM profiles p JOIN pictures c ON c.id = p.picture_id WHERE p.id = $1",
                       std::to_string(profileId));
    }

    // An unknown token and one issued before issuedSince give the same empty answer. A token
    // issued exactly at issuedSince still counts.
    std::optional<Profile> accountProfile(std::string_view tokenSha256, std::int64_t issuedSince) override {
        // libpq wants zero-terminated text, which a string_view does not promise. The copies must
        // live until the call returns.
        const std::string a(tokenSha256), b = std::to_string(issuedSince);
        Result r = prepared("account",
                            std::string(kProfileColumns) +
                                "JOIN accounts a ON a.profile_id = p.id WHERE a.token_sha256 = $1 AND a.issued_at >= $2",
                            {a.c_str(), b.c_str()});
        if (r.rows() == 0) return std::nullopt;
        return row(r, 0);
    }

    // Transactions do not nest in PostgreSQL: a second BEGIN only warns, and the first COMMIT ends
    // it all. createSchema() runs its own, so it must not be called between these.
    void begin() override { exec("BEGIN"); }
    void commit() override { exec("COMMIT"); }
    void rollback() override { exec("ROLLBACK"); }

    // Stores a picture once per hash and returns its id, old or new. On a conflict DO NOTHING
    // yields no row, so RETURNING could not supply the id of an existing picture; the SELECT
    // afterwards serves both cases.
    std::int64_t addPicture(std::string_view sha256, std::string_view mime, std::string_view bytes) override {
        const std::string a(sha256), b(mime);
        const char* values[3] = {a.c_str(), b.c_str(), bytes.data()};
        const int lengths[3] = {0, 0, int(bytes.size())};
        // Only the third parameter is binary, so only its length is read; the bytes need no
        // escaping and may contain zeros.
        const int formats[3] = {0, 0, 1};
        Result insert(PQexecParams(conn_,
                                   "INSERT INTO pictures(sha256, mime, bytes) VALUES ($1, $2, $3) "
                                   "ON CONFLICT (sha256) DO NOTHING",
                                   3, nullptr, values, lengths, formats, 0));
        check(insert, PGRES_COMMAND_OK);
        Result id = query("SELECT id FROM pictures WHERE sha256 = $1", {a.c_str()});
        if (id.rows() == 0) throw StoreError("picture not stored");
        return id.integer(0, 0);
    }

    std::int64_t addProfile(std::string_view name, std::optional<std::int64_t> pictureId, std::int64_t rk) override {
        const std::string a(name), c = std::to_string(rk);
        // Keeps the digits alive for the pointer below. A null pointer there, unlike an empty
        // string, is stored as SQL NULL.
        const std::string b = pictureId ? std::to_string(*pictureId) : std::string();
        Result r = prepared("add_profile", "INSERT INTO profiles(name, picture_id, rk) VALUES ($1, $2, $3) RETURNING id",
                            {a.c_str(), pictureId ? b.c_str() : nullptr, c.c_str()});
        return r.integer(0, 0);
    }

    // Inserts the batch in one statement, so either all rows are stored or none. The three arrays
    // run in parallel: profiles Ann with picture 7 and Bo without one give {"Ann","Bo"} and
    // {7,NULL}, and unnest pairs them up by position. An empty batch sends empty arrays and
    // inserts nothing.
    void addProfiles(const std::vector<NewProfile>& profiles) override {
        // Array literals: every element quoted, with its quotes and backslashes escaped.
        std::string names = "{", pictures = "{", keys = "{";
        for (std::size_t i = 0; i < profiles.size(); ++i) {
            const NewProfile& p = profiles[i];
            const char* comma = i == 0 ? "" : ",";
            names += comma;
            names += '"';
            for (char c : p.name) {
                // A name a"b is sent as "a\"b". Thanks to the quotes, commas, braces or the word
                // NULL in a name stay plain text.
                if (c == '"' || c == '\\') names += '\\';
                names += c;
            }
            names += '"';
            pictures += comma + (p.pictureId ? std::to_string(*p.pictureId) : std::string("NULL"));
            keys += comma + std::to_string(p.rk);
        }
        names += "}";
        pictures += "}";
        keys += "}";
        // Taken after the last append, since a growing string may move its buffer.
        const char* values[3] = {names.c_str(), pictures.c_str(), keys.c_str()};
        Result r(PQexecParams(conn_,
                              "INSERT INTO profiles(name, picture_id, rk) "
                              "SELECT * FROM unnest($1::text[], $2::bigint[], $3::bigint[])",
                              3, nullptr, values, nullptr, nullptr, 0));
        check(r, PGRES_COMMAND_OK);
    }

    // Loads every profile into memory, with 0 standing for no picture.
    std::vector<std::pair<std::string, std::int64_t>> profileKeys() override {
        Result r = query("SELECT name, COALESCE(picture_id, 0) FROM profiles", {});
        std::vector<std::pair<std::string, std::int64_t>> out;
        out.reserve(std::size_t(r.rows()));
        for (int i = 0; i < r.rows(); ++i) out.emplace_back(r.text(i, 0), r.integer(i, 1));
        return out;
    }

    std::vector<std::int64_t> pictureIds() override {
        Result r = query("SELECT id FROM pictures ORDER BY id", {});
        std::vector<std::int64_t> out;
        for (int i = 0; i < r.rows(); ++i) out.push_back(r.integer(i, 0));
        return out;
    }

    // A token hash already in use breaks the UNIQUE rule and an unknown profile the foreign key;
    // both surface as StoreError.
    void addAccount(std::int64_t profileId, std::string_view tokenSha256, std::int64_t issuedAt) override {
        const std::string a = std::to_string(profileId), b(tokenSha256), c = std::to_string(issuedAt);
        const char* values[3] = {a.c_str(), b.c_str(), c.c_str()};
        Result r(PQexecParams(conn_, "INSERT INTO accounts(profile_id, token_sha256, issued_at) VALUES ($1, $2, $3)", 3,
                              nullptr, values, nullptr, nullptr, 0));
        check(r, PGRES_COMMAND_OK);
    }

    // Two statements, which are atomic only inside a transaction opened with begin(). A profile
    // that has no account gets none: the result is false and nothing is inserted.
    bool replaceToken(std::int64_t profileId, std::string_view tokenSha256, std::int64_t issuedAt) override {
        if (!revokeAccount(profileId)) return false;
        addAccount(profileId, tokenSha256, issuedAt);
        return true;
    }

    // Deletes every account row of the profile, and tells whether there was one.
    bool revokeAccount(std::int64_t profileId) override {
        const std::string a = std::to_string(profileId);
        const char* values[1] = {a.c_str()};
        Result r(PQexecParams(conn_, "DELETE FROM accounts WHERE profile_id = $1", 1, nullptr, values, nullptr, nullptr, 0));
        check(r, PGRES_COMMAND_OK);
        return std::atoi(PQcmdTuples(r.r)) > 0;
    }

private:
    // Pass PGRES_TUPLES_OK for statements that return rows, even if none match, and
    // PGRES_COMMAND_OK for the others; the wrong one throws on success.
    void check(const Result& r, ExecStatusType want) {
        if (PQresultStatus(r.r) != want) throw StoreError(std::string("postgres: ") + PQresultErrorMessage(r.r));
    }

    void exec(const std::string& sql) {
        Result r(PQexec(conn_, sql.c_str()));
        const ExecStatusType st = PQresultStatus(r.r);
        // Both kinds of success count, because the advisory lock is taken by a SELECT, which
        // returns a row.
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            throw StoreError(std::string("postgres: ") + PQresultErrorMessage(r.r));
        }
    }

    // 0 when there is no schema yet; reads only.
    std::int64_t schemaVersion() {
        // to_regclass answers NULL for a missing table. Selecting from it directly would raise an
        // error, and inside createSchema() that would abort the transaction.
        if (query("SELECT 1 WHERE to_regclass('meta') IS NOT NULL", {}).rows() == 0) return 0;
        return query("SELECT COALESCE(max(schema_version), 0) FROM meta", {}).integer(0, 0);
    }

    Result query(const char* sql, std::initializer_list<const char*> params) {
        Result r(PQexecParams(conn_, sql, int(params.size()), nullptr, params.begin(), nullptr, nullptr, 0));
        check(r, PGRES_TUPLES_OK);
        // Hands the result over: r is left holding null, which PQclear ignores, and the new Result
        // is built directly in the caller, so no copy is needed.
        return Result(std::exchange(r.r, nullptr));
    }

    // Text parameters, text results; prepared on this connection the first time it is named.
    Result prepared(const char* name, const std::string& sql, std::initializer_list<const char*> params,
                    int resultFormat = 0) {
        // libpq notices a dropped connection only when it is used, so the call that meets it
        // throws and the next one reconnects here. If the reset fails, preparing or executing the
        // statement fails and throws.
        if (PQstatus(conn_) == CONNECTION_BAD) {
            // The server restarted or dropped us: a new session, whose statements are not prepared yet.
            PQreset(conn_);
            preparedNames_.clear();
        }
        // Once a name is known its sql argument is ignored, so each name must belong to one SQL
        // text.
        if (!isPrepared(name)) {
            Result p(PQprepare(conn_, name, sql.c_str(), int(params.size()), nullptr));
            check(p, PGRES_COMMAND_OK);
            // Noted only after success, so a failed preparation is tried again next time.
            preparedNames_.emplace_back(name);
        }
        Result r(PQexecPrepared(conn_, name, int(params.size()), params.begin(), nullptr, nullptr, resultFormat));
        check(r, PGRES_TUPLES_OK);
        return Result(std::exchange(r.r, nullptr));
    }

    std::optional<StoredPicture> picture(const char* name, const char* sql, const std::string& param) {
        Result r = prepared(name, sql, {param.c_str()}, 1);  // binary: the bytes come unescaped
        if (r.rows() == 0) return std::nullopt;
        // In binary format a text column is still its plain bytes, so text() reads both columns;
        // integer() would not work on such a result.
        return StoredPicture{r.text(0, 0), r.text(0, 1)};
    }

    // A picture's hash never changes, so each is looked up once per connection.
    const std::pair<std::string, std::string>& pictureMeta(std::int64_t id) {
        auto known = pictures_.find(id);
        if (known == pictures_.end()) {
            const std::string a = std::to_string(id);
            Result r = prepared("picture_meta", "SELECT sha256, mime FROM pictures WHERE id = $1", {a.c_str()});
            std::pair<std::string, std::string> found;
            // An id without a row is remembered as well, as two empty strings.
            if (r.rows() > 0) found = {r.text(0, 0), r.text(0, 1)};
            known = pictures_.emplace(id, std::move(found)).first;
        }
        // The reference stays valid while the map grows, since unordered_map does not move its
        // elements and nothing here erases them.
        return known->second;
    }

    bool isPrepared(const char* name) const {
        for (const std::string& n : preparedNames_) {
            if (n == name) return true;
        }
        return false;
    }

    // For rows selected with kProfileColumns; walkRow() reads the shorter rows of the random
    // queries.
    static Profile row(const Result& r, int i) { return Profile{r.integer(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3)}; }

    PGconn* conn_;
    std::int64_t maxId_ = 0;
    std::chrono::steady_clock::time_point maxIdAt_{};
    // Describes the current server session, so it has to be emptied whenever the connection is
    // reset.
    std::vector<std::string> preparedNames_;
    // Keyed by picture id and kept across reconnects; it grows by one entry for each picture met.
    std::unordered_map<std::int64_t, std::pair<std::string, std::string>> pictures_;
};

}  // namespace

// Throws StoreError when the connection fails, so the pointer returned is not null.
std::unique_ptr<Connection> connectPostgres(const std::string& url) { return std::make_unique<PgConnection>(url); }

}  // namespace server
