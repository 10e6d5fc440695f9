// Friends' tables in the SQLite file, beside the profiles. WAL with synchronous=NORMAL: a commit
// is in the log before the reply goes, so a killed process loses nothing it acknowledged.
#include <sqlite3.h>

#include <string>
#include <variant>
#include <vector>

#include "server/store.h"
#include "server/table_store.h"

namespace server {
namespace {

using Value = std::variant<std::int64_t, std::string>;

// One SQLite connection and its prepared statements. NOMUTEX turns off SQLite's own locking of the
// connection, so two threads must not use one store at once.
class SqliteTableStore final : public TableStore {
public:
    explicit SqliteTableStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
            // SQLite usually hands back a handle even when opening fails, and it has to be closed.
            // The message lives in it, so it is copied first.
            sqlite3_close(db_);
            throw StoreError("cannot open the database: " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        // Off by default and set per connection; without it, deleting a table would leave its
        // seats and events behind.
        exec("PRAGMA foreign_keys=ON");
        // Commits no longer copy the log into the file, so the log keeps growing until
        // checkpoint() is called.
        exec("PRAGMA wal_autocheckpoint=0");
    }
    ~SqliteTableStore() override {
        // Statements go before the connection: sqlite3_close refuses to close while any is left.
        for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    void createSchema() override {
        // Read first: a server starts while another program holds the write lock, once the tables are there.
        const auto found = rows("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                "('friend_tables', 'friend_seats', 'friend_events', 'friend_nodes')", {});
        if (std::get<std::int64_t>(found[0][0]) == 4) return;
        // Takes the write lock at once, so the wait for another writer happens here and not
        // halfway through. IF NOT EXISTS covers the case where another program made the tables
        // since the count above.
        exec("BEGIN IMMEDIATE");
        try {
            exec("CREATE TABLE IF NOT EXISTS friend_tables(code TEXT PRIMARY KEY, mode INTEGER NOT NULL, "
                 "created_at INTEGER NOT NULL, ended_at INTEGER, lease_owner TEXT NOT NULL DEFAULT '', "
                 "lease_until INTEGER NOT NULL DEFAULT 0)");
            exec("CREATE TABLE IF NOT EXISTS friend_seats(code TEXT NOT NULL REFERENCES friend_tables(code) "
                 "ON DELETE CASCADE, seat INTEGER NOT NULL, token_sha256 TEXT NOT NULL, PRIMARY KEY(code, seat))");
            exec("CREATE TABLE IF NOT EXISTS friend_events(code TEXT NOT NULL REFERENCES friend_tables(code) "
                 "ON DELETE CASCADE, n INTEGER NOT NULL, at INTEGER NOT NULL, body TEXT NOT NULL, PRIMARY KEY(code, n))");
            exec("CREATE TABLE IF NOT EXISTS friend_nodes(node TEXT PRIMARY KEY, url TEXT NOT NULL)");
            exec("CREATE INDEX IF NOT EXISTS friend_tables_live ON friend_tables(ended_at)");
            exec("COMMIT");
        } catch (...) {
            // Calls SQLite directly because exec() could throw and hide the first error. SQLite
            // ends the transaction itself on some errors; this ROLLBACK then fails, and that is
            // ignored.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    bool createTable(const std::string& code, int mode, std::int64_t now, const TableChange& first) override {
        // The write lock is held from before the lookup, so no other connection can take the code
        // between the SELECT and the INSERT.
        exec("BEGIN IMMEDIATE");
        try {
            if (!rows("SELECT 1 FROM friend_tables WHERE code = ?1", {code}).empty()) {
                exec("ROLLBACK");
                return false;
            }
            // The table row comes first, as the foreign keys of the seats and events need it. mode
            // is widened because Value holds only a 64-bit integer or a string.
            run("INSERT INTO friend_tables(code, mode, created_at) VALUES (?1, ?2, ?3)", {code, std::int64_t(mode), now});
            write(first);
            exec("COMMIT");
            return true;
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void record(const TableChange& change) override {
        exec("BEGIN IMMEDIATE");
        try {
            // An event number already stored breaks the key (code, n), so run() throws and nothing
            // of the change remains.
            write(change);
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    std::vector<std::string> liveCodes() override {
        std::vector<std::string> out;
        for (auto& row : rows("SELECT code FROM friend_tables WHERE ended_at IS NULL ORDER BY code", {}))
            out.push_back(std::get<std::string>(row[0]));
        return out;
    }

    std::optional<StoredTable> load(const std::string& code) override {
        // rows() turns NULL into an empty string, on which the integer get would throw, so a table
        // still running reads as -1 and endedAt stays unset. Times of 0 and up count as ended.
        auto table = rows("SELECT mode, created_at, COALESCE(ended_at, -1) FROM friend_tables WHERE code = ?1", {code});
        if (table.empty()) return std::nullopt;
        StoredTable t;
        t.code = code;
        t.mode = int(std::get<std::int64_t>(table[0][0]));
        t.createdAt = std::get<std::int64_t>(table[0][1]);
        if (const std::int64_t ended = std::get<std::int64_t>(table[0][2]); ended >= 0) t.endedAt = ended;
        for (auto& row : rows("SELECT seat, token_sha256 FROM friend_seats WHERE code = ?1 ORDER BY seat", {code}))
            t.seats.push_back({int(std::get<std::int64_t>(row[0])), std::get<std::string>(row[1])});
        for (auto& row : rows("SELECT n, at, body FROM friend_events WHERE code = ?1 ORDER BY n", {code}))
            t.events.push_back({std::get<std::int64_t>(row[0]), std::get<std::int64_t>(row[1]), std::get<std::string>(row[2])});
        return t;
    }

    int purgeEndedBefore(std::int64_t before) override {
        run("DELETE FROM friend_tables WHERE ended_at IS NOT NULL AND ended_at < ?1", {before});
        // Counts the table rows only, not what the cascade removed: one purged table with four
        // seats counts as 1.
        return sqlite3_changes(db_);
    }

    // One file has one server: the lease is always this node's.
    Lease takeLease(const std::string&, const std::string& node, std::int64_t, std::int64_t until) override {
        // Grants the lease without reading or writing the lease columns, and without checking that
        // the table exists.
        return {node, until};
    }
    // No owner is ever reported, as takeLease() stores none.
    Lease lease(const std::string&) override { return {}; }
    void announceNode(const std::string&, const std::string&) override {}
    std::string nodeUrl(const std::string&) override { return ""; }

    void checkpoint() override {
        // Passive: copies what no reader still needs and never waits for the writer.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

private:
    // Has to run inside the caller's transaction; on its own, each insert would commit separately.
    void write(const TableChange& change) {
        for (const StoredSeat& s : change.seats)
            run("INSERT INTO friend_seats(code, seat, token_sha256) VALUES (?1, ?2, ?3)",
                {change.code, std::int64_t(s.seat), s.tokenSha256});
        for (const StoredEvent& e : change.events)
            run("INSERT INTO friend_events(code, n, at, body) VALUES (?1, ?2, ?3, ?4)", {change.code, e.n, e.at, e.body});
        if (change.endedAt)
            run("UPDATE friend_tables SET ended_at = ?2 WHERE code = ?1", {change.code, *change.endedAt});
    }

    // For statements without parameters or wanted rows. The error text is allocated by SQLite, so
    // it is copied and then freed before the throw.
    void exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string why = error != nullptr ? error : "unknown";
            sqlite3_free(error);
            throw StoreError("sqlite: " + why);
        }
    }

    sqlite3_stmt* prepare(const char* sql) {
        // Compares addresses, not text, and keeps the pointer, so sql must be a string literal or
        // otherwise live unchanged as long as the store. A reused buffer would find the statement
        // of its earlier text.
        for (auto& [text, stmt] : cache_)
            if (text == sql) return stmt;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
        cache_.emplace_back(sql, stmt);
        return stmt;
    }

    std::vector<std::vector<Value>> rows(const char* sql, const std::vector<Value>& params) {
        sqlite3_stmt* stmt = prepare(sql);
        // Runs on every way out, a throw included. A statement left unreset could keep its read
        // open and hold back checkpoints, and its bindings would point at strings that are gone.
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, so params[0] fills ?1.
            const int at = int(i) + 1;
            if (const auto* v = std::get_if<std::int64_t>(&params[i])) {
                sqlite3_bind_int64(stmt, at, *v);
            } else {
                const std::string& s = std::get<std::string>(params[i]);
                // SQLITE_STATIC makes no copy; the strings in params outlive the stepping below,
                // and Reset then drops the bindings.
                sqlite3_bind_text(stmt, at, s.data(), int(s.size()), SQLITE_STATIC);
            }
        }
        std::vector<std::vector<Value>> out;
        while (true) {
            // Stepping is what executes the statement, so inserts and deletes take effect here
            // too, finishing with no rows.
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) throw StoreError(std::string("sqlite step: ") + sqlite3_errmsg(db_));
            std::vector<Value> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER) {
                    row.emplace_back(std::int64_t(sqlite3_column_int64(stmt, c)));
                } else {
                    // The text is fetched before its length, as the fetch may convert the value.
                    // The pointer holds only until the next step, hence the copy.
                    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                    row.emplace_back(p == nullptr ? std::string() : std::string(p, std::size_t(sqlite3_column_bytes(stmt, c))));
                }
            }
            out.push_back(std::move(row));
        }
        return out;
    }
    void run(const char* sql, const std::vector<Value>& params) { rows(sql, params); }

    sqlite3* db_ = nullptr;
    std::vector<std::pair<const char*, sqlite3_stmt*>> cache_;
};

}  // namespace

std::unique_ptr<TableStore> openSqliteTableStore(const std::string& path) {
    return std::make_unique<SqliteTableStore>(path);
}

// Uses the same test as connect(), so one db string sends profiles and tables to the same kind of
// database.
std::unique_ptr<TableStore> openTableStore(const std::string& db) {
    return isPostgresUrl(db) ? openPgTableStore(db) : openSqliteTableStore(db);
}

}  // namespace server
