// The real mindi-server over loopback, on a temp SQLite file and on a throwaway PostgreSQL.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <memory>
#include <thread>
#include <tuple>
#include <set>
#include <sstream>

#include "server/picture.h"
#include "server/store.h"
#include "tests/support/server_process.h"

namespace {

using testsupport::fetch;
using testsupport::HttpRequest;
using server::sha256Hex;

std::string sha256(const std::string& s) { return sha256Hex(s); }

// The path the game calls; the command and the id follow in the query.
const std::string kScript = "/webserver/Trevu_Server.php";
// The folder comes from the build as a macro, so the tests find the seed pictures from any working
// directory.
const std::string kSeed = std::string(MINDI_SOURCE_DIR) + "/server/seed";

// The number is padded to three digits, so 40 gives profile_040.png. The file has to exist among
// the seed pictures.
std::string seedPicture(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "/pictures/profile_%03d.png", i);
    return kSeed + name;
}

// A server on --port 0 with `seedCount` seed profiles and two accounts (with and without a picture).
class LiveServer : public ::testing::TestWithParam<std::string> {
protected:
    // Builds the whole set-up in order: database, seed import, two accounts, then the server.
    // Tests call it first and pass the seed count themselves, because what they expect depends on
    // it: start(6) makes 8 profiles.
    void start(int seedCount) {
        if (GetParam() == "postgres") {
            pg_ = std::make_unique<testsupport::ThrowawayPostgres>();
            if (!pg_->why().empty()) GTEST_SKIP() << "PostgreSQL cases skipped: " << pg_->why();
            db_ = pg_->createDatabase("mindi_test");
        } else {
            db_ = dir_.path + "/server.db";
        }
        const std::string seed = dir_.path + "/seed";
        std::filesystem::create_directories(seed + "/pictures");
        std::string table = "name\tpicture\n";
        // Copies just the pictures needed and lists them in a tab-separated table, so each test
        // has a small seed folder of its own.
        for (int i = 0; i < seedCount; ++i) {
            const std::string file = "pictures/p" + std::to_string(i) + ".png";
            std::filesystem::copy_file(seedPicture(i), seed + "/" + file);
            table += "Seed" + std::to_string(i) + "\t" + file + "\n";
        }
        testsupport::writeText(seed + "/profiles.tsv", table);
        auto imported = testsupport::runServer({"--db", db_, "--import", seed}, dir_.path);
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
        // Importing again adds nothing.
        ASSERT_EQ(testsupport::runServer({"--db", db_, "--import", seed}, dir_.path).exitCode, 0);

        // The raw bytes are kept to compare with what the server sends back.
        picture_ = testsupport::readText(seedPicture(40));
        auto added = testsupport::runServer({"--db", db_, "--add-account", "Zoë Longname", "--picture",
                                             seedPicture(40)}, dir_.path);
        ASSERT_EQ(added.exitCode, 0) << added.err;
        // The job prints the new id and token on its standard output, and they are taken from
        // there.
        std::tie(accountId_, token_) = testsupport::accountFrom(added.out);
        ASSERT_EQ(token_.size(), 64u);
        added = testsupport::runServer({"--db", db_, "--add-account", "Bare"}, dir_.path);
        ASSERT_EQ(added.exitCode, 0) << added.err;
        std::tie(bareId_, bareToken_) = testsupport::accountFrom(added.out);

        log_ = dir_.path + "/requests.log";
        // Port 0 lets the system pick a free port, so parallel tests do not collide; url() gives
        // the real one. The log goes to a file that is read after the server has stopped.
        server_ = std::make_unique<testsupport::ServerProcess>(
            std::vector<std::string>{"--db", db_, "--port", "0", "--threads", "4", "--log", log_}, dir_.path);
    }

    // Checks the status and type that these answers share and returns the player array. The id
    // goes into the address unescaped, so pass only text that is valid there; an empty id is
    // allowed.
    nlohmann::json players(const std::string& command, const std::string& id) {
        const auto reply = fetch(url(kScript + "?command=" + command + "&id=" + id));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.header("content-type"), "application/json; charset=utf-8");
        return nlohmann::json::parse(reply.body).at("Profiles").at("player");
    }

    std::string url(const std::string& target) const { return server_->url() + target; }
    HttpRequest bearer(const std::string& token) const { return HttpRequest{"GET", {"Authorization: Bearer " + token}}; }

    // Members are destroyed from the last to the first, so server_ goes while its database and
    // folder still exist. Keep dir_ first and server_ last.
    testsupport::TempDir dir_;
    std::unique_ptr<testsupport::ThrowawayPostgres> pg_;
    std::string db_, log_, accountId_, token_, bareId_, bareToken_, picture_;
    std::unique_ptr<testsupport::ServerProcess> server_;
};

TEST_P(LiveServer, RandomPlayersAreThreeOthersWithFetchablePictures) {
    // Six seed profiles and two accounts make eight, so seven others are left to draw from.
    start(6);
    std::set<std::string> seen;
    for (int round = 0; round < 40; ++round) {
        const nlohmann::json list = players("getRandomPlayers", accountId_);
        ASSERT_EQ(list.size(), 3u);
        std::set<std::string> ids;
        for (const auto& p : list) {
            const std::string id = p.at("id").get<std::string>();
            EXPECT_NE(id, accountId_);
            ids.insert(id);
            seen.insert(id);
            ASSERT_TRUE(p.at("name").is_string());
            if (id == bareId_) {
                EXPECT_EQ(p.at("avatarUrl"), "");
            } else {
                // rfind with position 0 looks only at the start, so a result of 0 means that the
                // address begins with this server's own picture folder.
                EXPECT_EQ(p.at("avatarUrl").get<std::string>().rfind(server_->url() + "/pictures/", 0), 0u);
            }
        }
        // Being a set, ids holds fewer than 3 entries if a player was drawn twice in one answer.
        EXPECT_EQ(ids.size(), 3u);
    }
    // Six seed profiles and the picture-less account: random starts reach more than one trio.
    EXPECT_GT(seen.size(), 3u);

    // Without an id nobody is left out, and still three come back.
    const nlohmann::json one = players("getRandomPlayers", "");
    ASSERT_EQ(one.size(), 3u);
    std::string avatar;
    // Only one profile has no picture and the three are different, so at least two of them give an
    // address.
    for (const auto& p : one) {
        if (!p.at("avatarUrl").get<std::string>().empty()) avatar = p.at("avatarUrl");
    }
    ASSERT_FALSE(avatar.empty());
    // The table asks with its own size query; a picture address ignores it.
    const auto pic = fetch(avatar + "?width=122&height=122");
    EXPECT_EQ(pic.status, 200);
    EXPECT_EQ(pic.header("content-type"), "image/png");
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(pic.body.substr(1, 3), "PNG");
    // The address holds the digest of the picture's content, so other content means another
    // address and a client may keep the answer for a year.
    EXPECT_NE(pic.header("cache-control").find("max-age=31536000"), std::string::npos);
    const std::string path = avatar.substr(server_->url().size());
    // "/pictures/" has 10 characters, and the 64 after it are the digest, which is also the entity
    // tag once put in quotes.
    EXPECT_EQ(pic.header("etag"), "\"" + path.substr(10, 64) + "\"");
    // A client that sends the tag back is told that its copy is still good and gets no second
    // download.
    EXPECT_EQ(fetch(avatar, HttpRequest{"GET", {"If-None-Match: " + pic.header("etag")}}).status, 304);
    // Dropping the last three characters and adding "jpg" keeps the right digest with the wrong
    // ending; the ending has to match the stored type.
    EXPECT_EQ(fetch(url(path.substr(0, path.size() - 3) + "jpg")).status, 404);
    EXPECT_EQ(fetch(url("/pictures/" + std::string(64, '0') + ".png")).status, 404);
}

TEST_P(LiveServer, FewerPlayersOnlyWhenTheDatabaseHoldsFewer) {
    start(1);
    // One seed profile and two accounts: each of them sees the other two, and only them.
    for (const std::string& id : {std::string("1"), accountId_, bareId_}) {
        const nlohmann::json list = players("getRandomPlayers", id);
        ASSERT_EQ(list.size(), 2u) << id;
        EXPECT_NE(list[0].at("id"), list[1].at("id"));
        for (const auto& p : list) EXPECT_NE(p.at("id"), id);
    }
    // With no id to leave out, the answer holds all three profiles.
    EXPECT_EQ(players("getRandomPlayers", "").size(), 3u);
}

TEST_P(LiveServer, NamesAreServedWithoutFormatCharactersAndCut) {
    start(1);
    // U+202E turns the direction of the text after it, so a name holding it could upset the line
    // it is shown in. The 200 letters behind it test the cut.
    const std::string longName = "Ra\u202Evi" + std::string(200, 'x');
    const auto added = testsupport::runServer({"--db", db_, "--add-account", longName}, dir_.path);
    ASSERT_EQ(added.exitCode, 0) << added.err;
    const auto [id, token] = testsupport::accountFrom(added.out);
    const nlohmann::json me = players("getPlayer", id);
    ASSERT_EQ(me.size(), 1u);
    const std::string shown = me[0].at("name");
    EXPECT_EQ(shown.rfind("Ravixx", 0), 0u) << shown;
    EXPECT_EQ(shown.find("\u202E"), std::string::npos);
    // The mark is removed before the cut: "Ravi" and 28 of the x's make the 32.
    EXPECT_EQ(shown.size(), 32u);
    // Both interfaces have to give the same cleaned name, not one of them the stored one.
    const auto graph = fetch(url("/graph/me?fields=name"), bearer(token));
    EXPECT_EQ(nlohmann::json::parse(graph.body).at("name"), shown);
}

TEST_P(LiveServer, GetPlayerOnlyReads) {
    start(3);
    const nlohmann::json me = players("getPlayer", accountId_);
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(me[0].at("id"), accountId_);
    EXPECT_EQ(me[0].at("name"), "Zoë Longname");
    // An id has to match exactly: a leading zero does not name the same player, and letters or an
    // empty text name none. Each gives an empty list with status 200, not an error, since
    // players() checks the status.
    for (const std::string& id : std::vector<std::string>{"999999", "0" + accountId_, "", "abc"}) {
        EXPECT_EQ(players("getPlayer", id).size(), 0u) << id;
    }
    // Asking for an unknown id made no profile.
    EXPECT_EQ(players("getPlayer", "999999").size(), 0u);
    // Five profiles leave four others, so three can still be drawn.
    EXPECT_EQ(players("getRandomPlayers", accountId_).size(), 3u);
}

TEST_P(LiveServer, GraphAnswersTheAccountAndRefusesBadTokens) {
    start(3);
    auto me = fetch(url("/graph/me?fields=first_name"), bearer(token_));
    ASSERT_EQ(me.status, 200);
    // Comparing the whole object shows that only the requested field is sent. first_name carries
    // the full name, with nothing split off.
    EXPECT_EQ(nlohmann::json::parse(me.body), (nlohmann::json{{"first_name", "Zoë Longname"}}));
    // The scheme name is accepted in lower case too, and the id comes back as text, not as a
    // number.
    me = fetch(url("/graph/me?fields=id,first_name"), HttpRequest{"GET", {"Authorization: bearer " + token_}});
    EXPECT_EQ(nlohmann::json::parse(me.body), (nlohmann::json{{"id", accountId_}, {"first_name", "Zoë Longname"}}));

    auto pic = fetch(url("/graph/me/picture?type=square&height=128&width=128"), bearer(token_));
    EXPECT_EQ(pic.status, 200);
    EXPECT_EQ(pic.header("content-type"), "image/png");
    // The stored bytes are sent unchanged, whatever size the query asks for.
    EXPECT_EQ(pic.body, picture_);
    // By id the picture needs no token; the table shows other players' pictures this way.
    pic = fetch(url("/graph/" + accountId_ + "/picture?width=122&height=122"));
    EXPECT_EQ(pic.status, 200);
    EXPECT_EQ(pic.body, picture_);

    struct Row {
        const char* what;
        std::string target;
        std::vector<std::string> headers;
        int status;
        int code;
    };
    // The code tells the cases apart where the status does not: 2500 when no authorization was
    // sent, 190 when one was sent but is not usable. 100 stands for a missing picture or an
    // unknown field, with status 404 or 400.
    const std::vector<Row> rows = {
        {"no token", "/graph/me?fields=id", {}, 401, 2500},
        {"unknown token", "/graph/me?fields=id", {"Authorization: Bearer " + std::string(64, 'f')}, 401, 190},
        {"token of another case", "/graph/me", {"Authorization: Bearer " + std::string(64, 'F')}, 401, 190},
        {"basic scheme", "/graph/me", {"Authorization: Basic " + token_}, 401, 190},
        {"token with junk", "/graph/me", {"Authorization: Bearer " + token_ + " x"}, 401, 190},
        {"bare scheme", "/graph/me", {"Authorization: Bearer"}, 401, 190},
        {"picture without token", "/graph/me/picture", {}, 401, 2500},
        {"no picture", "/graph/me/picture", {"Authorization: Bearer " + bareToken_}, 404, 100},
        {"no picture by id", "/graph/" + bareId_ + "/picture", {}, 404, 100},
        {"unknown id", "/graph/424242/picture", {}, 404, 100},
        {"unknown field", "/graph/me?fields=email", {"Authorization: Bearer " + token_}, 400, 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto reply = fetch(url(r.target), HttpRequest{"GET", r.headers});
        EXPECT_EQ(reply.status, r.status);
        const auto error = nlohmann::json::parse(reply.body).at("error");
        EXPECT_EQ(error.at("code"), r.code);
        EXPECT_TRUE(error.at("message").is_string());
        EXPECT_TRUE(error.at("type").is_string());
        // HTTP requires a 401 to name the scheme to use, so that header is checked for both kinds
        // of 401.
        if (r.status == 401) {
            EXPECT_EQ(reply.header("www-authenticate").rfind("Bearer", 0), 0u);
        }
    }
}

TEST_P(LiveServer, TokensRotateAndAreRevoked) {
    start(2);
    // Gives just the status for a token, asked of the server that keeps running while the jobs
    // below change its database from other processes.
    const auto me = [&](const std::string& token) { return fetch(url("/graph/me"), bearer(token)).status; };
    ASSERT_EQ(me(token_), 200);
    const auto rotated = testsupport::runServer({"--db", db_, "--rotate-token", accountId_}, dir_.path);
    ASSERT_EQ(rotated.exitCode, 0) << rotated.err;
    const auto [id, token] = testsupport::accountFrom(rotated.out);
    EXPECT_EQ(id, accountId_);
    ASSERT_EQ(token.size(), 64u);
    // The old token stops working with the server still up, so a token must not be accepted from
    // memory after the database has changed.
    EXPECT_EQ(me(token_), 401);
    EXPECT_EQ(me(token), 200);
    // The other account shows that the job touched only the id it was given.
    EXPECT_EQ(me(bareToken_), 200);
    const auto revoked = testsupport::runServer({"--db", db_, "--revoke-account", accountId_}, dir_.path);
    ASSERT_EQ(revoked.exitCode, 0) << revoked.err;
    EXPECT_EQ(me(token), 401);
    EXPECT_EQ(me(bareToken_), 200);
    // The profile stays at the table; only its account is gone.
    EXPECT_EQ(players("getPlayer", accountId_).size(), 1u);
    // With the account gone, both jobs must fail and print nothing on standard output; rotating in
    // particular must not hand out a new token for a profile without an account.
    for (const std::string& job : {std::string("--revoke-account"), std::string("--rotate-token")}) {
        SCOPED_TRACE(job);
        const auto again = testsupport::runServer({"--db", db_, job, accountId_}, dir_.path);
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_NE(again.err.find("has no account"), std::string::npos) << again.err;
        EXPECT_EQ(again.out, "");
    }
}

TEST_P(LiveServer, RefusesMalformedRequestsWithJsonErrors) {
    start(3);
    const std::string ok = kScript + "?command=getPlayer&id=1";
    struct Row {
        const char* what;
        std::string target;
        HttpRequest request;
        int status;
    };
    // The method is judged before the body: a POST with a body gets 405, while a GET with the same
    // body gets 413, whether its length is given or it comes in chunks.
    const std::vector<Row> rows = {
        {"bad id", kScript + "?command=getPlayer&id=a%20b", {}, 400},
        {"duplicate", kScript + "?command=getPlayer&id=1&id=1", {}, 400},
        {"unknown command", kScript + "?command=getAll", {}, 400},
        {"long target", kScript + "?command=getPlayer&id=" + std::string(2100, 'a'), {}, 414},
        {"POST with a body", ok, {"POST", {}, std::string("a=1")}, 405},
        {"GET with a body", ok, {"GET", {}, std::string("a=1")}, 413},
        {"chunked body", ok, {"GET", {"Transfer-Encoding: chunked"}, std::string("a=1")}, 413},
        {"DELETE", ok, {"DELETE"}, 405},
        {"unknown path", "/webserver/admin.php", {}, 404},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto reply = fetch(url(r.target), r.request);
        EXPECT_EQ(reply.status, r.status);
        const auto error = nlohmann::json::parse(reply.body).at("error");
        // On this side the code in the error repeats the HTTP status, unlike the graph answers
        // with their own numbers.
        EXPECT_EQ(error.at("code"), r.status);
        EXPECT_TRUE(error.at("message").is_string());
        if (r.status == 405) {
            EXPECT_EQ(reply.header("allow"), "GET, HEAD");
        }
    }
    // HEAD: the headers of a GET, no body.
    const auto head = fetch(url("/health"), HttpRequest{"HEAD"});
    EXPECT_EQ(head.status, 200);
    // The length is that of the "ok" a GET would send, although no body follows.
    EXPECT_EQ(head.header("content-length"), "2");
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(fetch(url("/health")).body, "ok");
    // Answers keep the connection for the next request.
    CURL* curl = curl_easy_init();
    EXPECT_EQ(fetch(url(ok), {}, curl).connectsMade, 1);
    EXPECT_EQ(fetch(url("/health"), {}, curl).connectsMade, 0);
    EXPECT_EQ(fetch(url(kScript + "?command=nope"), {}, curl).connectsMade, 0);
    curl_easy_cleanup(curl);
}

TEST_P(LiveServer, LogsOneLinePerRequestWithoutSecretsAndStopsOnSigterm) {
    start(3);
    // Ids appear in a query, in a path and twice in one query, the last of which is refused. A
    // refused request has to be logged as carefully as an answered one.
    const std::vector<std::string> targets = {
        kScript + "?command=getRandomPlayers&id=" + accountId_,
        kScript + "?command=getPlayer&id=" + accountId_,
        "/graph/me?fields=first_name",
        "/graph/" + accountId_ + "/picture?width=122",
        kScript + "?command=getPlayer&id=" + accountId_ + "&id=7",
    };
    // The token goes with each request, even where it is not needed, so each log line has had the
    // chance to contain it.
    for (const std::string& t : targets) fetch(url(t), bearer(token_));
    // Stopping first means that all lines are written before the file is read; the exit code 0
    // shows an orderly end after the signal.
    EXPECT_EQ(server_->stop(), 0);
    const std::string log = testsupport::readText(log_);
    std::istringstream lines(log);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_EQ(line.find(token_), std::string::npos) << line;
        // The id in front of a slash would come from the picture path, where the log must write
        // <id> in its place.
        EXPECT_EQ(line.find(accountId_ + "/"), std::string::npos) << line;
        EXPECT_EQ(line.find('?'), std::string::npos) << line;
        EXPECT_EQ(line.find("id="), std::string::npos) << line;
        EXPECT_EQ(line.find("Bearer"), std::string::npos) << line;
    }
    EXPECT_EQ(count, int(targets.size())) << log;
    // The command is the one part of the query that is logged; a request without one has "-" in
    // its place. The part after the status is left open, as it may vary.
    EXPECT_NE(log.find("GET /webserver/Trevu_Server.php getRandomPlayers 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /graph/<id>/picture - 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /webserver/Trevu_Server.php getPlayer 400 "), std::string::npos) << log;
}

// The opponents' draw straight on each store: every profile as likely, every trio possible.
TEST_P(LiveServer, RandomPlayersAreAUniformDraw) {
    // Works on the store directly, without a server or start(), because thousands of draws over
    // HTTP would take far longer.
    std::unique_ptr<server::Connection> db;
    if (GetParam() == "postgres") {
        pg_ = std::make_unique<testsupport::ThrowawayPostgres>();
        if (!pg_->why().empty()) GTEST_SKIP() << "PostgreSQL cases skipped: " << pg_->why();
        db = server::connect(pg_->createDatabase("mindi_draw"));
    } else {
        db = server::connect(dir_.path + "/draw.db");
    }
    db->createSchema();
    constexpr int kProfiles = 60;
    for (int i = 0; i < kProfiles; ++i) db->addProfile("P" + std::to_string(i), std::nullopt, server::randomKey());
    constexpr int kDraws = 6000;
    // An id among the 60 just added, so leaving it out has an effect that can be checked.
    const std::int64_t me = 7;
    std::map<std::int64_t, int> seen;
    std::set<std::vector<std::int64_t>> trios;
    for (int i = 0; i < kDraws; ++i) {
        const auto drawn = db->randomProfiles(server::randomKey(), me, 3);
        ASSERT_EQ(drawn.size(), 3u);
        std::vector<std::int64_t> ids;
        for (const auto& p : drawn) ids.push_back(p.id);
        // Sorting puts equal ids side by side for the duplicate check, and makes the same three
        // players in another order count as one trio.
        std::sort(ids.begin(), ids.end());
        ASSERT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
        for (std::int64_t id : ids) ++seen[id];
        trios.insert(ids);
    }
    EXPECT_EQ(seen.count(me), 0u);
    // Each of the 59 others turned up at least once, which the sum below relies on: a profile that
    // was never drawn has no entry in seen and would add nothing to it.
    ASSERT_EQ(int(seen.size()), kProfiles - 1);
    // Chi-squared over the 59 others, 58 degrees of freedom: above 100 has a chance below 1 in 2000.
    const double expected = 3.0 * kDraws / (kProfiles - 1);
    double chi2 = 0;
    for (const auto& [id, n] : seen) chi2 += (n - expected) * (n - expected) / expected;
    EXPECT_LT(chi2, 100.0);
    // 32 509 trios in all: 6000 uniform draws see about 5 500 of them.
    EXPECT_GT(trios.size(), 5000u);
    // With four profiles, the three others every time.
    auto small = server::connect(GetParam() == "postgres" ? pg_->createDatabase("mindi_small") : dir_.path + "/small.db");
    small->createSchema();
    for (int i = 0; i < 4; ++i) small->addProfile("S" + std::to_string(i), std::nullopt, server::randomKey());
    for (int i = 0; i < 50; ++i) {
        const auto drawn = small->randomProfiles(server::randomKey(), 2, 3);
        std::set<std::int64_t> ids;
        for (const auto& p : drawn) ids.insert(p.id);
        // Ids start at 1 on both stores, so without number 2 the trio can only be 1, 3 and 4. The
        // random start must wrap round the end to find them from any point.
        EXPECT_EQ(ids, (std::set<std::int64_t>{1, 3, 4}));
    }
}

// The value picks the backend in the tests and also becomes the end of each test's name, so it may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, LiveServer, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// Jobs and start-up refusals, on SQLite.
TEST(ServerCommandLine, RefusesBadPicturesAndUnsafeBinds) {
    testsupport::TempDir dir;
    const std::string db = dir.path + "/server.db";
    // A real picture padded to 300 x 1024 = 307 200 bytes. Its start is still that of a proper
    // picture, so only its size can be the reason for refusing it.
    std::string big = testsupport::readText(seedPicture(0));
    big.resize(300 * 1024, '\0');
    testsupport::writeText(dir.path + "/big.png", big);
    testsupport::writeText(dir.path + "/anim.gif", "GIF89a\x01\0\x01\0");
    // Opening a FIFO to read normally waits for a writer, and none comes here. The job has to see
    // what kind of file it is before reading, or this row would hang.
    ASSERT_EQ(mkfifo((dir.path + "/fifo.png").c_str(), 0600), 0);
    struct Row {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    // Exit code 1 is for a job or start that was refused, 2 for a command line that was not
    // understood. The message is checked too, so a row cannot pass by failing for another reason.
    const std::vector<Row> rows = {
        {"oversized picture", {"--db", db, "--add-account", "A", "--picture", dir.path + "/big.png"}, 1, "larger than"},
        {"gif picture", {"--db", db, "--add-account", "A", "--picture", dir.path + "/anim.gif"}, 1, "not a PNG or JPEG"},
        {"missing picture", {"--db", db, "--add-account", "A", "--picture", dir.path + "/none.png"}, 1, "cannot read"},
        {"FIFO picture", {"--db", db, "--add-account", "A", "--picture", dir.path + "/fifo.png"}, 1, "not a regular file"},
        {"folder as picture", {"--db", db, "--add-account", "A", "--picture", dir.path}, 1, "not a regular file"},
        {"control character", {"--db", db, "--add-account", "A\tB"}, 1, "bad account name"},
        {"open bind without TLS", {"--db", db, "--port", "0", "--bind", "0.0.0.0"}, 1, "needs --tls-cert"},
        {"host name bind", {"--db", db, "--port", "0", "--bind", "localhost"}, 1, "numeric"},
        {"bad option", {"--db", db, "--prot", "0"}, 2, "unknown option"},
        {"missing import", {"--db", db, "--import", dir.path + "/nothing"}, 1, "cannot read"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto result = testsupport::runServer(r.args, dir.path);
        EXPECT_EQ(result.exitCode, r.exitCode);
        EXPECT_NE(result.err.find(r.message), std::string::npos) << result.err;
        // A refused start must not have opened its port first.
        EXPECT_EQ(result.out.find("listening"), std::string::npos);
    }
}

// Direct SQL on a server's SQLite file, as another program holding it would do.
struct RawSqlite {
    explicit RawSqlite(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~RawSqlite() { sqlite3_close(db); }
    // sqlite3_exec runs several statements from one text, separated by semicolons, and the old
    // schema below is created that way.
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); }
    // Gives the first column of the first row, or -1 when there is no row. A count is never
    // negative, so -1 cannot be mistaken for one.
    std::int64_t integer(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        std::int64_t v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    }
    sqlite3* db = nullptr;
};

TEST(ServerCommandLine, JobsStopOnASignalAndWriteNothing) {
    testsupport::TempDir dir;
    const std::string db = dir.path + "/server.db";
    // Ten profiles are in place first, so "wrote nothing" can be told from "emptied the table".
    ASSERT_EQ(testsupport::runServer({"--db", db, "--generate", "10"}, dir.path).exitCode, 0);
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        int out = -1;
        // Ten million profiles keep the job busy well past the 700 ms below, so the signal meets
        // it at work.
        const pid_t pid = testsupport::spawn({testsupport::serverBinary(), "--db", db, "--generate", "10000000"}, out,
                                             dir.path + "/job.stderr");
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        kill(pid, signal);
        const auto start = std::chrono::steady_clock::now();
        // The job catches the signal and returns 1 itself, and does not simply die from it. It
        // also has to notice the signal during the work, hence the limit of 5 s.
        EXPECT_EQ(testsupport::waitExit(pid), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        close(out);
        EXPECT_NE(testsupport::readText(dir.path + "/job.stderr").find("stopped by a signal"), std::string::npos);
        // What was generated before the signal is undone as a whole, so the second signal's pass
        // starts from ten profiles too.
        EXPECT_EQ(RawSqlite(db).integer("SELECT count(*) FROM profiles"), 10);
    }
}

TEST(ServerCommandLine, StartsWhileAnotherProgramHoldsTheWriteLock) {
    testsupport::TempDir dir;
    const std::string db = dir.path + "/server.db";
    ASSERT_EQ(testsupport::runServer({"--db", db, "--generate", "10"}, dir.path).exitCode, 0);
    RawSqlite other(db);
    // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it until the ROLLBACK, so the
    // server starts and answers while it cannot write to this file.
    other.exec("BEGIN IMMEDIATE");
    other.exec("INSERT INTO profiles(name, rk) VALUES ('Held', 1)");
    testsupport::ServerProcess server({"--db", db, "--port", "0"}, dir.path);
    EXPECT_EQ(fetch(server.url() + "/health").status, 200);
    // Dropping the held row leaves the database as it was generated.
    other.exec("ROLLBACK");
}

TEST(ServerCommandLine, AnOlderDatabaseKeepsItsTokensAndTheyCanExpire) {
    testsupport::TempDir dir;
    const std::string db = dir.path + "/server.db";
    // The database holds only the digest of a token, so the test picks a token itself and stores
    // its SHA-256 below.
    const std::string token(64, 'b');
    {
        // The first schema, as the previous server left it.
        RawSqlite old(db);
        // This accounts table has no issued_at column. The server has to add it at its first
        // start, while the token in it goes on working.
        old.exec("CREATE TABLE meta(schema_version INTEGER NOT NULL); INSERT INTO meta VALUES (1);"
                 "CREATE TABLE pictures(id INTEGER PRIMARY KEY, sha256 TEXT NOT NULL UNIQUE, mime TEXT NOT NULL, "
                 "bytes BLOB NOT NULL);"
                 "CREATE TABLE profiles(id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
                 "picture_id INTEGER REFERENCES pictures(id), rk INTEGER NOT NULL);"
                 "CREATE INDEX profiles_rk ON profiles(rk, name, picture_id);"
                 "CREATE TABLE accounts(profile_id INTEGER NOT NULL REFERENCES profiles(id), "
                 "token_sha256 TEXT NOT NULL UNIQUE);"
                 "INSERT INTO profiles(name, rk) VALUES ('Old', 5);"
                 "INSERT INTO accounts VALUES (1, '" + sha256(token) + "');");
    }
    const HttpRequest withToken{"GET", {"Authorization: Bearer " + token}};
    {
        // With a lifetime of 1 the old token is still accepted, so the upgrade counts it as issued
        // now and not at some time long past. The block ends the server before the database is
        // changed.
        testsupport::ServerProcess server({"--db", db, "--port", "0", "--token-lifetime", "1"}, dir.path);
        EXPECT_EQ(fetch(server.url() + "/graph/me", withToken).status, 200);
    }
    // Two days later, by the clock in the database.
    RawSqlite(db).exec("UPDATE accounts SET issued_at = issued_at - 2 * 86400");
    {
        testsupport::ServerProcess server({"--db", db, "--port", "0", "--token-lifetime", "1"}, dir.path);
        EXPECT_EQ(fetch(server.url() + "/graph/me", withToken).status, 401);
    }
    // The same aged token is good again without --token-lifetime, so expiry is decided at each
    // request from the issue time and the option; the earlier refusal did not remove the account.
    testsupport::ServerProcess server({"--db", db, "--port", "0"}, dir.path);
    EXPECT_EQ(fetch(server.url() + "/graph/me", withToken).status, 200);
}

TEST(ServerCommandLine, ServesHttpsWithACertificate) {
    testsupport::TempDir dir;
    const std::string cert = dir.path + "/cert.pem", key = dir.path + "/key.pem";
    // A self-signed certificate, valid for one day and made anew for each run, so no key has to be
    // kept with the tests.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                             " -out " + cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl to make a test certificate";
    testsupport::ServerProcess server({"--db", dir.path + "/server.db", "--port", "0", "--tls-cert", cert, "--tls-key",
                                       key, "--log", dir.path + "/log"},
                                      dir.path);
    EXPECT_EQ(server.url().rfind("https://127.0.0.1:", 0), 0u);
    HttpRequest insecure;
    // Nobody has signed for this certificate but itself, so the client must be told not to verify
    // it.
    insecure.insecure = true;
    const auto reply = fetch(server.url() + "/health", insecure);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "ok");
    // Under TLS the decrypted head is checked the same way: two lengths, then a whole request after it.
    const std::string head = dir.path + "/head";
    // Two different lengths leave it unclear where the first request ends. The complete request
    // behind it shows whether the server goes on reading after it has refused the first.
    testsupport::writeText(head, "GET /health HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nContent-Length: 33\r\n\r\n"
                                 "GET /health HTTP/1.1\r\nHost: h\r\n\r\n");
    // -ign_eof keeps the connection open after the input has been sent, so the reply can still
    // arrive; timeout ends the client should the server not close.
    const std::string talk = "timeout 10 openssl s_client -quiet -ign_eof -connect 127.0.0.1:" +
                             std::to_string(server.port()) + " <" + head + " >" + dir.path + "/reply 2>/dev/null";
    std::system(talk.c_str());
    const std::string raw = testsupport::readText(dir.path + "/reply");
    EXPECT_EQ(raw.rfind("HTTP/1.1 400 ", 0), 0u) << raw;
    // Exactly one reply: the server answers 400 and closes, and the second request gets no answer.
    EXPECT_EQ(testsupport::replyCount(raw), 1) << raw;
    EXPECT_NE(raw.find("{\"error\":{\"code\":400,\"message\":\"repeated Content-Length\"}}"), std::string::npos) << raw;
    EXPECT_EQ(server.stop(), 0);
}

}  // namespace
