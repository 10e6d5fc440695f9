/*
 * Checks what the game keeps of a player's balances, statistics and settings: defaults for absent
 * keys, arithmetic at the limits of int, which calls write to the store, and which writes are
 * flushed at once. The tests share the process-wide Store, and the balances passed by reference
 * are working copies that may run ahead of it. WalletFileTest puts a real file under the store and
 * kills a child process to see what reached it. DiamondCounterTest runs the on-screen counter,
 * whose balance is a static loaded from the store with the scene.
 */
#include "state/wallet.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <variant>

#include "state/diamond_manager.h"
#include "state/own_keys.h"
#include "platform/store.h"
#include "support/headless.h"

namespace fs = std::filesystem;
using engine::Store;

namespace {

// Returns null for a key the catalogue does not list, so the caller can assert on it before
// reading.
const wallet::KeyInfo* lookUp(std::string_view key) {
    auto it = std::find_if(wallet::kCatalogue.begin(), wallet::kCatalogue.end(),
                           [&](const wallet::KeyInfo& k) { return k.key == key; });
    return it == wallet::kCatalogue.end() ? nullptr : &*it;
}

class WalletTest : public HeadlessTest {};

// Equal sizes and a successful lookup for every row tie the table and the catalogue one to one. A
// key added to the catalogue fails here until it gets a row with its default.
TEST_F(WalletTest, EveryStoredKeyIsCataloguedOnceAndAFreshStoreReadsItsDefault) {
    struct Case {
        const char* key;
        bool isInt;
        // Compared only when isInt is set; absentText serves the other rows.
        int absentInt;
        const char* absentText;
    };
    // Spellings and fresh-install readings the rest of the game and old saves depend on.
    const Case cases[] = {
        {"chips", true, 0, ""},          {"Daimond", true, 0, ""},       {"username", false, 0, "YOU"},
        {"profile", true, -1, ""},       {"sound", true, 1, ""},         {"totalwins", true, 0, ""},
        {"streak", true, 0, ""},         {"ratecount", true, 0, ""},     {"modeadcount", true, 0, ""},
        {"Adcount", true, 0, ""},        {"fbcoincount", true, 0, ""},   {"Gift", false, 0, ""},
        {"highscore", true, 0, ""},      {"GPGS", false, 0, "True"},     {"GC", false, 0, "True"},
        {"isMuted", false, 0, "False"},  {"vibration", false, 0, "True"},
    };
    // A set drops repeats, so a smaller set than the catalogue means a key is there twice.
    std::set<std::string_view> seen;
    for (const auto& k : wallet::kCatalogue) seen.insert(k.key);
    EXPECT_EQ(seen.size(), wallet::kCatalogue.size()) << "a key is listed twice";
    EXPECT_EQ(wallet::kCatalogue.size(), std::size(cases));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const wallet::KeyInfo* info = lookUp(c.key);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->type == wallet::KeyType::Int, c.isInt);
        if (c.isInt) {
            EXPECT_EQ(wallet::readInt(*info), c.absentInt);
        } else {
            EXPECT_EQ(wallet::readText(*info), c.absentText);
        }
        // Asked after the read on purpose: reading a default must not store it, or a fresh install
        // could no longer be told from a saved value.
        EXPECT_FALSE(wallet::has(*info));
    }
    EXPECT_TRUE(wallet::soundEnabled());
    EXPECT_EQ(wallet::playerName(), "YOU");
    // The default of "profile" is -1, which lies outside any list and so gives no avatar.
    EXPECT_FALSE(wallet::storedAvatar(6).has_value());
}

// A wrapped sum would turn a huge balance into a negative one. INT_MAX - 100 plus 500 is 400 too
// many and stops at INT_MAX; INT_MIN + 5 minus 10 is 5 too low and stops at INT_MIN. Sums that
// fit, such as -100 + 500 = 400, come out exact, and so does one that lands on the limit itself.
TEST_F(WalletTest, BalancesSaturateInsteadOfWrapping) {
    struct Case {
        int balance;
        long long amount;
        int expected;
    };
    const Case cases[] = {
        {INT_MAX - 100, 500, INT_MAX},
        {INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX - 100, 100, INT_MAX},
        {INT_MAX - 100, 99, INT_MAX - 1},
        {-100, 500, 400},
        {INT_MIN + 5, -10, INT_MIN},
        {250, -250, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.amount));
        EXPECT_EQ(wallet::addSaturating(c.balance, c.amount), c.expected);
    }

    // The credit functions must saturate too, both in the caller's variable and in the stored
    // value.
    int chips = INT_MAX - 400;
    wallet::creditChips(chips, 100000);
    EXPECT_EQ(chips, INT_MAX);
    EXPECT_EQ(Store::instance().getInt("chips"), INT_MAX);

    int prize = INT_MAX - 1;
    wallet::creditChipsUnsaved(prize, 100000);
    EXPECT_EQ(prize, INT_MAX);

    // Here the sum starts from the stored balance, and the new balance is the return value.
    Store::instance().setInt("chips", INT_MAX - 10);
    EXPECT_EQ(wallet::creditStoredChips(500), INT_MAX);

    int diamonds = INT_MAX - 3;
    wallet::creditDiamonds(diamonds, 12);
    EXPECT_EQ(Store::instance().getInt("Daimond"), INT_MAX);
}

// Follows one purse through the calls. In memory it goes 1000, 750, 1250, 3250; the store goes
// 750, 1250, 1250, and then 2250 after the lobby's bonus. The two differ at the end, so code that
// mixes creditChipsUnsaved with creditStoredChips has to know which value it is reading.
TEST_F(WalletTest, CreditsAndDebitsReachTheStoreExceptTheTablesOwn) {
    auto& store = Store::instance();
    int chips = 1000;
    wallet::debitChips(chips, 250);
    EXPECT_EQ(chips, 750);
    EXPECT_EQ(store.getInt("chips"), 750);

    wallet::creditChips(chips, 500);
    EXPECT_EQ(store.getInt("chips"), 1250);

    // The table's prize waits for its next save.
    wallet::creditChipsUnsaved(chips, 2000);
    EXPECT_EQ(chips, 3250);
    EXPECT_EQ(store.getInt("chips"), 1250);

    // The lobby's bonuses work on the stored value and leave the working balance alone.
    EXPECT_EQ(wallet::creditStoredChips(1000), 2250);
    EXPECT_EQ(store.getInt("chips"), 2250);
    EXPECT_EQ(chips, 3250);

    int diamonds = 2;
    wallet::debitDiamonds(diamonds, 2);
    EXPECT_EQ(diamonds, 0);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store.getInt("Daimond", -1), 0);
    // A balance equal to the price is enough: 2 covers 2, but 0 does not.
    EXPECT_FALSE(wallet::covers(diamonds, 2));
    EXPECT_TRUE(wallet::covers(2, 2));
}

// The decision rests on whether the key is present, not on its value. Otherwise a player who had
// lost everything would get the starting chips again at the next launch.
TEST_F(WalletTest, FirstRunGrantsOnlyWhenTheKeyIsAbsent) {
    auto& store = Store::instance();
    int chips = 0;
    EXPECT_TRUE(wallet::grantFirstRunChips(chips));
    EXPECT_EQ(chips, 1000);
    EXPECT_EQ(store.getInt("chips"), 1000);

    // A stored 0 is a balance, not a fresh install.
    store.setInt("chips", 0);
    chips = 0;
    EXPECT_FALSE(wallet::grantFirstRunChips(chips));
    EXPECT_EQ(chips, 0);
    // Read with -1 as the fallback, to show that the refused grant left the 0 in place and did not
    // remove the key.
    EXPECT_EQ(store.getInt("chips", -1), 0);

    // Creates the balance of 10 when there is none. Once a value is stored it is returned as it
    // is, so 1 stays 1 and is not topped up.
    EXPECT_EQ(wallet::loadOrCreateDiamonds(), 10);
    EXPECT_EQ(store.getInt("Daimond"), 10);
    store.setInt("Daimond", 1);
    EXPECT_EQ(wallet::loadOrCreateDiamonds(), 1);
}

// The limit lies between 0 and 1: a single chip already rules out a refill, however little it
// buys.
TEST_F(WalletTest, RefillIsForEmptyAndNegativePursesOnly) {
    EXPECT_TRUE(wallet::needsRefill(0));
    EXPECT_TRUE(wallet::needsRefill(-100));
    EXPECT_FALSE(wallet::needsRefill(1));
}

// The stored number is compared with 1 and not taken as true when nonzero, so 2 and -1 both read
// as off.
TEST_F(WalletTest, SoundIsOnOnlyForAStoredOne) {
    auto& store = Store::instance();
    const std::pair<int, bool> cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (auto [stored, on] : cases) {
        store.setInt("sound", stored);
        EXPECT_EQ(wallet::soundEnabled(), on) << stored;
    }
    wallet::saveSound(true);
    EXPECT_EQ(store.getInt("sound"), 1);
    wallet::saveSound(false);
    EXPECT_EQ(store.getInt("sound", -1), 0);
}

// The argument is the length of the avatar list, so 6 allows indices 0 to 5. An index saved
// outside that range must come back empty, because a caller would use it to pick from the list.
TEST_F(WalletTest, AStoredAvatarOutsideTheListIsIgnored) {
    auto& store = Store::instance();
    const std::pair<int, bool> cases[] = {{0, true}, {5, true}, {6, false}, {-1, false}, {1000, false}};
    for (auto [stored, valid] : cases) {
        store.setInt("profile", stored);
        auto got = wallet::storedAvatar(6);
        EXPECT_EQ(got.has_value(), valid) << stored;
        if (valid) {
            EXPECT_EQ(*got, stored);
        }
    }
}

// Absent keys leave the caller's variables alone, so 7 and 3 survive the first call. A stored 0
// does count and replaces the streak of 3. The chips argument only feeds the log line: the store
// holds 99, yet the line says 500. The avatar index is the return value.
TEST_F(WalletTest, TableStatsLoadOnlyWhatIsStoredAndNeverTheChips) {
    auto& store = Store::instance();
    int wins = 7, streak = 3;
    EXPECT_FALSE(wallet::loadTableStats(500, wins, streak).has_value());
    EXPECT_EQ(wins, 7);
    EXPECT_EQ(streak, 3);

    store.setInt("totalwins", 12);
    store.setInt("streak", 0);
    store.setInt("profile", 4);
    store.setInt("chips", 99);
    auto avatar = wallet::loadTableStats(500, wins, streak);
    EXPECT_EQ(wins, 12);
    EXPECT_EQ(streak, 0);
    ASSERT_TRUE(avatar.has_value());
    EXPECT_EQ(*avatar, 4);
    EXPECT_TRUE(logged("loadTableStats: chips: 500, totalwins: 12, streak: 0"));

    // Saving does write the chips, unlike loading, which leaves them to the caller.
    wallet::saveTableStats(1500, 13, 1);
    EXPECT_EQ(store.getInt("chips"), 1500);
    EXPECT_EQ(store.getInt("totalwins"), 13);
    EXPECT_EQ(store.getInt("streak"), 1);
    EXPECT_TRUE(logged("saveTableStats: chips: 1500, totalwins: 13, streak: 1"));
}

// A real file in a fresh directory.
class WalletFileTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // The process id keeps parallel runs apart, and the counter keeps tests within one process
        // apart.
        static int serial = 0;
        dir_ = fs::temp_directory_path() /
               ("mindi-wallet-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        // Clears what an earlier process with the same id may have left.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / Store::defaultFileName()).string();
    }
    void TearDown() override {
        // The store is one instance for the whole process. It lets go of the file and is emptied
        // before the directory is removed, so the next test does not start with these keys.
        Store::instance().close();
        Store::instance().deleteAll();
        // With an error code remove_all reports a failure instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
        HeadlessTest::TearDown();
    }
    fs::path dir_;
    std::string path_;
};

// Writes that are not marked stay pending until a later flush, so a crash may lose them. A new
// wallet call that must outlast a crash belongs in this table with true.
TEST_F(WalletFileTest, OnlyTheMarkedWritesAreFlushedAtOnce) {
    auto& store = Store::instance();
    ASSERT_TRUE(store.open(path_));
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the rows cannot capture; each makes its own
        // balance.
        void (*write)();
        bool flushed;
    };
    const Case cases[] = {
        {"saveTableStats", [] { wallet::saveTableStats(100, 2, 1); }, true},
        {"sound toggle", [] { wallet::saveSound(false); }, true},
        {"avatar choice", [] { wallet::saveAvatar(3); }, true},
        {"lobby reward-video credit", [] { wallet::creditStoredChips(500, true); }, true},
        {"stake", [] { int c = 1000; wallet::debitChips(c, 250); }, false},
        {"lobby bonus", [] { wallet::creditStoredChips(1000); }, false},
        {"diamonds", [] { int d = 5; wallet::creditDiamonds(d, 5); }, false},
        {"rate counter", [] { wallet::write(wallet::keys::ratecount, 4); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from nothing pending, so whatever is pending afterwards comes from this row's
        // write.
        store.flush();
        ASSERT_FALSE(store.hasPendingWrites());
        c.write();
        EXPECT_EQ(!store.hasPendingWrites(), c.flushed);
    }
}

// SIGKILL cannot be caught, so no destructor or exit handler gets to flush in the child. What the
// parent reads afterwards had been handed to the file by the save calls themselves.
TEST_F(WalletFileTest, TheWalletSurvivesAKilledProcess) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto& store = Store::instance();
        // The child leaves through _exit, so it never returns into the test runner as a second
        // copy. Code 3 means the file did not open and 4 that the kill did not end it; either one
        // fails the WIFSIGNALED check in the parent.
        if (!store.open(path_)) ::_exit(3);
        // As the table leaves after a win: the prize is in memory until the save.
        int chips = 0;
        // This stores 9500, and the 500 that follow are added in memory only. The total of 10000
        // reaches the store through saveTableStats, so reading 9500 back would mean that the prize
        // was lost.
        wallet::creditChips(chips, 9500);
        wallet::creditChipsUnsaved(chips, 500);
        wallet::saveTableStats(chips, 5, 5);
        wallet::saveSound(false);
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    // Opened only once the child is gone; the parent's store had not touched this path before.
    auto& store = Store::instance();
    ASSERT_TRUE(store.open(path_));
    EXPECT_EQ(wallet::readInt(wallet::keys::chips), 10000);
    EXPECT_EQ(wallet::readInt(wallet::keys::totalwins), 5);
    EXPECT_EQ(wallet::readInt(wallet::keys::streak), 5);
    // Sound is on by default, so off can only come from the file.
    EXPECT_FALSE(wallet::soundEnabled());
}

// ---- The diamond counter ----

class DiamondCounterTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // A static balance carries over between tests, so it is reset before the scene loads.
        Diamond_Manager::Daimond = 0;
        eng().registerScene("Counter", [](engine::Node& root) {
            engine::Node& n = root.addChild("Diamonds");
            auto& text = n.add<engine::Text>("", 24);
            auto& counter = n.add<Diamond_Manager>();
            // The component takes its label and panel as plain pointers, and the scene has to set
            // them before the counter uses them.
            counter.Daimontxt = &text;
            engine::Node& panel = root.addChild("DimondPenal");
            panel.setActive(false);
            counter.DimondPenal = &panel;
        });
        // An empty scene under the name that Home() loads.
        eng().registerScene("TitleScene", [](engine::Node&) {});
    }
    // Needs the "Counter" scene to be loaded, since it looks the node up anew at each call.
    std::string shownText() { return node("Diamonds")->get<engine::Text>()->text(); }
};

// Loading the scene with no stored balance grants 10 and stores it. After that the label follows
// the static: a direct change to 37 shows one frame later.
TEST_F(DiamondCounterTest, AFreshInstallGetsTenDiamondsAndTheCounterFollowsTheBalance) {
    load("Counter");
    EXPECT_EQ(Diamond_Manager::Daimond, 10);
    EXPECT_EQ(Store::instance().getInt("Daimond"), 10);
    EXPECT_EQ(shownText(), "10");
    EXPECT_EQ(Diamond_Manager::Instance, node("Diamonds")->get<Diamond_Manager>());

    Diamond_Manager::Daimond = 37;
    step();
    EXPECT_EQ(shownText(), "37");
}

// The stored 1 wins over the 55 in memory, so a change made to the static alone is lost when the
// scene loads.
TEST_F(DiamondCounterTest, AStoredBalanceIsLoadedEvenAfterTheStaticMovedOn) {
    Store::instance().setInt("Daimond", 1);
    Diamond_Manager::Daimond = 55;
    load("Counter");
    EXPECT_EQ(Diamond_Manager::Daimond, 1);
    EXPECT_EQ(shownText(), "1");
}

// The first add() pays 5 on top of 3 and closes the panel. The second pays nothing, so a double
// tap leaves 8 and not 13.
TEST_F(DiamondCounterTest, CollectingTheVideoRewardPaysFiveOnce) {
    Store::instance().setInt("Daimond", 3);
    load("Counter");
    auto* counter = Diamond_Manager::Instance;
    ASSERT_NE(counter, nullptr);
    counter->Dimond_Suc_Penal();
    EXPECT_TRUE(shown("DimondPenal"));
    counter->add();
    counter->add();
    EXPECT_EQ(Diamond_Manager::Daimond, 8);
    EXPECT_EQ(Store::instance().getInt("Daimond"), 8);
    EXPECT_FALSE(shown("DimondPenal"));
}

// The scene is still there at 0.95 s and gone at 1.05 s. Instance must be null by then, because
// the component it pointed to went with the scene.
TEST_F(DiamondCounterTest, HomeWaitsOneSecondBeforeTheLobby) {
    load("Counter");
    Diamond_Manager::Instance->Home();
    advance(0.95);
    EXPECT_EQ(eng().sceneName(), "Counter");
    advance(0.1);
    EXPECT_EQ(eng().sceneName(), "TitleScene");
    EXPECT_EQ(Diamond_Manager::Instance, nullptr);
}

// Values of the wrong type under catalogue keys (ours included): each is said once, with its
// key, and reads as absent; the text of a whole number reads as that number.
TEST_F(WalletTest, WrongTypesAreLoggedAndReadAsAbsent) {
    using wallet::KeyInfo;
    // One stored value and what each way of reading it gives. Which of readsInt and readsText is
    // compared depends on the key's own type, and the other is left at a filler value.
    struct Case {
        KeyInfo key;
        std::variant<int, std::string> stored;
        bool present;  // what has() says
        int readsInt;
        const char* readsText;
        const char* logged;  // part of the one log line, or "" for none
    };
    // Spaces around a whole number are accepted, while "1x" and a number too large for int are
    // not. A rejected value reads as the key's default, which is why "sound" gives 1 and opt_speed
    // gives 100.
    const Case cases[] = {
        {wallet::keys::totalwins, std::string("7"), true, 7, "", "read as the number 7"},
        {wallet::keys::streak, std::string(" 7 "), true, 7, "", "read as the number 7"},
        {wallet::keys::chips, std::string("abc"), false, 0, "", "\"chips\" holds the text \"abc\", not a number"},
        {wallet::keys::Daimond, std::string("99999999999"), false, 0, "", "not a number"},
        {wallet::keys::sound, std::string("1x"), false, 1, "", "read as absent (1)"},
        {wallet::keys::username, 5, false, 0, "YOU", "\"username\" holds the number 5, not a text"},
        {wallet::keys::GPGS, 0, false, 0, "True", "\"GPGS\" holds the number 0"},
        {own_keys::opt_speed, std::string("fast"), false, 100, "", "\"opt_speed\" holds the text \"fast\""},
        {own_keys::win_place, 3, false, 0, "", "\"win_place\" holds the number 3"},
        {wallet::keys::highscore, 12, true, 12, "", ""},
    };
    auto& store = Store::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key.key));
        // Log lines of the previous row would otherwise be counted for this one.
        engine::Log::clearCaptured();
        if (const int* v = std::get_if<int>(&c.stored)) store.setInt(std::string(c.key.key), *v);
        else store.setString(std::string(c.key.key), std::get<std::string>(c.stored));
        // A list of one key makes the returned count 1 or 0. Text that is readable as a number
        // still counts as a wrong type.
        const KeyInfo list[] = {c.key};
        EXPECT_EQ(wallet::reportWrongTypes(list), *c.logged ? 1 : 0);
        EXPECT_EQ(wallet::has(c.key), c.present);
        if (c.key.type == wallet::KeyType::Int) {
            EXPECT_EQ(wallet::readInt(c.key), c.readsInt);
        } else {
            EXPECT_EQ(wallet::readText(c.key), c.readsText);
        }
        // Reads in both types over several rounds, as a game would every frame, must not add to
        // the single line from the report.
        for (int frame = 0; frame < 3; ++frame) wallet::readInt(c.key), wallet::readText(c.key);
        if (*c.logged) {
            EXPECT_EQ(loggedCount("Store: \"" + std::string(c.key.key) + "\""), 1u) << "said once";
            EXPECT_TRUE(logged(c.logged));
        } else {
            EXPECT_EQ(loggedCount("Store:"), 0u);
        }
    }

    // "chips" that is not a number counts as no balance: the first-run grant is made.
    store.setString("chips", "abc");
    // The text stands under the key, yet has() calls it absent, so the grant goes ahead and
    // overwrites it with a proper number.
    int balance = 0;
    EXPECT_TRUE(wallet::grantFirstRunChips(balance));
    EXPECT_EQ(balance, wallet::kFirstRunChips);
    EXPECT_EQ(store.getInt("chips"), wallet::kFirstRunChips);
}

} // namespace
