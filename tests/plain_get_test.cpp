// The connection probe's own client: plain http on a socket, first bytes only.
#include "platform/plain_get.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/http.h"

using engine::Http;
using engine::HttpResult;
using engine::PlainGet;

namespace {

TEST(PlainGet, TakesOnlyTheSimpleFormsOfPlainAddresses) {
    struct Case {
        const char* url;
        bool taken;
        const char* host = nullptr;
        const char* port = nullptr;
        const char* hostHeader = nullptr;
        const char* pathQuery = nullptr;
    };
    const Case cases[] = {
        {"http://www.example.com", true, "www.example.com", "80", "www.example.com", "/"},
        {"HTTP://Example.com:8080/a/b?c=d#frag", true, "Example.com", "8080", "Example.com:8080", "/a/b?c=d"},
        {"http://127.0.0.1:9/probe", true, "127.0.0.1", "9", "127.0.0.1:9", "/probe"},
        {"http://host?q=1", true, "host", "80", "host", "/?q=1"},
        {"https://www.example.com/", false},
        {"http://user:pw@host/", false},
        {"http://[::1]:80/", false},
        {"http://host:99999/", false},
        {"http://host:/", false},
        {"http:///path", false},
        {"http://host/a b", false},
        {"http://ho\xc3\xa9st/", false},
    };
    for (const auto& c : cases) {
        const auto t = PlainGet::parse(c.url);
        ASSERT_EQ(t.has_value(), c.taken) << c.url;
        if (!t) continue;
        EXPECT_EQ(t->host, c.host) << c.url;
        EXPECT_EQ(t->port, c.port) << c.url;
        EXPECT_EQ(t->hostHeader, c.hostHeader) << c.url;
        EXPECT_EQ(t->pathQuery, c.pathQuery) << c.url;
    }
}

TEST(PlainGet, LocationsResolveAgainstTheAddressAsked) {
    const std::string base = "http://h:81/dir/page?x=1";
    const std::pair<const char*, const char*> cases[] = {
        {"http://other/x", "http://other/x"},
        {"https://secure/x", "https://secure/x"},
        {"//other/y", "http://other/y"},
        {"/root", "http://h:81/root"},
        {"next", "http://h:81/dir/next"},
        {"?y=2", "http://h:81/dir/page?y=2"},
        {"  /trimmed ", "http://h:81/trimmed"},
        {"", ""},
    };
    for (const auto& [location, want] : cases) EXPECT_EQ(PlainGet::resolveLocation(base, location), want) << location;
}

// Answers each connection with the reply its request path names, then hangs up.
class RawServer {
public:
    using Replies = std::vector<std::pair<std::string, std::string>>;  // path -> raw reply bytes
    explicit RawServer(Replies replies) : replies_(std::move(replies)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~RawServer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> heads() const {
        std::lock_guard lock(mutex_);
        return heads_;
    }

private:
    void loop() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            std::string head;
            char buf[2048];
            while (head.find("\r\n\r\n") == std::string::npos) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 500) <= 0) break;
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, size_t(n));
            }
            const size_t sp = head.find(' ');
            const std::string path = sp == std::string::npos ? "" : head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1);
            std::string reply;
            for (const auto& [p2, r] : replies_)
                if (p2 == path) reply = r;
            {
                std::lock_guard lock(mutex_);
                heads_.push_back(head);
            }
            size_t sent = 0;
            while (sent < reply.size()) {
                const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += size_t(n);
            }
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
        }
    }
    Replies replies_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
};

HttpResult probe(Http& http, const std::string& url) {
    std::optional<HttpResult> got;
    http.get(url, Http::probeOptions(), [&](const HttpResult& r) { got = r; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!got && std::chrono::steady_clock::now() < until) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(got) << url << " never finished";
    return got.value_or(HttpResult{});
}

// Every way a reply may be framed gives the probe the same answer the full client gives.
TEST(PlainGet, ProbeRepliesOfEveryFraming) {
    const std::string big(2000, 'x');
    RawServer server({
        {"/length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"},
        {"/close", "HTTP/1.0 200 OK\r\n\r\nuntil the end"},
        {"/chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\n\r\n"},
        {"/interim", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"},
        {"/empty", "HTTP/1.1 204 No Content\r\n\r\n"},
        {"/big", "HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n" + big},
        {"/bigchunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7d0\r\n" + big + "\r\n"},
        {"/missing", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nnope"},
        {"/moved", "HTTP/1.1 302 Found\r\nLocation: /length\r\nContent-Length: 0\r\n\r\n"},
        {"/loop", "HTTP/1.1 301 Moved\r\nLocation: /loop\r\n\r\n"},
        {"/elsewhere", "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/file\r\n\r\n"},
        {"/cut", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this"},
        {"/cutchunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n64\r\nonly this"},
        {"/badchunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n"},
        {"/nothing", ""},
        {"/garbage", "SSH-2.0-OpenSSH\r\n\r\n"},
        {"/headcut", "HTTP/1.1 200 OK\r\nContent-Le"},
    });
    struct Case {
        const char* path;
        bool ok;
        long status;
        std::string body;
    };
    const Case cases[] = {
        {"/length", true, 200, "hello"},
        {"/close", true, 200, "until the end"},
        {"/chunked", true, 200, "hello world"},
        {"/interim", true, 200, "ok"},
        {"/empty", true, 204, ""},
        {"/big", true, 200, std::string(Http::kProbeBytes, 'x')},
        {"/bigchunk", true, 200, std::string(Http::kProbeBytes, 'x')},
        {"/missing", false, 404, "nope"},
        {"/moved", true, 200, "hello"},
        {"/loop", false, 301, ""},
        {"/elsewhere", false, 302, ""},
        {"/cut", false, 200, "only this"},
        {"/cutchunk", false, 200, "only this"},
        {"/badchunk", false, 200, ""},
        {"/nothing", false, 0, ""},
        {"/garbage", false, 0, ""},
        {"/headcut", false, 0, ""},
    };
    Http http;
    for (const auto& c : cases) {
        const HttpResult r = probe(http, server.url(c.path));
        EXPECT_EQ(r.ok, c.ok) << c.path << ": " << r.error;
        EXPECT_EQ(r.ok, r.error.empty()) << c.path;
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.body, c.body) << c.path;
        EXPECT_EQ(r.bytesReceived, r.body.size()) << c.path;
        EXPECT_EQ(r.error.find("127.0.0.1"), std::string::npos) << "no address in " << r.error;
    }
    const auto heads = server.heads();
    ASSERT_FALSE(heads.empty());
    EXPECT_EQ(heads[0].rfind("GET /length HTTP/1.1\r\n", 0), 0u) << heads[0];
    EXPECT_NE(heads[0].find("\r\nHost: 127.0.0.1:"), std::string::npos) << heads[0];
}

TEST(PlainGet, ProbeToAClosedPortOrAnUnknownNameFails) {
    // A port nothing listens on: bound, then closed.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    Http http;
    http.setTimeoutSeconds(2);  // a machine without a resolver may only time out
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/",
                                  std::string("http://no-such-host.invalid/")}) {
        const HttpResult r = probe(http, url);
        EXPECT_FALSE(r.ok) << url;
        EXPECT_EQ(r.status, 0) << url;
        EXPECT_NE(r.error, "") << url;
    }
}

} // namespace
