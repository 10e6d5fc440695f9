// Friends' tables: up to four people at one Mindi table, the empty seats played by the computer.
// The table runs here from the game's own rules (rules::TableGame); every change is a list of
// events written to the store before anyone is told, and a seat is told only what it may see.
// Away from HTTP so tests drive it directly; server/tables_http.cpp puts it on libmicrohttpd.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/rate_limit.h"
#include "server/table_store.h"

namespace server::friends {

// A few store connections shared by every request: a change takes one for its transaction. One
// for SQLite (a file has one writer at a time), several for PostgreSQL.
class StorePool {
public:
    class Held {
    public:
        Held(StorePool& pool, std::unique_ptr<TableStore> store) : pool_(pool), store_(std::move(store)) {}
        ~Held() { pool_.give(std::move(store_)); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        TableStore* operator->() { return store_.get(); }

    private:
        StorePool& pool_;
        std::unique_ptr<TableStore> store_;
    };
    void open(const std::string& db, int size);
    Held take();

private:
    void give(std::unique_ptr<TableStore> store);
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<TableStore>> idle_;
};

inline constexpr std::size_t kMaxBody = 4096;
inline constexpr std::int64_t kKeepSeconds = 7 * 24 * 3600; // an ended table is kept this long
inline constexpr std::int64_t kLeaseMs = 6'000;             // a node's hold on a table between renewals
inline constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";  // no 0/O, 1/I/L
inline constexpr std::size_t kCodeLength = 6;

struct Answer {
    int status = 200;
    std::string body;  // JSON
    std::string location;  // a redirect's target, else ""
};

// A suspended events request. suspend() is called when it is kept (under the table's lock, so
// before anyone may wake it); wake() once, from any thread, with the reply.
class Waiter {
public:
    virtual ~Waiter() = default;
    virtual void suspend() = 0;
    virtual void wake(Answer answer) = 0;
};

// What a request brings: the client's address (for the guess limit) and its bearer token.
struct Caller {
    std::string address;
    std::string token;  // "" without one
};

struct HubOptions {
    std::string db;
    std::string node;       // this node's id on a shared database
    std::string publicUrl;  // where this node answers (for other nodes' redirects)
    // Guessing: each address may name this many unknown codes at once, one more per refill.
    int guessBurst = 20;
    std::int64_t guessRefillMs = 3000;
    // Creating: tables an address may open at once, one more per refill.
    int createBurst = 200;
    std::int64_t createRefillMs = 500;
    std::int64_t awayAfterMs = 12'000;     // the turn timer's warning
    std::int64_t idleEndMs = 10 * 60'000;  // no human request for this long ends a table
    std::int64_t pollMs = 25'000;          // a waiting events request answers by then
    std::int64_t nextGameMs = 15'000;      // the next deal, unless every human asks sooner
    std::function<std::int64_t()> clockMs;  // unix milliseconds; the system clock when empty
};

class Hub {
public:
    explicit Hub(HubOptions options);
    ~Hub();
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    // Where this node answers, for other nodes' redirects (known once it listens).
    void announce(const std::string& url);
    // Resumes every table the store holds live (that this node may serve). Throws StoreError.
    void start();
    // Wakes every waiting request; after it, events requests answer at once.
    void shutdown();

    Answer create(const Caller& caller, std::string_view body);
    Answer join(const Caller& caller, const std::string& code, std::string_view body);
    Answer startTable(const Caller& caller, const std::string& code);
    Answer move(const Caller& caller, const std::string& code, std::string_view body);
    Answer leave(const Caller& caller, const std::string& code);
    // The events after `after` this seat may see: at once when there are any (or on an error),
    // otherwise nothing now and waiter->wake() within kPollMs.
    std::optional<Answer> events(const Caller& caller, const std::string& code, std::int64_t after, Waiter* waiter);
    // The request behind `waiter` is gone; it is not woken after this returns.
    void cancel(Waiter* waiter);

    // Deadlines: waits, away seats, next games, idle tables, leases, the purge. Called by the
    // ticker thread about ten times a second, or by tests.
    void tick();

    std::size_t liveTables() const;
    std::int64_t now() const;

    struct Table;  // server/tables.cpp

private:
    std::shared_ptr<Table> find(const Caller& caller, const std::string& code, Answer& refusal);
    std::shared_ptr<Table> adopt(const std::string& code);
    // The caller's table, locked, and the caller's seat; -1 with the refusal otherwise.
    int seated(const Caller& caller, const std::string& code, std::shared_ptr<Table>& table,
               std::unique_lock<std::mutex>& lock, Answer& refusal);
    void wakeAll(Table& table);

    HubOptions options_;
    StorePool stores_;
    std::unique_ptr<TableStore> checkpointer_;  // the ticker's own connection
    std::int64_t lastCheckpoint_ = 0;
    mutable std::mutex tablesMutex_;
    std::unordered_map<std::string, std::shared_ptr<Table>> tables_;
    RateLimit guesses_;
    RateLimit creates_;
    std::mutex waitersMutex_;
    std::unordered_map<Waiter*, std::weak_ptr<Table>> waiting_;
    bool stopping_ = false;
    std::int64_t lastPurge_ = 0;
    std::int64_t lastRenew_ = 0;
    bool shared_ = false;  // several nodes on one database: leases in force
};

// A table code from the alphabet, uniformly from the kernel's random source.
std::string newCode();
// A code as typed: upper-cased; empty when it cannot be one.
std::string normaliseCode(std::string_view code);

}  // namespace server::friends
