// The saved game under trouble: a small or full disk, a file that can be read but not written,
// stray directories where the journals belong, a second copy of the game.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/app.h"
#include "platform/engine.h"
#include "platform/instance_lock.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/store_files.h"
#include "presentation/save_notice.h"
#include "state/wallet.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::Store;
namespace store_files = engine::store_files;

namespace {

class StoreTroubleTest : public ::testing::Test {
public:
    void SetUp() override {
        static int serial = 0;
        dir_ = fs::temp_directory_path() /
               ("mindi-trouble-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / Store::defaultFileName()).string();
        Log::setQuiet(true);
        Log::setCapture(true);
        Log::clearCaptured();
    }
    void TearDown() override {
        store_files::setCapacity(std::nullopt);
        Log::setCapture(false);
        Log::clearCaptured();
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }

    void saveSome(int chips, int wins) {
        Store store;
        ASSERT_TRUE(store.open(path_));
        store.setInt("chips", chips);
        store.setInt("totalwins", wins);
        store.setString("username", "Asha");
        store.flush();
    }
    std::string fileBytes() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // An exclusive lock on the saved game, taken the way another program would take it.
    bool lockAsAnotherProgram(sqlite3** holder) const {
        if (sqlite3_open(path_.c_str(), holder) != SQLITE_OK) return false;
        return sqlite3_exec(*holder,
                            "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                            "UPDATE kv SET value = value WHERE key = 'chips';",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    static void releaseLock(sqlite3** holder) {
        sqlite3_exec(*holder, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(*holder);
        *holder = nullptr;
    }
    size_t asideCount() const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(dir_))
            n += e.path().filename().string().find(".corrupt-") != std::string::npos;
        return n;
    }

    fs::path dir_;
    std::string path_;
};

// On a 1 MB disk the store's own log never fills it; when something else does, no value is
// lost: saves fail (said once), every value stays in memory, and the first flush after space
// returns writes them all.
TEST_F(StoreTroubleTest, SmallAndFullDiskLoseNothing) {
    store_files::setCapacity(1024 * 1024);
    Store store;
    ASSERT_TRUE(store.open(path_));
    uint64_t most = 0;
    for (int game = 1; game <= 400; ++game) {
        store.setInt("chips", 1000 + game);
        store.setInt("totalwins", game);
        store.setInt("streak", game % 7);
        store.flush();
        most = std::max(most, store_files::usedBytes());
    }
    EXPECT_FALSE(Log::contains("could not save"));
    EXPECT_LT(most, 128u * 1024) << "the log is folded back every few saves";
    EXPECT_EQ(store.trouble(), Store::Trouble::None);

    // The next run starts on a disk that something else has filled.
    store.close();
    ASSERT_TRUE(store.open(path_));
    store_files::setCapacity(store_files::usedBytes());
    for (int game = 401; game <= 410; ++game) {
        store.setInt("chips", 1000 + game);
        store.setInt("totalwins", game);
        store.flush();
    }
    EXPECT_EQ(store.trouble(), Store::Trouble::SavesFailing);
    EXPECT_EQ(Log::count("could not save"), 1u) << "said once, not at every flush";
    EXPECT_EQ(store.getInt("chips"), 1410) << "values stay readable in memory";

    store_files::setCapacity(1024 * 1024);  // space comes back
    store.flush();
    EXPECT_EQ(store.trouble(), Store::Trouble::None);
    EXPECT_TRUE(Log::contains("works again"));
    store.close();

    Store reopened;
    ASSERT_TRUE(reopened.open(path_));
    EXPECT_EQ(reopened.getInt("chips"), 1410);
    EXPECT_EQ(reopened.getInt("totalwins"), 410);
    EXPECT_EQ(reopened.getInt("streak"), 400 % 7);
}

// Makes the directory read-only for this process: a read-only bind mount where that is
// allowed (root ignores permissions), else permissions. False when neither works.
bool makeReadOnly(const fs::path& dir) {
    if (::geteuid() == 0) {
        if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
        if (::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            ::umount(dir.c_str());
            return false;
        }
        return true;
    }
    return ::chmod(dir.c_str(), 0555) == 0;
}
void undoReadOnly(const fs::path& dir) {
    if (::geteuid() == 0) ::umount(dir.c_str());
    else ::chmod(dir.c_str(), 0755);
}

// A saved game that can be read is read, whatever keeps it from being written; the file is
// left exactly as it was and nothing is moved aside.
TEST_F(StoreTroubleTest, ReadableButNotWritableLoadsTheSavedValues) {
    struct Case {
        const char* name;
        std::function<bool(StoreTroubleTest&)> arrange;  // false: cannot be arranged here
        std::function<void(StoreTroubleTest&)> undo;
        Store::Trouble trouble;
    };
    sqlite3* holder = nullptr;
    const Case cases[] = {
        {"stray -wal directory",
         [](auto& t) { return fs::create_directory(t.path_ + "-wal"); },
         [](auto& t) { fs::remove(t.path_ + "-wal"); }, Store::Trouble::MemoryOnly},
        {"stray -shm directory",
         [](auto& t) { return fs::create_directory(t.path_ + "-shm"); },
         [](auto& t) { fs::remove(t.path_ + "-shm"); }, Store::Trouble::MemoryOnly},
        {"locked by another program",
         [&](auto& t) { return t.lockAsAnotherProgram(&holder); }, [&](auto&) { releaseLock(&holder); },
         Store::Trouble::Reopening},
        {"read-only directory", [](auto& t) { return makeReadOnly(t.dir_); }, [](auto& t) { undoReadOnly(t.dir_); },
         Store::Trouble::MemoryOnly},
        {"full disk at start",
         [](auto&) {
             store_files::setCapacity(0);
             return true;
         },
         [](auto&) { store_files::setCapacity(std::nullopt); }, Store::Trouble::SavesFailing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        saveSome(4321, 144);
        const std::string before = fileBytes();
        if (!c.arrange(*this)) {
            c.undo(*this);
            ADD_FAILURE() << "cannot arrange: " << c.name;
            continue;
        }
        Log::clearCaptured();
        {
            Store store;
            store.open(path_);
            EXPECT_EQ(store.getInt("chips"), 4321);
            EXPECT_EQ(store.getInt("totalwins"), 144);
            EXPECT_EQ(store.getString("username"), "Asha");
            store.setInt("chips", 5000);  // play goes on in memory
            store.flush();
            EXPECT_EQ(store.getInt("chips"), 5000);
            EXPECT_EQ(store.trouble(), c.trouble);
            EXPECT_FALSE(SaveNotice::message(store.trouble()).empty());
            EXPECT_EQ(Log::count("in memory only") + Log::count("could not save"), 1u) << "said once";
        }
        EXPECT_EQ(asideCount(), 0u) << "the healthy store is never moved aside";
        if (c.trouble != Store::Trouble::SavesFailing) {
            EXPECT_EQ(fileBytes(), before) << "the file is left alone";
        }
        c.undo(*this);
    }
}

// A game killed with saves still in the write-ahead log leaves the file and its log; in a
// folder that cannot be written the log's index cannot be made, yet the saves in the log are
// what is read, not the older values of the file alone.
TEST_F(StoreTroubleTest, APendingLogInAReadOnlyFolderIsRead) {
    saveSome(1000, 1);
    const fs::path left = dir_ / "left-by-a-kill";
    fs::create_directories(left);
    const std::string leftPath = (left / Store::defaultFileName()).string();
    {
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &writer), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer,
                               "PRAGMA wal_autocheckpoint=0; UPDATE kv SET value = 4321 WHERE key = 'chips'; "
                               "UPDATE kv SET value = 'Ravi' WHERE key = 'username';",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // What a kill at this moment leaves: the file and its log, no index.
        fs::copy_file(path_, leftPath);
        fs::copy_file(path_ + "-wal", leftPath + "-wal");
        sqlite3_close(writer);
    }
    ASSERT_GT(fs::file_size(leftPath + "-wal"), 0u);
    ASSERT_TRUE(makeReadOnly(left));
    Log::clearCaptured();
    {
        Store store;
        EXPECT_FALSE(store.open(leftPath));
        EXPECT_EQ(store.getInt("chips"), 4321);
        EXPECT_EQ(store.getString("username"), "Ravi");
        EXPECT_EQ(store.getInt("totalwins"), 1);
        EXPECT_FALSE(Log::contains("older saved values"));
    }
    EXPECT_FALSE(fs::exists(leftPath + "-shm")) << "nothing is made in the folder";
    undoReadOnly(left);
}

// A store that could not be opened at start (the disk was full, another program held the
// file) is opened again at the first save after the trouble has passed: nothing played in the
// meantime is lost, the notice goes, and the log says which saves were only kept in memory.
TEST_F(StoreTroubleTest, AStoreThatCouldNotOpenAtStartOpensAtTheNextSave) {
    struct Case {
        const char* name;
        bool savedBefore;  // a saved game from an earlier run is there
        std::function<bool()> arrange;
        std::function<void()> release;
    };
    sqlite3* holder = nullptr;
    const Case cases[] = {
        {"full disk, first start", false,
         [] {
             store_files::setCapacity(0);
             return true;
         },
         [] { store_files::setCapacity(std::nullopt); }},
        {"locked by another connection", true,
         [&] { return lockAsAnotherProgram(&holder); }, [&] { releaseLock(&holder); }},
    };
    engine::Engine::instance().reset();
    SaveNotice& notice = *installSaveNotice().get<SaveNotice>();
    engine::Node& panel = *notice.node().find("Panel");
    Store& store = Store::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (c.savedBefore) saveSome(777, 10);
        ASSERT_TRUE(c.arrange());
        Log::clearCaptured();

        EXPECT_FALSE(store.open(path_));
        EXPECT_EQ(store.trouble(), Store::Trouble::Reopening);
        notice.update();
        EXPECT_TRUE(panel.activeSelf());
        EXPECT_EQ(notice.label->text(), SaveNotice::message(Store::Trouble::Reopening));
        EXPECT_EQ(store.getInt("chips"), c.savedBefore ? 777 : 0) << "what could be read was read";

        store.setString("username", "Ravi");
        wallet::saveTableStats(1500, 11, 1);
        EXPECT_TRUE(Log::contains("saveTableStats: chips: 1500, totalwins: 11, streak: 1 (only kept in memory"));
        EXPECT_EQ(store.trouble(), Store::Trouble::Reopening);

        // Between saves the store's own schedule tries again, a while after a miss.
        c.release();
        store.tick(Store::kRetryDelaySeconds - 0.5);
        EXPECT_EQ(store.trouble(), Store::Trouble::Reopening) << "not before the retry delay";
        store.tick(0.6);
        EXPECT_EQ(store.trouble(), Store::Trouble::None) << "the schedule's next try opens it";
        EXPECT_FALSE(store.hasPendingWrites());
        notice.update();
        EXPECT_FALSE(panel.activeSelf()) << "the notice goes";

        wallet::saveTableStats(2000, 12, 2);
        EXPECT_TRUE(Log::contains("saveTableStats: chips: 2000, totalwins: 12, streak: 2"));
        EXPECT_FALSE(Log::contains("streak: 2 (kept"));
        EXPECT_EQ(Log::count("in memory only"), 1u);
        store.close();

        Store reopened;
        ASSERT_TRUE(reopened.open(path_));
        EXPECT_EQ(reopened.getInt("chips"), 2000);
        EXPECT_EQ(reopened.getInt("totalwins"), 12);
        EXPECT_EQ(reopened.getString("username"), "Ravi") << "a value set while in memory";
    }
    store.deleteAll();
    engine::Engine::instance().reset();
}

// A saved game that could not be read is replaced by a new one: the log and the screen say
// so and where the old file is. An empty file holds nothing to keep: the log says it.
TEST_F(StoreTroubleTest, AReplacedSavedGameIsSaidOnScreenAndAnEmptyOneInTheLog) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* logged;
        bool onScreen;
    };
    const Case cases[] = {
        {"damaged", std::string(4096, '\x5a'), "could not be read", true},
        {"empty", "", "is empty (0 bytes)", false},
    };
    Store& store = Store::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine::instance().reset();
        SaveNotice& notice = *installSaveNotice().get<SaveNotice>();
        engine::Node& panel = *notice.node().find("Panel");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(path_, std::ios::binary) << c.bytes;
        Log::clearCaptured();
        ASSERT_TRUE(store.open(path_));
        EXPECT_EQ(Log::count(c.logged), 1u);
        notice.update();
        EXPECT_EQ(panel.activeSelf(), c.onScreen);
        if (c.onScreen) {
            ASSERT_EQ(asideCount(), 1u);
            EXPECT_TRUE(fs::exists(store.movedAsidePath()));
            EXPECT_EQ(notice.label->text(), SaveNotice::replacedMessage(store.movedAsidePath()));
            EXPECT_NE(notice.label->text().find(".corrupt-"), std::string::npos);
        } else {
            EXPECT_EQ(asideCount(), 0u);
        }
        store.close();
    }
    store.deleteAll();
    engine::Engine::instance().reset();
}

// A second copy of the game on the same data directory is refused before it touches anything.
TEST_F(StoreTroubleTest, SecondCopyOnOneDataDirectoryIsRefused) {
    engine::InstanceLock first;
    ASSERT_EQ(first.acquire((dir_ / engine::InstanceLock::defaultFileName()).string()),
              engine::InstanceLock::Result::Acquired);
    saveSome(777, 144);
    const std::string before = fileBytes();

    setenv("MINDI_ASSETS", (std::string(MINDI_SOURCE_DIR) + "/assets").c_str(), 1);
    const int rc = runApp({"--headless", "--quiet", "--seed", "1", "--data-dir", dir_.string(), "--scene",
                           "OnlineGame", "--autoplay", "--quit-after-games", "1"});
    engine::Engine::instance().reset();
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(fileBytes(), before) << "the running copy's saved game is untouched";

    first.release();
    engine::InstanceLock again;
    EXPECT_EQ(again.acquire((dir_ / engine::InstanceLock::defaultFileName()).string()),
              engine::InstanceLock::Result::Acquired)
        << "the lock goes with its holder";
}

} // namespace
