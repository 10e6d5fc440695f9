// What a flush of the table's save (three keys, full sync) costs under each way of keeping the
// journal small, and how large the journal gets. The store uses one of these; the others are
// here to show why.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/log.h"
#include "platform/store.h"

namespace {

namespace fs = std::filesystem;

// The -1 default can mean "none" because SQLite's checkpoint modes start at 0 (PASSIVE); that is
// why the loop tests for >= 0 and not for non-zero.
struct Policy {
    const char* name;
    const char* setup;       // run once after opening
    int checkpointMode = -1;  // run after each commit; -1: none
};

// The benchmark argument is an index into this table, so a new row is measured without touching
// the registration. In the 16-page row both limits agree when pages are 4096 bytes: 16 * 4096 =
// 65536.
const Policy kPolicies[] = {
    {"wal_default_autocheckpoint", "PRAGMA journal_mode=WAL"},
    {"wal_truncate_each_flush", "PRAGMA journal_mode=WAL", SQLITE_CHECKPOINT_TRUNCATE},
    {"wal_passive_each_flush", "PRAGMA journal_mode=WAL; PRAGMA journal_size_limit=0", SQLITE_CHECKPOINT_PASSIVE},
    {"wal_autocheckpoint_16", "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=16; PRAGMA journal_size_limit=65536"},
    {"rollback_delete", "PRAGMA journal_mode=DELETE"},
    {"rollback_truncate", "PRAGMA journal_mode=TRUNCATE"},
};

class TempDir {
public:
    // Process id and serial together keep parallel processes, and repeated runs within one
    // process, in separate directories, so no run starts on another's database.
    TempDir() {
        static int serial = 0;
        dir_ = fs::temp_directory_path() /
               ("mindi-journal-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::create_directories(dir_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

private:
    fs::path dir_;
};

// A missing file counts as 0, which is normal here since a journal mode uses only one of the two
// names. On error file_size returns the largest uintmax_t, which would otherwise win the max
// below.
uintmax_t sizeOr0(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    return ec ? 0 : n;
}

void BM_FlushTableSave(benchmark::State& state) {
    const Policy& policy = kPolicies[state.range(0)];
    state.SetLabel(policy.name);
    TempDir dir;
    const std::string path = dir.file("bench.sqlite3");
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, policy.setup, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL; PRAGMA cache_size=-64;"
                     "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)", -1, &upsert, nullptr);
    int game = 0;
    uintmax_t largestJournal = 0;
    for (auto _ : state) {
        ++game;
        // One transaction around the three upserts means one commit to sync, not three.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const char* key : {"chips", "totalwins", "streak"}) {
            sqlite3_bind_text(upsert, 1, key, -1, SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, game * 7);
            sqlite3_step(upsert);
            // SQLite refuses to bind to a statement that has been stepped and not reset, so the
            // next key depends on this.
            sqlite3_reset(upsert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (policy.checkpointMode >= 0)
            sqlite3_wal_checkpoint_v2(db, "main", policy.checkpointMode, nullptr, nullptr);
        // Sizes are read after the commit and any checkpoint, so they show what stays on disk
        // between flushes: rollback_delete reports 0 because its journal is already gone.
        state.PauseTiming();
        largestJournal = std::max({largestJournal, sizeOr0(path + "-wal"), sizeOr0(path + "-journal")});
        state.ResumeTiming();
    }
    state.counters["journal_max_KiB"] = double(largestJournal) / 1024.0;
    // sqlite3_close refuses with SQLITE_BUSY while a statement is still open, so the statement
    // goes first.
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
// The fixed count gives each policy the same 400 commits, which keeps the largest journal sizes
// comparable.
BENCHMARK(BM_FlushTableSave)->DenseRange(0, int(std::size(kPolicies)) - 1)->Unit(benchmark::kMicrosecond)
    ->Iterations(400);

// The store's own flush, as the table's save makes it.
void BM_StoreFlushTableSave(benchmark::State& state) {
    engine::Log::setQuiet(true);
    TempDir dir;
    engine::Store store;
    store.open(dir.file(engine::Store::defaultFileName()));
    int game = 0;
    for (auto _ : state) {
        ++game;
        store.setInt("chips", game * 7);
        store.setInt("totalwins", game);
        store.setInt("streak", game % 5);
        store.flush();
    }
    store.close();
}
BENCHMARK(BM_StoreFlushTableSave)->Unit(benchmark::kMicrosecond)->Iterations(400);

} // namespace
