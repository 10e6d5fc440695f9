/*
 * Registers a SQLite VFS that passes its work to the system's default one and keeps a record of
 * file sizes by name, so that a write can be refused as if the disk were full. install() finds the
 * default VFS and registers the wrapper. xOpen then opens the system's file inside our own record
 * and hands SQLite kMethods, whose functions reach the inner file through realOf. Sizes enter the
 * record on open, grow on write, follow a truncate and leave on delete. The mutex guards the sizes
 * and the capacity, but `real` is read without it, so install() must come before the first open.
 */
#include "platform/store_files.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace engine::store_files {
namespace {

struct State {
    std::mutex mutex;
    std::optional<uint64_t> capacity;
    std::map<std::string, sqlite3_int64> sizes;  // by file name
    // Null until install() has found the default VFS; the forwarding functions use it without a
    // check.
    sqlite3_vfs* real = nullptr;
    // SQLite keeps the pointer it is given at registration, so this must outlive the connections.
    // It does, as part of the function-local static in state().
    sqlite3_vfs vfs{};

    // Expects the caller to hold the mutex: locking here would deadlock xWrite and usedBytes,
    // which already have it.
    uint64_t used() const {
        uint64_t total = 0;
        for (const auto& [name, size] : sizes) total += uint64_t(std::max<sqlite3_int64>(0, size));
        return total;
    }
};

State& state() {
    static State s;
    return s;
}

// Our file record, with the system's own record right behind it in the same block.
struct File {
    // Must stay the first member: SQLite passes a pointer to it, and the casts below treat that
    // pointer as the whole File.
    sqlite3_file base;
    sqlite3_file* real;
    // Owned here: allocated in xOpen once the system's open has succeeded, deleted in xClose.
    std::string* name;  // empty for files without a name (temporary ones)
};

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
const std::string& nameOf(sqlite3_file* f) { return *reinterpret_cast<File*>(f)->name; }

int xClose(sqlite3_file* f) {
    auto* file = reinterpret_cast<File*>(f);
    // Null methods mean the system's layer has nothing open to close.
    int rc = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
    delete file->name;
    file->name = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
    return realOf(f)->pMethods->xRead(realOf(f), buf, amt, off);
}
// Checks the limit, writes, then records the new size. Files without a name skip both the limit
// and the record.
int xWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
    State& s = state();
    const std::string& name = nameOf(f);
    {
        std::lock_guard lock(s.mutex);
        if (s.capacity && !name.empty()) {
            const sqlite3_int64 cur = s.sizes[name];
            const sqlite3_int64 end = off + amt;
            // Only growth counts. With 10000 bytes used, a capacity of 12000 and a file of 4096,
            // writing 4096 bytes at offset 4096 ends at 8192 and grows the file by 4096: 14096 is
            // over 12000, so the disk is full. Overwriting the first 4096 bytes still passes, even
            // when the capacity is already exceeded.
            if (end > cur && s.used() + uint64_t(end - cur) > *s.capacity) return SQLITE_FULL;
        }
    }
    // The lock is released around the system's write, so slow disk work doesn't hold up other
    // files.
    int rc = realOf(f)->pMethods->xWrite(realOf(f), buf, amt, off);
    if (rc == SQLITE_OK && !name.empty()) {
        std::lock_guard lock(s.mutex);
        auto& size = s.sizes[name];
        // A write inside the file must not shrink its recorded size, hence the maximum.
        size = std::max(size, off + amt);
    }
    return rc;
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    int rc = realOf(f)->pMethods->xTruncate(realOf(f), size);
    if (rc == SQLITE_OK && !nameOf(f).empty()) {
        std::lock_guard lock(state().mutex);
        // Set outright, unlike in xWrite, so that a shorter file gives its room back.
        state().sizes[nameOf(f)] = size;
    }
    return rc;
}
int xSync(sqlite3_file* f, int flags) { return realOf(f)->pMethods->xSync(realOf(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int xLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int xUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int xShmMap(sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
    auto* r = realOf(f);
    // The shared-memory methods exist only from version 2 of the method table; on an older one the
    // pointer must not be read.
    if (r->pMethods->iVersion < 2) return SQLITE_IOERR;
    return r->pMethods->xShmMap(r, page, pageSize, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out) {
    auto* r = realOf(f);
    // Memory-mapped reads came with version 3. A null page together with SQLITE_OK tells SQLite to
    // fall back on xRead.
    if (r->pMethods->iVersion < 3) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return r->pMethods->xFetch(r, off, amt, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p) {
    auto* r = realOf(f);
    if (r->pMethods->iVersion < 3) return SQLITE_OK;
    return r->pMethods->xUnfetch(r, off, p);
}

// Declares version 3 whatever the system's file supports, which is why xShmMap, xFetch and
// xUnfetch check the inner version themselves. The entries are positional and must keep the order
// of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {
    3,        xClose,    xRead,       xWrite,   xTruncate, xSync,      xFileSize,
    xLock,    xUnlock,   xCheckReservedLock,    xFileControl,          xSectorSize,
    xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch,
};

int xOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    State& s = state();
    auto* file = reinterpret_cast<File*>(f);
    // SQLite calls xClose after a failed open if the methods are set. Leaving them null until the
    // end keeps it from closing a record that is only half filled.
    file->base.pMethods = nullptr;
    // Points just past our record, into the extra room that install() asks for in szOsFile.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->name = nullptr;
    int rc = s.real->xOpen(s.real, name, file->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // The system's layer may leave methods set on failure: its close must still run.
        if (file->real->pMethods) file->real->pMethods->xClose(file->real);
        return rc;
    }
    file->name = new std::string(name ? name : "");
    sqlite3_int64 size = 0;
    // A file that already holds data counts from the moment it is opened, not from its first
    // write.
    if (!file->name->empty() && file->real->pMethods->xFileSize(file->real, &size) == SQLITE_OK) {
        std::lock_guard lock(s.mutex);
        s.sizes[*file->name] = size;
    }
    file->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    State& s = state();
    int rc = s.real->xDelete(s.real, name, syncDir);
    if (rc == SQLITE_OK && name) {
        std::lock_guard lock(s.mutex);
        s.sizes.erase(name);
    }
    return rc;
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return state().real->xAccess(state().real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return state().real->xFullPathname(state().real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return state().real->xDlOpen(state().real, name); }
void xDlError(sqlite3_vfs*, int n, char* out) { state().real->xDlError(state().real, n, out); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return state().real->xDlSym(state().real, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { state().real->xDlClose(state().real, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return state().real->xRandomness(state().real, n, out); }
int xSleep(sqlite3_vfs*, int us) { return state().real->xSleep(state().real, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return state().real->xCurrentTime(state().real, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return state().real->xGetLastError(state().real, n, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return state().real->xCurrentTimeInt64(state().real, out);
}

} // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        State& s = state();
        s.real = sqlite3_vfs_find(nullptr);
        if (!s.real) return;
        sqlite3_vfs& v = s.vfs;
        v.iVersion = 2;
        // SQLite allocates this many bytes for each open file. If File takes 24 and the system's
        // record 120, the block is 144 and the inner record starts at byte 24.
        v.szOsFile = int(sizeof(File)) + s.real->szOsFile;
        v.mxPathname = s.real->mxPathname;
        v.zName = kVfsName;
        v.xOpen = xOpen;
        v.xDelete = xDelete;
        v.xAccess = xAccess;
        v.xFullPathname = xFullPathname;
        v.xDlOpen = xDlOpen;
        v.xDlError = xDlError;
        v.xDlSym = xDlSym;
        v.xDlClose = xDlClose;
        v.xRandomness = xRandomness;
        v.xSleep = xSleep;
        v.xCurrentTime = xCurrentTime;
        v.xGetLastError = xGetLastError;
        v.xCurrentTimeInt64 = xCurrentTimeInt64;
        // The 0 leaves the system's VFS as the default, so a connection gets this layer only by
        // asking for kVfsName.
        sqlite3_vfs_register(&v, 0);
    });
}

namespace {
// Files removed behind the layer's back (a whole directory deleted) no longer take space.
void forgetRemoved(State& s) {
    // Runs with the mutex held by the caller. erase() returns the next entry, so the iterator
    // moves on by itself only when a file is kept.
    for (auto it = s.sizes.begin(); it != s.sizes.end();) {
        std::error_code ec;
        if (!std::filesystem::exists(it->first, ec)) it = s.sizes.erase(it);
        else ++it;
    }
}
} // namespace

// An empty value lifts the limit. A capacity below the present use is accepted: what is stored
// stays, and only writes that grow a named file fail.
void setCapacity(std::optional<uint64_t> bytes) {
    std::lock_guard lock(state().mutex);
    forgetRemoved(state());
    state().capacity = bytes;
}

uint64_t usedBytes() {
    std::lock_guard lock(state().mutex);
    forgetRemoved(state());
    return state().used();
}

} // namespace engine::store_files
