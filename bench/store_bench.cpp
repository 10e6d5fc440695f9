#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/log.h"
#include "platform/store.h"

namespace {

namespace fs = std::filesystem;

// The catalogue's keys, so the map is the size the game really has.
const char* const kKeys[] = {"chips",      "Daimond",     "username", "profile", "sound",     "totalwins",
                             "streak",     "ratecount",   "modeadcount", "Adcount", "fbcoincount", "Gift",
                             "highscore",  "GPGS",        "GC",       "isMuted", "vibration"};

class TempStoreFile {
public:
    TempStoreFile() {
        dir_ = fs::temp_directory_path() / ("mindi-store-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        path_ = (dir_ / engine::Store::defaultFileName()).string();
    }
    ~TempStoreFile() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::string& path() const { return path_; }

private:
    fs::path dir_;
    std::string path_;
};

void fill(engine::Store& store) {
    int i = 0;
    for (const char* key : kKeys) store.setInt(key, ++i);
    store.setString("username", "Asha");
}

// The lobby reads "chips" four times a frame: reads must cost a lookup, nothing more.
void BM_StoreGetInt(benchmark::State& state) {
    engine::Store store;
    fill(store);
    const std::string key = "chips";
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt(key));
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreGetIntLiteralKey(benchmark::State& state) {
    engine::Store store;
    fill(store);
    for (auto _ : state) benchmark::DoNotOptimize(store.getInt("modeadcount"));
}
BENCHMARK(BM_StoreGetIntLiteralKey);

void BM_StoreGetString(benchmark::State& state) {
    engine::Store store;
    fill(store);
    const std::string key = "username";
    for (auto _ : state) benchmark::DoNotOptimize(store.getString(key));
}
BENCHMARK(BM_StoreGetString);

// A write with a file open: memory plus the pending-write bookkeeping, no disk.
void BM_StoreSetIntOpenFile(benchmark::State& state) {
    TempStoreFile file;
    engine::Store store;
    store.open(file.path());
    fill(store);
    const std::string key = "chips";
    int v = 0;
    for (auto _ : state) store.setInt(key, ++v);
    store.close();
}
BENCHMARK(BM_StoreSetIntOpenFile);

// A credit followed by a durable flush, as the table does after each game.
void BM_StoreSetAndFlush(benchmark::State& state) {
    TempStoreFile file;
    engine::Store store;
    store.open(file.path());
    fill(store);
    int v = 0;
    for (auto _ : state) {
        store.setInt("chips", ++v);
        store.setInt("totalwins", v);
        store.flush();
    }
    store.close();
}
BENCHMARK(BM_StoreSetAndFlush)->Unit(benchmark::kMicrosecond);

void BM_StoreOpen(benchmark::State& state) {
    TempStoreFile file;
    {
        engine::Store store;
        store.open(file.path());
        fill(store);
    }
    for (auto _ : state) {
        engine::Store store;
        store.open(file.path());
        benchmark::DoNotOptimize(store.getInt("chips"));
    }
}
BENCHMARK(BM_StoreOpen)->Unit(benchmark::kMicrosecond);

} // namespace
