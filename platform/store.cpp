#include "platform/store.h"

#include <sqlite3.h>

#include <stdlib.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/log.h"
#include "platform/store_files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The error_code overload does not throw: a missing path, a directory or a failed query all read
// as false. Links are followed.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Only success is reported, so a caller that wants the reason must read the error code from db
// before its next call there replaces it.
bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// "file:" address of a path, for opening it with query parameters.
std::string fileUri(const std::string& path, const char* query) {
    // These three characters have a meaning of their own in a URI: left as they are, a "?" in a
    // directory name would end the path early. "a?b.db" with "?mode=ro" becomes
    // "file:a%3fb.db?mode=ro"; the query is appended after the loop so that its own "?" stays
    // unescaped.
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char* hex = "0123456789abcdef";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += hex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + query;
}

// The verdict of a quick check, or the error that stopped it; "ok" when the file is sound.
std::string quickCheck(sqlite3* db, int* code) {
    // Three outcomes reach the caller: "ok", a text describing damage, or an empty string with
    // *code set when the check could not run. A verdict of damage always carries the prefix, so
    // empty can only mean an error.
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        // Copied here because finalizing the statement frees the text SQLite returned.
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) {
        *code = sqlite3_extended_errcode(db);
        return {};
    }
    *code = SQLITE_OK;
    if (verdict == "ok") return verdict;
    // One log line: the verdict lists each problem on a line of its own.
    for (char& c : verdict)
        if (c == '\n' || c == '\r') c = ' ';
    if (verdict.size() > 160) verdict = verdict.substr(0, 160) + "...";
    return "integrity check: " + verdict;
}

// Extended codes keep the primary code in their low byte: SQLITE_IOERR_WRITE is 778 (0x30a), and
// masking leaves 10, SQLITE_IOERR. Without the mask only the bare codes would match.
bool isSpaceOrWriteError(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR;
}

// What keeps a file from opening now and may be gone at the next save: a full disk, or a lock
// another program holds.
bool mayPass(int code) {
    const int primary = code & 0xff;
    if (code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ) return false;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || isSpaceOrWriteError(code);
}

} // namespace

// Built on the first call and destroyed at exit, when the destructor makes the last attempt to
// save.
Store& Store::instance() {
    static Store store;
    return store;
}

Store::Store() {
    // The process-wide store persists from its destructor at exit and may log there, so the
    // log must be constructed first (and therefore destroyed after it).
    Log::captured();
}

Store::~Store() { close(); }

std::string Store::resolveDataDir(const std::string& cliDataDir, const std::string& prefPath) {
    if (!cliDataDir.empty()) return cliDataDir;
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("MINDI_DATA_DIR"); env && *env) return env;
    return prefPath;
}

bool Store::open(const std::string& filePath) {
    close();
    values_.clear();
    dirty_.clear();
    wipePending_ = false;
    pendingAge_ = 0.0;
    lastPersistFailed_ = false;
    trouble_ = Trouble::None;
    movedAside_.clear();
    openCode_ = SQLITE_OK;
    path_ = filePath;
    if (filePath.empty()) {
        Log::write("Store: no file given; keeping saved values in memory only");
        return false;
    }

    std::error_code ec;
    fs::path parent = fs::path(filePath).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    // SQLite takes an empty file for a new store without a word; a saved game that lost all it
    // held is worth a line.
    if (isRegularFile(filePath) && fs::file_size(filePath, ec) == 0 && !ec)
        Log::write("Store: " + filePath + " is empty (0 bytes); starting a new store");

    store_files::install();
    std::string stray;
    if (strayJournal(&stray)) {
        // Opening would fail on it, and the store itself is fine: never move it aside.
        std::string why;
        if (loadReadOnly(&why) == ReadOnlyResult::Unreadable) values_.clear();
        runInMemory(stray + " is in the way of the store's journal");
        return false;
    }

    std::string why;
    OpenResult result = openFile(&why);
    if (result == OpenResult::Ok) {
        if (sqlite3_db_readonly(db_, "main") != 1) return true;
        // Readable but not writable: keep what it holds, carry it over into a new file.
        auto salvaged = std::move(values_);
        closeFile();
        std::string aside;
        if (!moveAside(&aside)) {
            values_ = std::move(salvaged);
            runInMemory(filePath + " is read-only");
            return false;
        }
        if (openFile(&why) != OpenResult::Ok) {
            values_ = std::move(salvaged);
            closeFile();
            runInMemory("cannot create " + filePath + " (" + why + ")");
            return false;
        }
        Log::write("Store: " + filePath + " was read-only; moved it to " + aside +
                   " and copied its values into a new store");
        for (auto& [key, value] : salvaged) {
            values_.insert_or_assign(key, std::move(value));
            markDirty(key);
        }
        persist();
        return true;
    }

    // A file that can be read is read, whatever keeps it from being written.
    std::string readWhy;
    const ReadOnlyResult read = loadReadOnly(&readWhy);
    if (read == ReadOnlyResult::Loaded) {
        runInMemory("cannot write to " + filePath + " (" + why + ")", mayPass(openCode_));
        return false;
    }
    values_.clear();
    if (result == OpenResult::Unavailable || read == ReadOnlyResult::Missing) {
        runInMemory("cannot use " + filePath + " (" + why + ")", mayPass(openCode_));
        return false;
    }

    std::string aside;
    if (!moveAside(&aside)) {
        Log::write("Store: " + filePath + " could not be read (" + why +
                   ") nor moved aside; keeping saved values in memory only");
        trouble_ = Trouble::MemoryOnly;
        return false;
    }
    Log::write("Store: " + filePath + " could not be read (" + why + "); moved it to " + aside +
               " and started a new store");
    movedAside_ = aside;
    values_.clear();
    std::string retryWhy;
    if (openFile(&retryWhy) != OpenResult::Ok) {
        closeFile();
        values_.clear();
        runInMemory("cannot create " + filePath + " (" + retryWhy + ")");
        return false;
    }
    return true;
}

void Store::runInMemory(const std::string& why, bool retry) {
    closeFile();
    trouble_ = retry ? Trouble::Reopening : Trouble::MemoryOnly;
    Log::write("Store: " + why + "; keeping saved values in memory only" +
               (retry ? " until it opens (tried again at each save)" : "") + " (" + std::to_string(values_.size()) +
               " loaded)");
}

bool Store::reopen() {
    std::string why;
    if (strayJournal(&why)) return false;
    auto held = std::move(values_);
    values_.clear();
    if (openFile(&why, /*busyMs=*/0) != OpenResult::Ok || sqlite3_db_readonly(db_, "main") == 1) {
        // Still in the way: the frame goes on at once, the next save tries again.
        closeFile();
        values_ = std::move(held);
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // What changed in memory goes over whatever the file holds now.
    if (wipePending_) {
        values_ = std::move(held);
    } else {
        for (const std::string& key : dirty_) {
            auto it = held.find(key);
            if (it == held.end()) values_.erase(key);
            else values_.insert_or_assign(key, std::move(it->second));
        }
    }
    trouble_ = Trouble::None;
    Log::write("Store: " + path_ + " opens again; writing the " + std::to_string(dirty_.size()) +
               " values kept in memory");
    return true;
}

fs::path Store::privateCopy() const {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "mindi-store-XXXXXX").string();
    if (ec || !::mkdtemp(pattern.data())) return {};
    const fs::path dir = pattern;
    const fs::path copy = dir / "store";
    if (!fs::copy_file(path_, copy, ec) || !fs::copy_file(path_ + "-wal", copy.string() + "-wal", ec)) {
        fs::remove_all(dir, ec);
        return {};
    }
    return dir;
}

bool Store::strayJournal(std::string* which) const {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string sibling = path_ + suffix;
        std::error_code ec;
        // symlink_status does not follow links, so a link under a journal's name counts as stray
        // even if it points to a regular file. An entry that cannot be examined is passed over.
        const auto status = fs::symlink_status(sibling, ec);
        if (ec || status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular) continue;
        *which = sibling;
        return true;
    }
    return false;
}

Store::ReadOnlyResult Store::loadReadOnly(std::string* why) {
    std::error_code ec;
    if (!fs::exists(path_, ec)) return ReadOnlyResult::Missing;
    auto load = [&](const std::string& uri, int flags, const char* vfs) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(uri.c_str(), &db, flags | SQLITE_OPEN_URI, vfs);
        bool loaded = false;
        if (rc == SQLITE_OK) {
            int code = SQLITE_OK;
            const std::string verdict = quickCheck(db, &code);
            if (verdict == "ok") {
                values_.clear();
                loaded = loadRows(db, why);
            } else {
                *why = verdict.empty() ? sqlite3_errstr(code) : verdict;
            }
        } else {
            *why = sqlite3_errstr(rc);
        }
        sqlite3_close(db);
        return loaded;
    };
    // With a log beside it, first as any reader would (the log is replayed); where that cannot
    // be (a read-only folder without the log's index), from a private copy of the file and its
    // log, opened for writing so that the log is replayed there.
    const bool hasLog = isRegularFile(path_ + "-wal") && fs::file_size(path_ + "-wal", ec) > 0;
    if (hasLog) {
        if (load(fileUri(path_, "?mode=ro"), SQLITE_OPEN_READONLY, store_files::kVfsName)) return ReadOnlyResult::Loaded;
        const fs::path copy = privateCopy();
        if (!copy.empty()) {
            const bool loaded = load(fileUri((copy / "store").string(), ""), SQLITE_OPEN_READWRITE, nullptr);
            fs::remove_all(copy, ec);
            if (loaded) return ReadOnlyResult::Loaded;
        }
    }
    // The file alone, which leaves nothing behind in the directory.
    if (load(fileUri(path_, "?immutable=1"), SQLITE_OPEN_READONLY, store_files::kVfsName)) {
        if (hasLog) Log::write("Store: the log beside " + path_ + " could not be read; older saved values may show");
        return ReadOnlyResult::Loaded;
    }
    values_.clear();
    return ReadOnlyResult::Unreadable;
}

Store::OpenResult Store::openFile(std::string* why, int busyMs) {
    const bool existed = isRegularFile(path_);
    auto fail = [&](int code) {
        openCode_ = code;
        *why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        closeFile();
        switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return OpenResult::Corrupt;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return existed ? OpenResult::Corrupt : OpenResult::Unavailable;
        default:
            break;
        }
        if (code == SQLITE_IOERR_READ || code == SQLITE_IOERR_SHORT_READ)
            return existed ? OpenResult::Corrupt : OpenResult::Unavailable;
        // Busy (another copy of the game), full disk and the like: the file itself is fine.
        return OpenResult::Unavailable;
    };

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             store_files::kVfsName);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyMs);

    // The first statements are the first reads of the file: a damaged header fails here.
    if (!exec(db_, "PRAGMA journal_mode=WAL")) return fail(sqlite3_extended_errcode(db_));
    if (!exec(db_, "PRAGMA synchronous=FULL")) return fail(sqlite3_extended_errcode(db_));
    // The log is folded back every few saves and cut back to its limit: it never grows past
    // some 70 KB, where the default lets it reach 4 MB (more than a small disk holds). Folding
    // it back after every save would cost three more syncs a save (bench/store_journal_bench).
    exec(db_, ("PRAGMA wal_autocheckpoint=" + std::to_string(kLogPages)).c_str());
    exec(db_, ("PRAGMA journal_size_limit=" + std::to_string(kLogLimitBytes)).c_str());
    // A few dozen keys: the default page cache of 2 MiB is memory the game never uses.
    exec(db_, "PRAGMA cache_size=-64");

    int code = SQLITE_OK;
    const std::string verdict = quickCheck(db_, &code);
    if (verdict.empty()) return fail(code);
    if (verdict != "ok") {
        closeFile();
        *why = verdict;
        return OpenResult::Corrupt;
    }

    if (!exec(db_, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID"))
        return fail(sqlite3_extended_errcode(db_));
    if (!loadRows(db_, why)) {
        closeFile();
        return OpenResult::Corrupt;
    }
    if (!prepareStatements()) return fail(sqlite3_extended_errcode(db_));
    return OpenResult::Ok;
}

// Adds the rows to values_, which the caller has emptied. A table that lacks the expected columns,
// or a read that stops midway, fails the load.
bool Store::loadRows(sqlite3* db, std::string* why) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &select, nullptr) != SQLITE_OK) {
        *why = std::string("unexpected layout: ") + sqlite3_errmsg(db);
        return false;
    }
    std::string skipped;  // keys, for the log
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        // The length comes from SQLite and not from a terminator, so a key containing a zero byte
        // survives. Asking for the bytes after the text gives the length of that same text.
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        switch (sqlite3_column_type(select, 1)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(select, 1);
            // SQLite integers have 64 bits and values_ holds int: with a 32-bit int, 2147483648 is
            // skipped and logged, not truncated. The row stays in the file until its key is
            // written or everything is wiped.
            if (v >= INT_MIN && v <= INT_MAX)
                values_.insert_or_assign(std::move(key), static_cast<int>(v));
            else
                skipped += (skipped.empty() ? "\"" : ", \"") + key + "\"";
            break;
        }
        case SQLITE_TEXT: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
            values_.insert_or_assign(
                std::move(key),
                std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select, 1))));
            break;
        }
        default:
            skipped += (skipped.empty() ? "\"" : ", \"") + key + "\"";
            break;
        }
    }
    sqlite3_finalize(select);
    // Anything but SQLITE_DONE means the rows ended early; the partial map is dropped so that it
    // cannot pass for the whole save.
    if (rc != SQLITE_DONE) {
        *why = sqlite3_errmsg(db);
        values_.clear();
        return false;
    }
    if (!skipped.empty())
        Log::write("Store: ignored saved values of an unknown type or size in " + path_ + ": " + skipped);
    return true;
}

bool Store::prepareStatements() {
    return sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv (key, value) VALUES (?1, ?2)", -1, &upsert_,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v2(db_, "DELETE FROM kv WHERE key = ?1", -1, &remove_, nullptr) == SQLITE_OK;
}

// Statements go before the connection, as sqlite3_close() refuses to close while any remain. Null
// pointers are accepted and the members are reset, so a second call does nothing. Pending changes
// are not written; close() does that.
void Store::closeFile() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    upsert_ = nullptr;
    remove_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool Store::moveAside(std::string* asidePath) {
    // Gives names such as "mindi.sqlite3.corrupt-1700000000", then "-1", "-2" and so on if that is
    // taken. The connection must already be closed.
    const std::string base = path_ + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string aside = base;
    std::error_code ec;
    // Never overwrite an earlier casualty from the same second.
    for (int n = 1; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);
    fs::rename(path_, aside, ec);
    if (ec) return false;
    // A journal left beside the damaged file belongs with it; replayed into a new file it
    // would damage that one too.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string sibling = path_ + suffix;
        if (!fs::exists(sibling, ec)) continue;
        // The suffix goes after the new name, so the moved log still matches its database and
        // SQLite can find it there. One that cannot be moved is deleted.
        fs::rename(sibling, aside + suffix, ec);
        if (ec) fs::remove(sibling, ec);
    }
    *asidePath = aside;
    return true;
}

bool Store::openKeeping(const std::string& filePath) {
    // Taken out first because open() clears values_. In memory-only mode nothing was queued, so
    // each key is marked again below; if open() failed, marking does nothing and the values simply
    // stay in memory.
    auto held = std::move(values_);
    const bool ok = open(filePath);
    for (auto& [key, value] : held) {
        values_.insert_or_assign(key, std::move(value));
        markDirty(key);
    }
    return ok;
}

void Store::close() {
    if (!tracksWrites()) return;
    if (!persist())
        Log::write("Store: closing with " + std::to_string(dirty_.size() + (wipePending_ ? 1 : 0)) +
                   " changes that could not be saved to " + path_);
    closeFile();
    if (trouble_ == Trouble::Reopening) trouble_ = Trouble::MemoryOnly;
}

int Store::getInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // No conversion takes place: a key holding the text "5" gives def.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

std::string Store::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}

bool Store::hasKey(const std::string& key) const { return values_.count(key) > 0; }

Store::Kind Store::kindOf(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return Kind::Absent;
    return std::holds_alternative<int>(it->second) ? Kind::Int : Kind::Text;
}

void Store::setInt(const std::string& key, int value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Setting the same value again queues nothing, so callers may do it every frame without
        // causing disk writes. A text under the key is replaced even if it spells the same number.
        if (const int* old = std::get_if<int>(&it->second); old && *old == value) return;
        it->second = value;
    } else {
        values_.emplace(key, value);
    }
    markDirty(key);
}

void Store::setString(const std::string& key, const std::string& value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const std::string* old = std::get_if<std::string>(&it->second); old && *old == value) return;
        it->second = value;
    } else {
        values_.emplace(key, value);
    }
    markDirty(key);
}

void Store::deleteKey(const std::string& key) {
    if (values_.erase(key) == 0) return;
    // The key is now in dirty_ but not in values_, which is how writePending() recognises a
    // deletion.
    markDirty(key);
}

void Store::deleteAll() {
    values_.clear();
    dirty_.clear();
    if (!tracksWrites()) return;
    if (!wipePending_) pendingAge_ = 0.0;
    wipePending_ = true;
}

void Store::markDirty(const std::string& key) {
    if (!tracksWrites()) return;
    if (!wipePending_ && dirty_.empty()) pendingAge_ = 0.0;
    dirty_.insert(key);
}

bool Store::flush() {
    persist();
    return trouble_ == Trouble::None;
}

void Store::tick(double unscaledSeconds) {
    // Written as a negation so that a NaN duration is rejected along with zero and negative ones;
    // added to pendingAge_, NaN would keep the comparison below false.
    if (!(unscaledSeconds > 0.0) || !hasPendingWrites()) return;
    pendingAge_ += unscaledSeconds;
    if (pendingAge_ >= kPersistDelaySeconds) persist();
}

// Writes the wipe and all dirty keys in one transaction, so the file gets all of them or none. It
// leaves dirty_ and wipePending_ alone, which lets persist() call it again after a failure.
bool Store::writePending(std::string* why, int* code) {
    // Takes the write lock at the start, so a lock held elsewhere shows up here and not halfway
    // through the changes.
    bool ok = exec(db_, "BEGIN IMMEDIATE");
    if (ok && wipePending_) ok = exec(db_, "DELETE FROM kv");
    for (auto keyIt = dirty_.begin(); ok && keyIt != dirty_.end(); ++keyIt) {
        const std::string& key = *keyIt;
        auto it = values_.find(key);
        sqlite3_stmt* st = it == values_.end() ? remove_ : upsert_;
        // SQLITE_STATIC makes SQLite use the strings without copying them. They stay valid because
        // neither container changes before the bindings are cleared below.
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (it != values_.end()) {
            if (const int* v = std::get_if<int>(&it->second)) {
                sqlite3_bind_int(st, 2, *v);
            } else {
                const std::string& s = std::get<std::string>(it->second);
                sqlite3_bind_text(st, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
        }
        ok = sqlite3_step(st) == SQLITE_DONE;
        // Reset even after a failed step: the statement is reused for the next key and must not
        // stay active when the transaction ends.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    if (ok) ok = exec(db_, "COMMIT");
    if (ok) return true;
    *code = sqlite3_extended_errcode(db_);
    *why = sqlite3_errmsg(db_);
    // Some errors, a full disk among them, can make SQLite roll back by itself, so this asks
    // first. The error was read above because a rollback would overwrite it.
    if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
    return false;
}

void Store::shrinkLog() {
    // Folds the log back into the file and cuts it to nothing: a small disk is never filled
    // by the store's own journal.
    sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

bool Store::persist() {
    if (!hasPendingWrites()) return true;
    if (!db_ && !reopen()) {
        pendingAge_ = kPersistDelaySeconds - kRetryDelaySeconds;
        return false;
    }

    std::string why;
    int code = SQLITE_OK;
    bool ok = writePending(&why, &code);
    if (!ok && isSpaceOrWriteError(code)) {
        // Free what the store itself holds, then try once more.
        shrinkLog();
        ok = writePending(&why, &code);
    }
    if (!ok) {
        if (!lastPersistFailed_)
            Log::write("Store: could not save to " + path_ + " (" + why + "); will try again");
        lastPersistFailed_ = true;
        trouble_ = Trouble::SavesFailing;
        pendingAge_ = kPersistDelaySeconds - kRetryDelaySeconds;
        return false;
    }
    if (lastPersistFailed_) Log::write("Store: saving to " + path_ + " works again");
    lastPersistFailed_ = false;
    if (trouble_ == Trouble::SavesFailing) trouble_ = Trouble::None;
    dirty_.clear();
    wipePending_ = false;
    pendingAge_ = 0.0;
    return true;
}

} // namespace engine
