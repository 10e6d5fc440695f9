#pragma once
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Saved state: integers and texts by key, kept in one SQLite file.
// Reads are served from memory (counters poll every frame); writes land in memory at once
// and reach the disk on flush(), on the store's own schedule (tick) or at close.
// Main thread only.
class Store {
public:
    // Unflushed writes are persisted this long (unscaled seconds) after the first of them.
    static constexpr double kPersistDelaySeconds = 1.0;
    // After a failed write to disk (full disk and the like) the next try waits this long.
    static constexpr double kRetryDelaySeconds = 5.0;

    static constexpr int kLogPages = 16;
    static constexpr int kLogLimitBytes = 64 * 1024;

    static Store& instance();

    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens or creates the file and loads it; values held before are replaced by the file's.
    // A file that is not a readable database is renamed to "<file>.corrupt-<unix time>"
    // and a new one is started; both steps are logged. A file that can be read but not
    // written (read-only, locked elsewhere, a full disk, a directory where a journal belongs)
    // is loaded and left alone. Returns false when no file can be written: the store then
    // keeps working in memory only.
    bool open(const std::string& filePath);
    // Opens the file like open(), then lays the values set so far in memory over the file's as
    // unsaved writes. A first start runs on the memory store until its new file is made.
    bool openKeeping(const std::string& filePath);
    // Persists pending writes and closes the file; values stay readable in memory.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& filePath() const { return path_; }

    // What holds the saved game when something stops it being written. The game says so on
    // screen; every value stays readable and writable in memory.
    enum class Trouble {
        None,
        SavesFailing,  // the file is open but writes fail (full disk); each flush tries again
        MemoryOnly,    // no file can be written this run; the values it held were loaded
        Reopening,     // the file could not be opened (full disk, locked); each flush tries again
    };
    Trouble trouble() const { return trouble_; }
    // Where this run's open put a saved game it could not read; empty when it did not.
    const std::string& movedAsidePath() const { return movedAside_; }

    // What a key holds, whatever the reader expects.
    enum class Kind { Absent, Int, Text };
    Kind kindOf(const std::string& key) const;

    // A missing key or one holding the other type reads as the default.
    int getInt(const std::string& key, int def = 0) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    bool hasKey(const std::string& key) const;

    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);
    void deleteKey(const std::string& key);
    void deleteAll();

    // Commits every pending write with a full sync before returning. The write-ahead log is
    // folded back into the file every kLogPages pages and kept to kLogLimitBytes. While the
    // file could not be opened, first tries to open it again. False when the values are only
    // kept in memory because of trouble.
    bool flush();
    // Called once per frame with the frame's unscaled duration.
    void tick(double unscaledSeconds);
    // True while some write has not reached the file.
    bool hasPendingWrites() const { return tracksWrites() && (wipePending_ || !dirty_.empty()); }

    static std::string defaultFileName() { return "mindi.sqlite3"; }
    // The data directory: "--data-dir" if given, else $MINDI_DATA_DIR, else the platform's
    // preference path.
    static std::string resolveDataDir(const std::string& cliDataDir, const std::string& prefPath);

private:
    using Value = std::variant<int, std::string>;
    enum class OpenResult { Ok, Corrupt, Unavailable };

    enum class ReadOnlyResult { Loaded, Missing, Unreadable };

    OpenResult openFile(std::string* why, int busyMs = 2000);
    bool reopen();
    bool tracksWrites() const { return db_ != nullptr || trouble_ == Trouble::Reopening; }
    ReadOnlyResult loadReadOnly(std::string* why);
    // A folder of our own in the temporary directory holding "store" and "store-wal", copies of
    // the file and its log; empty when they cannot be made.
    std::filesystem::path privateCopy() const;
    bool loadRows(sqlite3* db, std::string* why);
    bool strayJournal(std::string* which) const;
    void runInMemory(const std::string& why, bool retry = false);
    bool writePending(std::string* why, int* code);
    void shrinkLog();
    bool prepareStatements();
    void closeFile();
    bool moveAside(std::string* asidePath);
    bool persist();
    void markDirty(const std::string& key);

    std::unordered_map<std::string, Value> values_;
    std::unordered_set<std::string> dirty_;
    bool wipePending_ = false;
    double pendingAge_ = 0.0;
    bool lastPersistFailed_ = false;
    Trouble trouble_ = Trouble::None;

    std::string path_;
    std::string movedAside_;
    int openCode_ = 0;  // what stopped the last openFile()
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
};

} // namespace engine
