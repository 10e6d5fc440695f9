// mindi-server against raw, slow and malformed clients over loopback: requests two parsers could
// split differently, limits the HTTP library would answer in HTML, slow heads and floods.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cerrno>
#include <thread>

#include "tests/support/server_process.h"

namespace {

using testsupport::rawExchange;
using testsupport::replyCount;

const std::string kHealth = "GET /health HTTP/1.1\r\nHost: h\r\n\r\n";

struct Server {
    explicit Server(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--db", dir.path + "/server.db", "--port", "0", "--threads", "2", "--log",
                                      dir.path + "/requests.log"};
        args.insert(args.end(), extra.begin(), extra.end());
        process = std::make_unique<testsupport::ServerProcess>(args, dir.path);
    }
    int port() const { return process->port(); }
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::ServerProcess> process;
};

// The status and JSON error of the first reply in `raw`.
std::pair<int, nlohmann::json> firstReply(const std::string& raw) {
    if (raw.rfind("HTTP/1.1 ", 0) != 0) return {0, {}};
    const int status = std::stoi(raw.substr(9, 3));
    const std::size_t body = raw.find("\r\n\r\n");
    const std::size_t next = raw.find("HTTP/1.1 ", 1);
    const std::string text = raw.substr(body + 4, next == std::string::npos ? std::string::npos : next - body - 4);
    return {status, nlohmann::json::parse(text, nullptr, false)};
}

TEST(ServerProtocol, RefusesHeadsTwoParsersCouldSplitDifferently) {
    Server server;
    struct Row {
        const char* what;
        std::string head;
        int status;
    };
    // Each head is followed by a whole second request: it must never be answered.
    const std::vector<Row> rows = {
        {"two lengths", "GET /health HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nContent-Length: 33\r\n\r\n", 400},
        {"same length twice", "GET /health HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nContent-Length: 0\r\n\r\n", 400},
        {"length with a sign", "GET /health HTTP/1.1\r\nHost: h\r\nContent-Length: +0\r\n\r\n", 400},
        {"length list", "GET /health HTTP/1.1\r\nHost: h\r\nContent-Length: 0, 0\r\n\r\n", 400},
        {"two encodings", "GET /health HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: x\r\n\r\n", 400},
        {"odd encoding", "GET /health HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: xchunked\r\n\r\n", 400},
        {"length and encoding", "GET /health HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"space before a colon", "GET /health HTTP/1.1\r\nHost: h\r\nContent-Length : 33\r\n\r\n", 400},
        {"tab before a colon", "GET /health HTTP/1.1\r\nHost: h\r\nContent-Length\t: 33\r\n\r\n", 400},
        {"folded line", "GET /health HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\n 33\r\n\r\n", 400},
        {"folded with a tab", "GET /health HTTP/1.1\r\nHost: h\r\nX-A: b\r\n\tc\r\n\r\n", 400},
        {"no Host", "GET /health HTTP/1.1\r\n\r\n", 400},
        {"two Hosts", "GET /health HTTP/1.1\r\nHost: h\r\nHost: i\r\n\r\n", 400},
        {"bare line feeds", "GET /health HTTP/1.1\nHost: h\n\n", 400},
        {"HTTP/2.0", "GET /health HTTP/2.0\r\nHost: h\r\n\r\n", 505},
        {"too many parameters", "GET /webserver/Trevu_Server.php?" + [] {
             std::string q = "command=getPlayer";
             for (int i = 0; i < 200; ++i) q += "&a" + std::to_string(i) + "=1";
             return q;
         }() + " HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"long target", "GET /health?" + std::string(3000, 'q') + " HTTP/1.1\r\nHost: h\r\n\r\n", 414},
        {"long header", "GET /health HTTP/1.1\r\nHost: h\r\nX-A: " + std::string(9000, 'a') + "\r\n\r\n", 431},
        {"many headers", "GET /health HTTP/1.1\r\nHost: h\r\n" + [] {
             std::string h;
             for (int i = 0; i < 100; ++i) h += "X-" + std::to_string(i) + ": 1\r\n";
             return h;
         }() + "\r\n", 431},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string raw = rawExchange(server.port(), r.head + kHealth, 2000);
        const auto [status, body] = firstReply(raw);
        EXPECT_EQ(status, r.status) << raw;
        EXPECT_EQ(replyCount(raw), 1) << raw;
        EXPECT_NE(raw.find("\r\nConnection: close\r\n"), std::string::npos) << raw;
        EXPECT_NE(raw.find("\r\nContent-Type: application/json; charset=utf-8\r\n"), std::string::npos) << raw;
        ASSERT_TRUE(body.is_object()) << raw;
        EXPECT_EQ(body.at("error").at("code"), r.status);
        EXPECT_TRUE(body.at("error").at("message").is_string());
    }
    // Well-formed heads still share a connection, a byte at a time or two in one write.
    std::string slow;
    const int s = testsupport::connectTo(server.port());
    for (char c : kHealth) send(s, &c, 1, MSG_NOSIGNAL);
    send(s, (kHealth + kHealth).data(), kHealth.size() * 2, MSG_NOSIGNAL);
    slow = testsupport::readFrom(s, false, 1000);
    close(s);
    EXPECT_EQ(replyCount(slow), 3) << slow;
    EXPECT_EQ(firstReply(slow).first, 200);
    // A request sent as HTTP/1.0 needs no Host.
    EXPECT_EQ(firstReply(rawExchange(server.port(), "GET /health HTTP/1.0\r\n\r\n", 1000)).first, 200);
}

// A trickle of one header byte now and then: never idle long, so only a deadline ends it.
TEST(ServerProtocol, SlowHeadsAreCutAndAFloodLeavesRoomForOrdinaryRequests) {
    Server server({"--max-connections", "60", "--request-timeout", "2"});
    std::vector<int> slow;
    for (int i = 0; i < 120; ++i) {
        const int s = testsupport::connectTo(server.port(), "127.0.0." + std::to_string(20 + i % 10));
        if (s < 0) continue;
        send(s, "GET /health HTTP/1.1\r\nX-", 24, MSG_NOSIGNAL);
        slow.push_back(s);
    }
    ASSERT_GT(slow.size(), 100u);
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        while (!stop) {
            for (int s : slow) send(s, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    int answered = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        if (testsupport::fetch(server.process->url() + "/health").status == 200) ++answered;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(answered, 20);
    // By three seconds from their start every trickling connection has been closed by the server.
    std::this_thread::sleep_until(start + std::chrono::seconds(3));
    stop = true;
    trickle.join();
    int closed = 0;
    for (int s : slow) {
        char buf[4096];
        ssize_t n = 0;
        while ((n = recv(s, buf, sizeof buf, MSG_DONTWAIT)) > 0) {
        }
        // An end, or a reset where the trickle wrote on after the server had gone.
        if (n == 0 || (n < 0 && errno == ECONNRESET)) ++closed;
        close(s);
    }
    EXPECT_EQ(closed, int(slow.size()));
    // A flood of refusals leaves a few error lines, not one each.
    for (int i = 0; i < 200; ++i) rawExchange(server.port(), "GET /health HTTP/1.1\r\n\r\n", 500);
    const std::string errors = server.process->errors();
    EXPECT_LT(std::count(errors.begin(), errors.end(), '\n'), 20) << errors;
}

}  // namespace
