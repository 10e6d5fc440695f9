// Friends' tables on PostgreSQL: several nodes share one database, and a lease row per table
// names the node that serves it.
#include <libpq-fe.h>

#include <string>
#include <vector>

#include "server/store.h"
#include "server/table_store.h"

namespace server {
namespace {

// Owns one libpq result and clears it once: a move leaves null behind, which PQclear accepts. Text
// is copied out, so strings outlive the result.
class PgResult {
public:
    explicit PgResult(PGresult* r) : r_(r) {}
    ~PgResult() { PQclear(r_); }
    PgResult(PgResult&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PGresult* raw() const { return r_; }
    int rows() const { return PQntuples(r_); }
    bool null(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
    std::string text(int row, int col) const { return std::string(PQgetvalue(r_, row, col), std::size_t(PQgetlength(r_, row, col))); }
    // A NULL column reads as empty text, on which stoll throws, so a nullable column needs null()
    // first, as load() does for ended_at.
    std::int64_t integer(int row, int col) const { return std::stoll(text(row, col)); }

private:
    PGresult* r_;
};

class PgTableStore final : public TableStore {
public:
    explicit PgTableStore(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
        if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
            // The message belongs to the connection, so it is copied before PQfinish. The
            // destructor does not run when a constructor throws, hence the PQfinish here.
            const std::string why = conn_ != nullptr ? PQerrorMessage(conn_) : "out of memory";
            PQfinish(conn_);
            throw StoreError("cannot connect to PostgreSQL: " + why);
        }
        // Keeps the notices that CREATE ... IF NOT EXISTS raises for existing tables from being
        // sent.
        PgResult(PQexec(conn_, "SET client_min_messages = warning"));
    }
    ~PgTableStore() override { PQfinish(conn_); }

    void createSchema() override {
        PgResult found = exec("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema() AND tablename IN "
                              "('friend_tables', 'friend_seats', 'friend_events', 'friend_nodes')", {});
        // All four tables present means no write and no lock. Adding a table to the list means
        // raising this count too.
        if (found.integer(0, 0) == 4) return;
        transaction([&] {
            // Nodes starting together queue here until the holder's transaction ends; without it,
            // two concurrent CREATE TABLE IF NOT EXISTS can still collide in the catalog.
            exec("SELECT pg_advisory_xact_lock(7272)", {});
            exec("CREATE TABLE IF NOT EXISTS friend_tables(code text PRIMARY KEY, mode integer NOT NULL, "
                 "created_at bigint NOT NULL, ended_at bigint, lease_owner text NOT NULL DEFAULT '', "
                 "lease_until bigint NOT NULL DEFAULT 0)", {});
            exec("CREATE TABLE IF NOT EXISTS friend_seats(code text NOT NULL REFERENCES friend_tables(code) "
                 "ON DELETE CASCADE, seat integer NOT NULL, token_sha256 text NOT NULL, PRIMARY KEY(code, seat))", {});
            // The key (code, n) is what makes record() fail when another node has already written
            // that event number. The cascade lets purgeEndedBefore() delete only the table row.
            exec("CREATE TABLE IF NOT EXISTS friend_events(code text NOT NULL REFERENCES friend_tables(code) "
                 "ON DELETE CASCADE, n bigint NOT NULL, at bigint NOT NULL, body text NOT NULL, PRIMARY KEY(code, n))", {});
            exec("CREATE TABLE IF NOT EXISTS friend_nodes(node text PRIMARY KEY, url text NOT NULL)", {});
            exec("CREATE INDEX IF NOT EXISTS friend_tables_live ON friend_tables(ended_at)", {});
        });
    }

    bool createTable(const std::string& code, int mode, std::int64_t now, const TableChange& first) override {
        bool made = false;
        transaction([&] {
            // A taken code returns no row instead of an error, so made stays false and an empty
            // transaction commits. The table row goes in before write(), because seats and events
            // refer to it. write() uses first.code, which therefore has to equal code.
            PgResult r = exec("INSERT INTO friend_tables(code, mode, created_at) VALUES ($1, $2, $3) "
                              "ON CONFLICT (code) DO NOTHING RETURNING code",
                              {code, std::to_string(mode), std::to_string(now)});
            made = r.rows() == 1;
            if (made) write(first);
        });
        return made;
    }

    void record(const TableChange& change) override {
        // A duplicate seat or event number throws from exec(), and transaction() then undoes the
        // whole change.
        transaction([&] { write(change); });
    }

    std::vector<std::string> liveCodes() override {
        PgResult r = exec("SELECT code FROM friend_tables WHERE ended_at IS NULL ORDER BY code", {});
        std::vector<std::string> out;
        for (int i = 0; i < r.rows(); ++i) out.push_back(r.text(i, 0));
        return out;
    }

    std::optional<StoredTable> load(const std::string& code) override {
        std::optional<StoredTable> out;
        // One snapshot, so the seats and events agree with each other.
        exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {});
        try {
            PgResult t = exec("SELECT mode, created_at, ended_at FROM friend_tables WHERE code = $1", {code});
            if (t.rows() == 1) {
                StoredTable table;
                table.code = code;
                table.mode = int(t.integer(0, 0));
                table.createdAt = t.integer(0, 1);
                if (!t.null(0, 2)) table.endedAt = t.integer(0, 2);
                PgResult s = exec("SELECT seat, token_sha256 FROM friend_seats WHERE code = $1 ORDER BY seat", {code});
                for (int i = 0; i < s.rows(); ++i) table.seats.push_back({int(s.integer(i, 0)), s.text(i, 1)});
                PgResult e = exec("SELECT n, at, body FROM friend_events WHERE code = $1 ORDER BY n", {code});
                for (int i = 0; i < e.rows(); ++i) table.events.push_back({e.integer(i, 0), e.integer(i, 1), e.text(i, 2)});
                out = std::move(table);
            }
            // Also reached when the code is unknown, so the connection never stays inside the read
            // transaction.
            exec("COMMIT", {});
        } catch (...) {
            // Uses PQexec directly: exec() could throw here and replace the error being passed on.
            PgResult(PQexec(conn_, "ROLLBACK"));
            throw;
        }
        return out;
    }

    int purgeEndedBefore(std::int64_t before) override {
        // The comparison is strict: with before = 100, a table that ended at 100 stays and one
        // that ended at 99 goes. RETURNING gives one row per deleted table, which is the count.
        PgResult r = exec("DELETE FROM friend_tables WHERE ended_at IS NOT NULL AND ended_at < $1 RETURNING code",
                          {std::to_string(before)});
        return r.rows();
    }

    Lease takeLease(const std::string& code, const std::string& node, std::int64_t now, std::int64_t until) override {
        // One statement: the row is locked while it is compared and set, so two nodes never both win.
        PgResult r = exec("UPDATE friend_tables SET lease_owner = CASE WHEN lease_owner = $2 OR lease_owner = '' OR "
                          "lease_until < $3 THEN $2 ELSE lease_owner END, lease_until = CASE WHEN lease_owner = $2 OR "
                          "lease_owner = '' OR lease_until < $3 THEN $4 ELSE lease_until END WHERE code = $1 "
                          "RETURNING lease_owner, lease_until",
                          {code, node, std::to_string(now), std::to_string(until)});
        // No such table: an empty owner and a time of 0.
        if (r.rows() != 1) return {};
        return {r.text(0, 0), r.integer(0, 1)};
    }

    Lease lease(const std::string& code) override {
        // Returns the row as stored, even when the lease has lapsed; comparing until with the
        // clock is up to the caller.
        PgResult r = exec("SELECT lease_owner, lease_until FROM friend_tables WHERE code = $1", {code});
        if (r.rows() != 1) return {};
        return {r.text(0, 0), r.integer(0, 1)};
    }

    void announceNode(const std::string& node, const std::string& url) override {
        // A node that announces itself again replaces its old url.
        exec("INSERT INTO friend_nodes(node, url) VALUES ($1, $2) ON CONFLICT (node) DO UPDATE SET url = $2", {node, url});
    }

    std::string nodeUrl(const std::string& node) override {
        PgResult r = exec("SELECT url FROM friend_nodes WHERE node = $1", {node});
        return r.rows() == 1 ? r.text(0, 0) : std::string();
    }

private:
    // Opens no transaction of its own; createTable() and record() call it inside theirs, which is
    // what makes a change all or nothing.
    void write(const TableChange& change) {
        for (const StoredSeat& s : change.seats)
            exec("INSERT INTO friend_seats(code, seat, token_sha256) VALUES ($1, $2, $3)",
                 {change.code, std::to_string(s.seat), s.tokenSha256});
        for (const StoredEvent& e : change.events)
            exec("INSERT INTO friend_events(code, n, at, body) VALUES ($1, $2, $3, $4)",
                 {change.code, std::to_string(e.n), std::to_string(e.at), e.body});
        // Without an endedAt the column is left alone, so a later change does not reopen an ended
        // table.
        if (change.endedAt)
            exec("UPDATE friend_tables SET ended_at = $2 WHERE code = $1", {change.code, std::to_string(*change.endedAt)});
    }

    template <class F>
    void transaction(F&& body) {
        // Outside the try, since a failed BEGIN leaves nothing to roll back. A failing COMMIT is
        // inside it and takes the rollback path.
        exec("BEGIN", {});
        try {
            body();
            exec("COMMIT", {});
        } catch (...) {
            PgResult(PQexec(conn_, "ROLLBACK"));
            throw;
        }
    }

    // Runs one statement with its parameters sent as text, the server working out their types. Any
    // status but success becomes a StoreError, which the rollback paths rely on.
    PgResult exec(const char* sql, const std::vector<std::string>& params) {
        std::vector<const char*> values;
        // These pointers lead into params, which must stay unchanged until PQexecParams returns.
        for (const std::string& p : params) values.push_back(p.c_str());
        PgResult r(PQexecParams(conn_, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
        const ExecStatusType status = PQresultStatus(r.raw());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
        }
        return r;
    }

    // One connection with no lock around it: libpq lets only one thread use it at a time, and a
    // transaction spans several exec() calls.
    PGconn* conn_;
};

}  // namespace

std::unique_ptr<TableStore> openPgTableStore(const std::string& url) { return std::make_unique<PgTableStore>(url); }

}  // namespace server
