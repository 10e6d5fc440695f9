// The real mindi-server over loopback, on a temp SQLite file and on a throwaway PostgreSQL.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <sstream>

#include "tests/support/server_process.h"

namespace {

using testsupport::fetch;
using testsupport::HttpRequest;

const std::string kScript = "/webserver/Trevu_Server.php";
const std::string kSeed = std::string(MINDI_SOURCE_DIR) + "/server/seed";

// The number is padded to three digits, so 7 gives profile_007.png.
std::string seedPicture(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "/pictures/profile_%03d.png", i);
    return kSeed + name;
}

// A server on --port 0 with `seedCount` seed profiles and two accounts (with and without a picture).
class LiveServer : public ::testing::TestWithParam<std::string> {
protected:
    // Each test calls this first, with the number of seed profiles it needs. The import and both
    // account jobs run as separate processes that finish before the server opens the same
    // database, so the server starts with the full set: start(6) leaves eight profiles.
    void start(int seedCount) {
        if (GetParam() == "postgres") {
            pg_ = std::make_unique<testsupport::ThrowawayPostgres>();
            if (!pg_->why().empty()) GTEST_SKIP() << "PostgreSQL cases skipped: " << pg_->why();
            db_ = pg_->createDatabase("mindi_test");
        } else {
            // For SQLite the database argument is a file path in the test's own directory; for
            // PostgreSQL it is whatever createDatabase returned.
            db_ = dir_.path + "/server.db";
        }
        const std::string seed = dir_.path + "/seed";
        // The pictures directory has to exist before copy_file, which does not create parent
        // directories.
        std::filesystem::create_directories(seed + "/pictures");
        // The table is tab-separated with a header row, and picture paths are relative to the seed
        // directory, as in Seed0 with pictures/p0.png.
        std::string table = "name\tpicture\n";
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

        // The raw bytes are kept to compare with what the server sends back. Picture 40 lies
        // beyond the seed pictures copied here, since the tests ask for at most six.
        picture_ = testsupport::readText(seedPicture(40));
        auto added = testsupport::runServer({"--db", db_, "--add-account", "Zoë Longname", "--picture",
                                             seedPicture(40)}, dir_.path);
        ASSERT_EQ(added.exitCode, 0) << added.err;
        // The job prints the new id and then the token, separated by white space. The token is
        // shown as 64 characters, and the tests keep it because they need it for the Graph
        // requests.
        std::istringstream(added.out) >> accountId_ >> token_;
        ASSERT_EQ(token_.size(), 64u);
        added = testsupport::runServer({"--db", db_, "--add-account", "Bare"}, dir_.path);
        ASSERT_EQ(added.exitCode, 0) << added.err;
        std::istringstream(added.out) >> bareId_ >> bareToken_;

        log_ = dir_.path + "/requests.log";
        // Port 0 lets the system pick a free port, so the address has to be read from the running
        // server through url().
        server_ = std::make_unique<testsupport::ServerProcess>(
            std::vector<std::string>{"--db", db_, "--port", "0", "--threads", "4", "--log", log_}, dir_.path);
    }

    // Fetches one of the script's player lists and checks status and content type on the way.
    // EXPECT is used because ASSERT cannot return from a function with a result. If the reply
    // lacks the expected keys, at() throws and the test fails there.
    nlohmann::json players(const std::string& command, const std::string& id) {
        const auto reply = fetch(url(kScript + "?command=" + command + "&id=" + id));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.header("content-type"), "application/json; charset=utf-8");
        return nlohmann::json::parse(reply.body).at("Profiles").at("player");
    }

    std::string url(const std::string& target) const { return server_->url() + target; }
    HttpRequest bearer(const std::string& token) const { return HttpRequest{"GET", {"Authorization: Bearer " + token}}; }

    // Members are destroyed in reverse order, so the server object goes first, then the PostgreSQL
    // one, and the directory last. Moving dir_ or pg_ below server_ would take the database away
    // from under the server.
    testsupport::TempDir dir_;
    std::unique_ptr<testsupport::ThrowawayPostgres> pg_;
    std::string db_, log_, accountId_, token_, bareId_, bareToken_, picture_;
    std::unique_ptr<testsupport::ServerProcess> server_;
};

// The asker is left out, so each draw picks from seven profiles: six seeds and the account without
// a picture. Forty rounds give a rare repeat or a leaked asker many chances to appear.
TEST_P(LiveServer, RandomPlayersAreThreeOthersWithFetchablePictures) {
    start(6);
    std::set<std::string> seen;
    for (int round = 0; round < 40; ++round) {
        const nlohmann::json list = players("getRandomPlayers", accountId_);
        ASSERT_EQ(list.size(), 3u);
        std::set<std::string> ids;
        for (const auto& p : list) {
            const std::string id = p.at("id").get<std::string>();
            // The account must not be offered as its own opponent.
            EXPECT_NE(id, accountId_);
            ids.insert(id);
            seen.insert(id);
            ASSERT_TRUE(p.at("name").is_string());
            if (id == bareId_) {
                EXPECT_EQ(p.at("avatarUrl"), "");
            } else {
                // rfind with position 0 tests for a prefix: the address has to be absolute and
                // point to this very server.
                EXPECT_EQ(p.at("avatarUrl").get<std::string>().rfind(server_->url() + "/pictures/", 0), 0u);
            }
        }
        // A set drops repeats, so three entries mean that the three players were different.
        EXPECT_EQ(ids.size(), 3u);
    }
    // Six seed profiles and the picture-less account: random starts reach more than one trio.
    EXPECT_GT(seen.size(), 3u);

    // An empty id excludes nobody, so the asker's account may appear here too.
    const nlohmann::json one = players("getRandomPlayers", "");
    ASSERT_EQ(one.size(), 3u);
    std::string avatar;
    for (const auto& p : one) {
        // Only one profile has no picture, so a list of three different players holds at least two
        // addresses; the last one found is kept.
        if (!p.at("avatarUrl").get<std::string>().empty()) avatar = p.at("avatarUrl");
    }
    ASSERT_FALSE(avatar.empty());
    // The table asks with its own size query; a picture address ignores it.
    const auto pic = fetch(avatar + "?width=122&height=122");
    EXPECT_EQ(pic.status, 200);
    EXPECT_EQ(pic.header("content-type"), "image/png");
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(pic.body.substr(1, 3), "PNG");
    // A picture's address contains the hash of its content, so the reply may be cached for
    // 31536000 seconds, which is 365 days.
    EXPECT_NE(pic.header("cache-control").find("max-age=31536000"), std::string::npos);
    const std::string path = avatar.substr(server_->url().size());
    // "/pictures/" is 10 characters long and the hash 64, so this cuts out the hash. The ETag is
    // that hash in quotes.
    EXPECT_EQ(pic.header("etag"), "\"" + path.substr(10, 64) + "\"");
    // Sending the same ETag back must give 304, so a client that holds the picture does not
    // download it again.
    EXPECT_EQ(fetch(avatar, HttpRequest{"GET", {"If-None-Match: " + pic.header("etag")}}).status, 304);
    // The last three characters, png, are replaced by jpg. The hash exists, but the ending must
    // match the stored type.
    EXPECT_EQ(fetch(url(path.substr(0, path.size() - 3) + "jpg")).status, 404);
    EXPECT_EQ(fetch(url("/pictures/" + std::string(64, '0') + ".png")).status, 404);
}

TEST_P(LiveServer, FewerPlayersOnlyWhenTheDatabaseHoldsFewer) {
    start(1);
    // One seed profile and two accounts: each of them sees the other two, and only them.
    for (const std::string& id : {std::string("1"), accountId_, bareId_}) {
        const nlohmann::json list = players("getRandomPlayers", id);
        // Three profiles minus the asker leave two. The server returns a short list rather than
        // repeating a player or adding the asker.
        ASSERT_EQ(list.size(), 2u) << id;
        EXPECT_NE(list[0].at("id"), list[1].at("id"));
        for (const auto& p : list) EXPECT_NE(p.at("id"), id);
    }
    EXPECT_EQ(players("getRandomPlayers", "").size(), 3u);
}

TEST_P(LiveServer, GetPlayerOnlyReads) {
    start(3);
    const nlohmann::json me = players("getPlayer", accountId_);
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(me[0].at("id"), accountId_);
    EXPECT_EQ(me[0].at("name"), "Zoë Longname");
    // These ids are acceptable as request text but match no profile, so the answer is 200 with an
    // empty list, not an error. The one with a leading zero must not be read as the account's
    // number.
    for (const std::string& id : std::vector<std::string>{"999999", "0" + accountId_, "", "abc"}) {
        EXPECT_EQ(players("getPlayer", id).size(), 0u) << id;
    }
    // Asking for an unknown id made no profile.
    EXPECT_EQ(players("getPlayer", "999999").size(), 0u);
    // Three seeds and the other account make four candidates, of which three are returned.
    EXPECT_EQ(players("getRandomPlayers", accountId_).size(), 3u);
}

TEST_P(LiveServer, GraphAnswersTheAccountAndRefusesBadTokens) {
    start(3);
    auto me = fetch(url("/graph/me?fields=first_name"), bearer(token_));
    ASSERT_EQ(me.status, 200);
    // The whole object is compared, so a field that was not asked for would fail the test.
    EXPECT_EQ(nlohmann::json::parse(me.body), (nlohmann::json{{"first_name", "Zoë Longname"}}));
    // The scheme name is matched without regard to case, unlike the token itself.
    me = fetch(url("/graph/me?fields=id,first_name"), HttpRequest{"GET", {"Authorization: bearer " + token_}});
    EXPECT_EQ(nlohmann::json::parse(me.body), (nlohmann::json{{"id", accountId_}, {"first_name", "Zoë Longname"}}));

    auto pic = fetch(url("/graph/me/picture?type=square&height=128&width=128"), bearer(token_));
    EXPECT_EQ(pic.status, 200);
    EXPECT_EQ(pic.header("content-type"), "image/png");
    // The requested size does not change the answer: the stored bytes come back as they were
    // added.
    EXPECT_EQ(pic.body, picture_);
    // A picture asked for by id needs no token, while the one under "me" does.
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
    // A missing Authorization header gives code 2500, and a header without a usable token gives
    // 190, both with status 401. Other failures here carry code 100 with their own status, such as
    // 404 for an account without a picture.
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
        // HTTP requires a 401 reply to name the accepted scheme in WWW-Authenticate.
        if (r.status == 401) {
            EXPECT_EQ(reply.header("www-authenticate").rfind("Bearer", 0), 0u);
        }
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
    // The id of 2100 characters makes the target longer than the limit, which gives 414 before the
    // id is judged. A chunked body announces no length, yet it must be refused like a plain one.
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
        // Outside /graph/ the code in the body repeats the HTTP status.
        EXPECT_EQ(error.at("code"), r.status);
        EXPECT_TRUE(error.at("message").is_string());
        if (r.status == 405) {
            // HTTP requires a 405 reply to list the allowed methods.
            EXPECT_EQ(reply.header("allow"), "GET, HEAD");
        }
    }
    // HEAD: the headers of a GET, no body.
    const auto head = fetch(url("/health"), HttpRequest{"HEAD"});
    EXPECT_EQ(head.status, 200);
    // HEAD reports the length that GET would send, here the two characters of "ok".
    EXPECT_EQ(head.header("content-length"), "2");
    EXPECT_EQ(head.body, "");
    EXPECT_EQ(fetch(url("/health")).body, "ok");
    // Answers keep the connection for the next request.
    CURL* curl = curl_easy_init();
    // One curl handle is shared by three requests. The first opens a connection and the others
    // must reuse it, the last of them after an error reply.
    EXPECT_EQ(fetch(url(ok), {}, curl).connectsMade, 1);
    EXPECT_EQ(fetch(url("/health"), {}, curl).connectsMade, 0);
    EXPECT_EQ(fetch(url(kScript + "?command=nope"), {}, curl).connectsMade, 0);
    curl_easy_cleanup(curl);
}

TEST_P(LiveServer, LogsOneLinePerRequestWithoutSecretsAndStopsOnSigterm) {
    start(3);
    const std::vector<std::string> targets = {
        kScript + "?command=getRandomPlayers&id=" + accountId_,
        kScript + "?command=getPlayer&id=" + accountId_,
        "/graph/me?fields=first_name",
        "/graph/" + accountId_ + "/picture?width=122",
        kScript + "?command=getPlayer&id=" + accountId_ + "&id=7",
    };
    // The token goes with every request, even where it is not needed, so that a leak into any log
    // line would be noticed.
    for (const std::string& t : targets) fetch(url(t), bearer(token_));
    // The log is read only after the server has exited, when no more lines can be written. Exit
    // code 0 means that the signal led to an orderly stop.
    EXPECT_EQ(server_->stop(), 0);
    const std::string log = testsupport::readText(log_);
    std::istringstream lines(log);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_EQ(line.find(token_), std::string::npos) << line;
        // The slash is part of the search because a short id alone could match digits in a status
        // or another number.
        EXPECT_EQ(line.find(accountId_ + "/"), std::string::npos) << line;
        EXPECT_EQ(line.find('?'), std::string::npos) << line;
        EXPECT_EQ(line.find("id="), std::string::npos) << line;
        EXPECT_EQ(line.find("Bearer"), std::string::npos) << line;
    }
    EXPECT_EQ(count, int(targets.size())) << log;
    EXPECT_NE(log.find("GET /webserver/Trevu_Server.php getRandomPlayers 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /graph/<id>/picture - 200 "), std::string::npos) << log;
    // The repeated id makes the last target a bad request, but its command is still logged.
    EXPECT_NE(log.find("GET /webserver/Trevu_Server.php getPlayer 400 "), std::string::npos) << log;
}

// Each LiveServer test runs once per backend, and the lambda puts the backend into the test name
// in place of an index.
INSTANTIATE_TEST_SUITE_P(Backends, LiveServer, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// Jobs and start-up refusals, on SQLite.
TEST(ServerCommandLine, RefusesBadPicturesAndUnsafeBinds) {
    testsupport::TempDir dir;
    const std::string db = dir.path + "/server.db";
    // The file begins as a valid PNG and is padded to 300 KiB, so its size is the only reason to
    // refuse it.
    std::string big = testsupport::readText(seedPicture(0));
    big.resize(300 * 1024, '\0');
    testsupport::writeText(dir.path + "/big.png", big);
    testsupport::writeText(dir.path + "/anim.gif", "GIF89a\x01\0\x01\0");
    struct Row {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"oversized picture", {"--db", db, "--add-account", "A", "--picture", dir.path + "/big.png"}, 1, "larger than"},
        {"gif picture", {"--db", db, "--add-account", "A", "--picture", dir.path + "/anim.gif"}, 1, "not a PNG or JPEG"},
        {"missing picture", {"--db", db, "--add-account", "A", "--picture", dir.path + "/none.png"}, 1, "cannot read"},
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
        // A refusal must come before the server reports that it is listening.
        EXPECT_EQ(result.out.find("listening"), std::string::npos);
    }
}

TEST(ServerCommandLine, ServesHttpsWithACertificate) {
    testsupport::TempDir dir;
    const std::string cert = dir.path + "/cert.pem", key = dir.path + "/key.pem";
    // Makes a self-signed certificate for the loopback address, valid for one day, with an
    // unencrypted key so that nothing asks for a passphrase.
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                             " -out " + cert + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl to make a test certificate";
    testsupport::ServerProcess server({"--db", dir.path + "/server.db", "--port", "0", "--tls-cert", cert, "--tls-key",
                                       key, "--log", dir.path + "/log"},
                                      dir.path);
    // Without --bind the server listens on loopback, and with a certificate its address starts
    // with https.
    EXPECT_EQ(server.url().rfind("https://127.0.0.1:", 0), 0u);
    HttpRequest insecure;
    // No authority signed the certificate, so ordinary verification would reject the connection.
    insecure.insecure = true;
    const auto reply = fetch(server.url() + "/health", insecure);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "ok");
    EXPECT_EQ(server.stop(), 0);
}

}  // namespace
