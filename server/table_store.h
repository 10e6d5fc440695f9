// Storage of the friends' tables: a row per table, the hashes of its seat tokens and its events.
// The events are the table: replaying them rebuilds it, so every change is its events, written in
// one transaction before anyone hears of it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {

struct StoredEvent {
    std::int64_t n = 0;
    std::int64_t at = 0;  // unix seconds
    std::string body;     // the whole event as JSON, hidden cards included
};

struct StoredSeat {
    int seat = 0;
    std::string tokenSha256;
};

struct StoredTable {
    std::string code;
    int mode = 0;
    std::int64_t createdAt = 0;
    std::optional<std::int64_t> endedAt;
    std::vector<StoredSeat> seats;
    std::vector<StoredEvent> events;  // n order
};

// One change of one table: what it adds, all or nothing.
struct TableChange {
    std::string code;
    std::vector<StoredSeat> seats;
    std::vector<StoredEvent> events;
    std::optional<std::int64_t> endedAt;
};

struct Lease {
    std::string owner;  // node id; "" for none
    std::int64_t until = 0;  // unix milliseconds
};

class TableStore {
public:
    virtual ~TableStore() = default;
    virtual void createSchema() = 0;
    // False when the code is already taken; nothing is written then.
    virtual bool createTable(const std::string& code, int mode, std::int64_t now, const TableChange& first) = 0;
    // Throws StoreError when an event number is already there (another node wrote it): nothing is written.
    virtual void record(const TableChange& change) = 0;
    virtual std::vector<std::string> liveCodes() = 0;
    virtual std::optional<StoredTable> load(const std::string& code) = 0;
    // Deletes the tables that ended before `before`; how many.
    virtual int purgeEndedBefore(std::int64_t before) = 0;

    // The lease that names the node serving a table. Takes it for `node` until `until` when it is
    // free, lapsed (before `now`) or already `node`'s; returns the lease as it then stands.
    virtual Lease takeLease(const std::string& code, const std::string& node, std::int64_t now, std::int64_t until) = 0;
    virtual Lease lease(const std::string& code) = 0;
    // SQLite: copies the log into the file, off the request path (commits never do it themselves,
    // since a checkpoint waits for the disk). Nothing elsewhere.
    virtual void checkpoint() {}
    // Where a node answers, for redirects.
    virtual void announceNode(const std::string& node, const std::string& url) = 0;
    virtual std::string nodeUrl(const std::string& node) = 0;
};

std::unique_ptr<TableStore> openTableStore(const std::string& db);
std::unique_ptr<TableStore> openSqliteTableStore(const std::string& path);
std::unique_ptr<TableStore> openPgTableStore(const std::string& url);

}  // namespace server
