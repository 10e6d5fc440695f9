// The game against the real mindi-server over loopback: a social player's table, a guest's,
// and what the server answers for ids that need escaping.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "services/net_text.h"
#include "services/profiles_reply.h"
#include "services/web_client_new.h"
#include "tests/support/server_process.h"
#include "tests/support/social_table.h"

namespace {

namespace fs = std::filesystem;

// Five seed profiles with their pictures, the server serving them, and one account per name.
class OnlineTableTest : public SocialTableTest {
protected:
    // Builds a small seed directory, imports it into a new database with one run of the server
    // program, then starts a second run that serves it. If the import fails, the ASSERT ends the
    // set-up and gtest skips the test body but still calls TearDown, where resetting the empty
    // server pointer does nothing.
    void SetUp() override {
        SocialTableTest::SetUp();
        social::SocialSdk::setInstance(nullptr);
        // The platform's own check is put in, since these tests talk to a live process over a real
        // socket.
        ConstantsNew::networkReachableCheck = platformNetworkReachable;
        const std::string seed = dir.path + "/seed";
        fs::create_directories(seed + "/pictures");
        std::ifstream all(std::string(MINDI_SOURCE_DIR) + "/server/seed/profiles.tsv");
        std::ofstream some(seed + "/profiles.tsv");
        std::string line;
        // Six lines: the header and five profiles. The header is copied too, but has no picture to
        // fetch.
        for (int i = 0; i < 6 && std::getline(all, line); ++i) {
            some << line << "\n";
            if (i == 0) continue;  // the header
            // A row is a name, a tab and a picture path relative to the seed directory. Whatever
            // follows the first tab is taken as the path, so a further column would end up in it.
            const std::string picture = line.substr(line.find('\t') + 1);
            seedNames.insert(line.substr(0, line.find('\t')));
            fs::copy_file(std::string(MINDI_SOURCE_DIR) + "/server/seed/" + picture, seed + "/" + picture);
            if (firstPicture.empty()) firstPicture = seed + "/" + picture;
        }
        // The import runs in another process and reads the file from disk, so the rows must have
        // left this stream's buffer first.
        some.close();
        db = dir.path + "/db.sqlite";
        const auto imported = testsupport::runServer({"--db", db, "--import", seed}, dir.path);
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        // Port 0 lets the system choose a free port, so the address is known from url() alone. The
        // log named here is the one requestsLogged() counts.
        server = std::make_unique<testsupport::ServerProcess>(
            std::vector<std::string>{"--db", db, "--port", "0", "--log", dir.path + "/requests.log"}, dir.path);
    }
    void TearDown() override {
        // The process ends first, because its database and log lie in dir, which goes with the
        // fixture.
        server.reset();
        SocialTableTest::TearDown();
    }

    // An account of this name; returns its token.
    std::string addAccount(const std::string& name, std::string* id = nullptr) {
        // A short run of the program writes to the database that the server is already serving, so
        // a test can add accounts at any point without a restart. The accounts share one picture.
        const auto r = testsupport::runServer({"--db", db, "--add-account", name, "--picture", firstPicture}, dir.path);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const auto [accountId, token] = testsupport::accountFrom(r.out);
        if (id) *id = accountId;
        return token;
    }
    // The settings a player writes for a local server, and the provider they choose.
    void useServer(const std::string& token) {
        engine::Settings s = engine::Settings::current();
        s.gameServerUrl = server->url();
        s.graphEndpoint = server->url() + "/graph";
        s.probeUrl = server->url() + "/health";
        s.socialAccessToken = token;
        engine::Settings::setCurrent(s);
        // Drops the instance that may belong to an earlier account, as when a test calls this in a
        // loop. The new settings are already in place by now, so the next instance is initialised
        // with the new address and token.
        social::SocialSdk::setInstance(nullptr);
        bool ready = false;
        social::SocialSdk::instance().init([&] { ready = true; }, nullptr);
        // In a helper a failed ASSERT returns from the helper alone; the calling test goes on.
        ASSERT_TRUE(stepUntilReal([&] { return ready; }));
    }
    // Reads the file afresh on each call and counts the lines that are not empty. A log that
    // cannot be opened counts as 0.
    size_t requestsLogged() {
        std::ifstream in(dir.path + "/requests.log");
        size_t n = 0;
        for (std::string l; std::getline(in, l);) n += !l.empty();
        return n;
    }

    testsupport::TempDir dir;
    std::string db, firstPicture;
    std::set<std::string> seedNames;
    std::unique_ptr<testsupport::ServerProcess> server;
};

TEST_F(OnlineTableTest, ASocialPlayerSeesTheirAccountAndThreeOtherServerProfiles) {
    std::string id;
    useServer(addAccount("Abcdefghijk", &id));
    ASSERT_TRUE(social::SocialSdk::instance().isLoggedIn());
    EXPECT_EQ(social::SocialSdk::instance().userId(), id);
    EXPECT_TRUE(ConstantsNew::isNetworkReachable()) << "every service on this machine: loopback counts";
    openTable();
    ASSERT_TRUE(stepUntilReal([&] { return playing(); }, 10));
    // Eleven characters are one too many for the label: the first nine stay and three dots follow.
    EXPECT_EQ(label(0), "Abcdefghi...");
    std::set<std::string> opponents;
    // Seat 0 is the player. The set drops duplicates, so its size below shows whether two seats
    // got the same name.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_TRUE(seedNames.count(label(k))) << label(k) << " is a server profile";
        opponents.insert(label(k));
    }
    EXPECT_EQ(opponents.size(), 3u) << "three different profiles";
    EXPECT_FALSE(opponents.count("Abcdefghijk")) << "never the player's own";
    // Every seat's picture comes from the server, asked at the seat's size.
    ASSERT_TRUE(stepUntilReal([&] {
        for (int k = 0; k <= 3; ++k)
            if (!avatar(k).pixels) return false;
        return true;
    }, 10));
    // Read after the login, the profiles and the pictures, so the lines logged along the whole way
    // are searched for the token.
    for (const auto& line : engine::Log::captured())
        EXPECT_EQ(line.find(engine::Settings::current().socialAccessToken), std::string::npos) << line;
}

TEST_F(OnlineTableTest, NamesAreShortenedByCharactersAtTenAndEleven) {
    struct Case {
        std::string account, shown;
    };
    // Ten characters fit, more are cut to nine and three dots: the second name has twelve. The
    // third has nine characters but eleven bytes, so a count in bytes would wrongly shorten it.
    const Case cases[] = {{"Abcdefghij", "Abcdefghij"}, {"Zoë Ångström", "Zoë Ångst..."}, {"Åsa-Märta", "Åsa-Märta"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        useServer(addAccount(c.account));
        openTable();
        ASSERT_TRUE(stepUntilReal([&] { return playing(); }, 10));
        EXPECT_EQ(label(0), c.shown);
    }
}

TEST_F(OnlineTableTest, AGuestAsksTheServerNothing) {
    useServer(addAccount("Asha"));
    // Counted after useServer(), whose login makes requests of its own, so that a difference later
    // on can come from the table alone.
    const size_t before = requestsLogged();
    EXPECT_GT(before, 0u) << "the token check is logged";
    // The login above succeeded and the server is within reach, so it is this flag, not a missing
    // account, that keeps the table from asking.
    ConstantsNew::IS_GUEST = true;
    openTable();
    ASSERT_TRUE(advanceUntil([&] { return playing(); }, 3));
    // Ten more frames give a late request time to show up before the second count.
    step(10);
    EXPECT_EQ(requestsLogged(), before);
}

TEST_F(OnlineTableTest, EscapedIdsReachTheServerWholeAndBadOnesAreRefused) {
    struct Case {
        std::string id;
        bool accepted;
    };
    // Letters, digits and - _ . are accepted up to 64 characters, and an empty id as well.
    // Unescaped, the last id would add a second command to the address; escaped, it arrives as one
    // id and is refused for its characters.
    const Case cases[] = {
        {"", true},       {"A-z_0.9", true}, {std::string(64, 'x'), true}, {std::string(65, 'x'), false},
        {"a b", false},   {"a&b", false},    {"100%", false},              {"o'neil", false},
        {"é", false},     {"a&command=getPlayer", false},
    };
    useServer(addAccount("Asha"));
    auto& client = WebClientNew::ensure();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // An optional, so that an empty reply can be told from one that has not come yet.
        std::optional<std::string> reply;
        client.GET(ConstantsNew::SERVER_URL + "?command=getRandomPlayers&id=" + net::percentEncode(c.id),
                   [&](const std::string& text) { reply = text; });
        ASSERT_TRUE(stepUntilReal([&] { return reply.has_value(); }));
        if (c.accepted) {
            EXPECT_EQ(profiles::parse(*reply).size(), 3u) << *reply;
        } else {
            // A refusal comes through the same callback as a good reply, as a text with an error
            // in it, and parse() finds no profiles there.
            EXPECT_NE(reply->find("\"error\""), std::string::npos) << *reply;
            EXPECT_TRUE(profiles::parse(*reply).empty());
        }
    }
}

} // namespace
