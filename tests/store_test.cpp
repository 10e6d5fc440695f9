/*
 * Checks that a key-value store keeps its values in memory and carries them to an SQLite file on a
 * flush, a due tick, a close or destruction. The file tests write through one Store, then look at
 * the result through a second Store or by reading the table directly, so a value that lives only
 * in memory can't pass for a saved one. Others put a damaged or foreign file at the path first and
 * expect it to be moved aside and a new store started. The remaining tests use a store with no
 * file, or only the choice of data directory.
 */
#include "platform/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/log.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::Store;

namespace {

// A fresh directory per test, removed afterwards.
class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        // The process id keeps parallel runs apart and the serial keeps the tests of one run
        // apart. A directory left by an earlier process with the same id is removed first.
        dir_ = fs::temp_directory_path() /
               ("mindi-store-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / Store::defaultFileName()).string();
        Log::setCapture(true);
        Log::clearCaptured();
    }
    void TearDown() override {
        Log::setCapture(false);
        Log::clearCaptured();
        // With an error code, a failed removal doesn't throw out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // What the file itself holds, read without the store.
    std::optional<long long> onDiskInt(const std::string& key) const {
        // No file, no table and no such key all give nullopt. Opening read-only also keeps this
        // check from creating the file it looks for.
        sqlite3* db = nullptr;
        std::optional<long long> result;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                if (sqlite3_step(st) == SQLITE_ROW) result = sqlite3_column_int64(st, 0);
            }
            // The statement must be finalized before the close, since sqlite3_close refuses while
            // one is open. Finalizing null, after a failed prepare, does nothing.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return result;
    }

    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            // rfind from position 0 matches only at the start of the name, so this is a prefix
            // test; whatever follows the prefix may vary.
            if (name.rfind(Store::defaultFileName() + ".corrupt-", 0) == 0) found.push_back(entry.path());
        }
        return found;
    }

    static std::string readAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(StoreFileTest, FlushedValuesSurviveReopen) {
    // Holds a two-byte and a three-byte UTF-8 character, so the text must come back byte for byte.
    const std::string name = "jos\xC3\xA9 \xE2\x99\xA0";
    {
        Store store;
        ASSERT_TRUE(store.open(path_));
        store.setInt("chips", 1000);
        store.setInt("Daimond", INT_MIN);
        store.setInt("streak", INT_MAX);
        store.setString("username", name);
        store.setString("Gift", "");
        store.flush();
        EXPECT_FALSE(store.hasPendingWrites());
        // Read while the store is still open, so it is the flush that wrote the value and not the
        // close.
        EXPECT_EQ(onDiskInt("chips"), 1000);
    }
    Store reopened;
    ASSERT_TRUE(reopened.open(path_));
    EXPECT_EQ(reopened.getInt("chips"), 1000);
    EXPECT_EQ(reopened.getInt("Daimond"), INT_MIN);
    EXPECT_EQ(reopened.getInt("streak"), INT_MAX);
    EXPECT_EQ(reopened.getString("username"), name);
    EXPECT_TRUE(reopened.hasKey("Gift")) << "an empty text is a value, not an absent key";
    EXPECT_EQ(reopened.getString("Gift", "absent"), "");
}

TEST_F(StoreFileTest, TickPersistsUnflushedWritesShortlyAfterTheFirst) {
    Store store;
    ASSERT_TRUE(store.open(path_));
    store.setInt("chips", 750);
    store.tick(0.4);
    store.setInt("ratecount", 3); // a later write does not push the deadline back
    // The first write is now 0.8 s old and still unsaved. The next tick makes it 1.1 s, and both
    // values are saved. Had the second write restarted the wait, only 0.7 s would have passed by
    // then and nothing would be on disk.
    store.tick(0.4);
    EXPECT_EQ(onDiskInt("chips"), std::nullopt) << "persisted before its time";
    EXPECT_TRUE(store.hasPendingWrites());
    store.tick(0.3);
    EXPECT_EQ(onDiskInt("chips"), 750);
    EXPECT_EQ(onDiskInt("ratecount"), 3);
    EXPECT_FALSE(store.hasPendingWrites());
}

TEST_F(StoreFileTest, CloseAndDestructionPersistPendingWrites) {
    {
        Store store;
        ASSERT_TRUE(store.open(path_));
        store.setInt("totalwins", 4);
        store.close();
        EXPECT_EQ(store.getInt("totalwins"), 4) << "values stay readable after close";
    }
    EXPECT_EQ(onDiskInt("totalwins"), 4);
    {
        Store store;
        ASSERT_TRUE(store.open(path_));
        // No close this time: the destructor alone must save it. The value differs from the first
        // block's, so the old 4 can't satisfy the check.
        store.setInt("totalwins", 5);
    }
    EXPECT_EQ(onDiskInt("totalwins"), 5);
}

TEST_F(StoreFileTest, ProcessKilledRightAfterFlushLosesNothing) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit or a signal, so it never returns into the test runner or runs
    // the parent's exit handlers. SIGKILL also skips the store's destructor, which leaves flush()
    // as the only thing that can have saved the values.
    if (child == 0) {
        Store store;
        if (!store.open(path_)) ::_exit(3);
        store.setInt("chips", 123456);
        store.setString("username", "Asha");
        store.flush();
        ::kill(::getpid(), SIGKILL);
        ::_exit(4); // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If this fails, exit code 3 means that the child couldn't open the store.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    Store store;
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(store.getInt("chips"), 123456);
    EXPECT_EQ(store.getString("username"), "Asha");
}

TEST_F(StoreFileTest, DeletionsReachTheFile) {
    {
        Store store;
        ASSERT_TRUE(store.open(path_));
        store.setInt("chips", 1);
        store.setInt("streak", 2);
        store.setInt("sound", 0);
        store.flush();
        // The key is already on disk from the flush above, so the deletion has to remove a stored
        // row and not merely drop a pending write.
        store.deleteKey("streak");
        store.flush();
        EXPECT_EQ(onDiskInt("streak"), std::nullopt);
        store.deleteAll();
        store.setInt("profile", 3); // written after the wipe, must survive it
    }
    Store store;
    ASSERT_TRUE(store.open(path_));
    EXPECT_FALSE(store.hasKey("chips"));
    EXPECT_FALSE(store.hasKey("sound"));
    EXPECT_EQ(store.getInt("profile"), 3);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The bytes are a std::string because they can contain zeros.
struct DamagedFile {
    const char* name;
    std::string bytes;
};

// StoreFileTest already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class StoreDamagedFileTest : public StoreFileTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(StoreDamagedFileTest, IsMovedAsideAndAFreshStoreStarts) {
    {
        std::ofstream out(path_, std::ios::binary);
        out << GetParam().bytes;
    }
    Store store;
    // Damage is not a failure to the caller: open() succeeds with an empty store.
    ASSERT_TRUE(store.open(path_));
    EXPECT_FALSE(store.hasKey("chips"));
    EXPECT_TRUE(Log::contains("moved it to " + path_ + ".corrupt-")) << "the move is logged";

    const auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readAll(aside[0]), GetParam().bytes) << "the damaged file is kept as it was";

    store.setInt("chips", 1000);
    store.flush();
    store.close();
    Store reopened;
    ASSERT_TRUE(reopened.open(path_));
    EXPECT_EQ(reopened.getInt("chips"), 1000);
}

std::string garbage(size_t n) {
    std::string bytes(n, '\0');
    // Gives the same bytes on every run, each from 0 to 250: the first three are 13, 151 and 38.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7919u + 13u) % 251u);
    return bytes;
}

// The torn header is SQLite's 16-byte opening string followed by noise. Its length is given
// explicitly because the string ends in a zero byte, which would otherwise be left out.
INSTANTIATE_TEST_SUITE_P(Store, StoreDamagedFileTest,
                         ::testing::Values(DamagedFile{"garbage", garbage(8192)},
                                           DamagedFile{"text", "chips=1000\nDaimond=10\n"},
                                           DamagedFile{"torn_header", std::string("SQLite format 3\0", 16) + garbage(4000)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreFileTest, DamagedPageInsideARealStoreIsDetected) {
    {
        Store store;
        ASSERT_TRUE(store.open(path_));
        // The keys and values alone come to about 9,000 bytes, so the file reaches past the
        // stretch overwritten below.
        for (int i = 0; i < 200; ++i) store.setString("key" + std::to_string(i), std::string(40, 'x'));
        store.close();
    }
    ASSERT_GT(fs::file_size(path_), 8192u);
    {
        std::fstream f(path_, std::ios::binary | std::ios::in | std::ios::out);
        // Bytes 4096 to 8191 are replaced and the start of the file is left whole, so a look at
        // the header alone would not find the damage. Opening with in and out keeps the rest of
        // the file.
        f.seekp(4096);
        const std::string noise = garbage(4096);
        f.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    Store store;
    ASSERT_TRUE(store.open(path_));
    EXPECT_FALSE(store.hasKey("key0"));
    EXPECT_EQ(asideFiles().size(), 1u);
    EXPECT_TRUE(Log::contains("started a new store"));
}

TEST_F(StoreFileTest, TwoDamagedFilesInOneSecondKeepBothCopies) {
    for (int i = 0; i < 2; ++i) {
        {
            // The second round overwrites the fresh store left by the first. The two opens follow
            // at once, so the second copy needs a name of its own or it would replace the first.
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            out << garbage(1024 + static_cast<size_t>(i));
        }
        Store store;
        ASSERT_TRUE(store.open(path_));
    }
    EXPECT_EQ(asideFiles().size(), 2u);
}

TEST_F(StoreFileTest, AForeignDatabaseIsNotOverwritten) {
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        // A sound SQLite file whose kv table lacks the key and value columns. It is treated like a
        // damaged one: moved aside, with a new store in its place.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv (name TEXT); INSERT INTO kv VALUES ('x');", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    Store store;
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(asideFiles().size(), 1u);
    store.setInt("chips", 5);
    store.flush();
    EXPECT_EQ(onDiskInt("chips"), 5);
}

TEST(Store, WrongTypeReadsAsTheDefault) {
    Store store; // no file: memory only
    store.setString("GPGS", "True");
    store.setInt("sound", 1);
    EXPECT_EQ(store.getInt("GPGS", 7), 7);
    EXPECT_EQ(store.getString("sound", "fallback"), "fallback");
    // The mismatch only hides the value from that getter; the key itself is still there.
    EXPECT_TRUE(store.hasKey("GPGS"));
    EXPECT_EQ(store.getInt("missing", -3), -3);
    EXPECT_EQ(store.getString("missing"), "");

    store.setInt("GPGS", 0); // a key may change type
    EXPECT_EQ(store.getInt("GPGS", 7), 0);
    // The new int replaced the old text, so the text getter now falls back to its default.
    EXPECT_EQ(store.getString("GPGS", "x"), "x");
}

TEST(Store, MemoryOnlyStoreWorksWithoutAFile) {
    Store store;
    EXPECT_FALSE(store.isOpen());
    store.setInt("chips", 10);
    store.tick(5.0);
    store.flush();
    EXPECT_EQ(store.getInt("chips"), 10);
    // With no file to write to, nothing may stay pending, yet the value is kept.
    EXPECT_FALSE(store.hasPendingWrites());
    store.deleteKey("chips");
    EXPECT_FALSE(store.hasKey("chips"));
}

TEST(Store, DataDirectoryChoice) {
    struct Case {
        const char* cli;
        const char* env; // nullptr: variable unset
        const char* pref;
        const char* expected;
    };
    const Case cases[] = {
        {"/from/cli", "/from/env", "/from/pref", "/from/cli"},
        {"", "/from/env", "/from/pref", "/from/env"},
        {"", "", "/from/pref", "/from/pref"},
        {"", nullptr, "/from/pref", "/from/pref"},
        {"rel/dir", nullptr, "/from/pref", "rel/dir"},
    };
    const char* saved = std::getenv("MINDI_DATA_DIR");
    // Copied at once, because the setenv calls below may invalidate the pointer from getenv.
    const std::string savedValue = saved ? saved : "";
    // The command line wins over the environment, and that over the preferred path. An empty text
    // counts as not given, and a relative path is returned unchanged.
    for (const auto& c : cases) {
        if (c.env) ::setenv("MINDI_DATA_DIR", c.env, 1);
        else ::unsetenv("MINDI_DATA_DIR");
        EXPECT_EQ(Store::resolveDataDir(c.cli, c.pref), c.expected)
            << "cli=" << c.cli << " env=" << (c.env ? c.env : "(unset)");
    }
    if (saved) ::setenv("MINDI_DATA_DIR", savedValue.c_str(), 1);
    else ::unsetenv("MINDI_DATA_DIR");
}

} // namespace

// A first start plays on the memory store and makes its file after the first picture: what was
// set meanwhile reaches the new file, and over an existing file the newer values win.
TEST_F(StoreFileTest, OpenKeepingCarriesTheMemoryValuesIntoTheFile) {
    {
        Store first;
        first.setInt("chips", 1000);
        first.setString("name", "You");
        ASSERT_TRUE(first.openKeeping(path_));
        EXPECT_EQ(first.getInt("chips"), 1000);
        // openKeeping() leaves the carried values pending, so they need a flush, a due tick or a
        // close to reach the file.
        EXPECT_TRUE(first.hasPendingWrites());
        first.flush();
        EXPECT_EQ(onDiskInt("chips"), 1000);
        first.setInt("streak", 2);
        first.close();
    }
    Store later;
    later.setInt("chips", 750);
    ASSERT_TRUE(later.openKeeping(path_));
    // The file holds 1000 and memory 750, and memory wins. The streak and the name exist only in
    // the file, so they are read from it.
    EXPECT_EQ(later.getInt("chips"), 750);
    EXPECT_EQ(later.getInt("streak"), 2);
    EXPECT_EQ(later.getString("name"), "You");
    later.close();
    EXPECT_EQ(onDiskInt("chips"), 750);
}
