// The connection probe's own client: plain http on a socket, first bytes only.
#include "platform/plain_get.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <netdb.h>

#include "platform/http.h"
#include "support/loopback_server.h"

using engine::Http;
using engine::HttpResult;
using engine::PlainGet;
using testsupport::LoopbackServer;

namespace {

// The scheme matches in any letter case, the port defaults to 80, a missing path becomes "/" and
// the fragment is dropped. The Host header names the port only when the address does. Refused are
// https, credentials, bracketed IPv6, a port that is empty or above 65535, an empty host, and
// blanks or non-ASCII bytes.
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
        // A refused address has no parts to compare, and its row leaves them null.
        if (!t) continue;
        EXPECT_EQ(t->host, c.host) << c.url;
        EXPECT_EQ(t->port, c.port) << c.url;
        EXPECT_EQ(t->hostHeader, c.hostHeader) << c.url;
        EXPECT_EQ(t->pathQuery, c.pathQuery) << c.url;
    }
}

// A relative name replaces what follows the last slash of the base path, so "next" turns /dir/page
// into /dir/next, while a bare query keeps the path and replaces only the old query. "//other/y"
// takes just the scheme from the base. Blanks around the location are trimmed, and an empty
// location resolves to nothing.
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

// Answers each request with the raw reply its path names, then hangs up.
class RawServer {
public:
    using Replies = std::vector<std::pair<std::string, std::string>>;  // path -> raw reply bytes
    // Members are built in the order they are declared, so the replies are in place before the
    // server can call answer().
    explicit RawServer(Replies replies)
        : replies_(std::move(replies)), server_([this](const LoopbackServer::Request& r) { return answer(r); }) {}
    std::string url(const std::string& path) const { return server_.url(path); }
    // Returns a copy taken under the lock, because the server's thread may still be appending.
    std::vector<std::string> heads() const {
        std::lock_guard lock(mutex_);
        return heads_;
    }

private:
    // Runs on the server's thread. The request head is logged before the reply is chosen, so paths
    // that are not listed are recorded too.
    LoopbackServer::Reply answer(const LoopbackServer::Request& request) {
        {
            std::lock_guard lock(mutex_);
            heads_.push_back(request.head);
        }
        LoopbackServer::Reply reply;
        // An unlisted path keeps this empty raw reply and so behaves like "/nothing". The loop
        // below has no early exit: if a path were listed twice, the later entry would win.
        reply.raw = "";
        for (const auto& [path, raw] : replies_)
            if (path == request.target) reply.raw = raw;
        return reply;
    }
    Replies replies_;
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
    LoopbackServer server_;  // last: its thread may call answer() until it is gone
};

// Sends one probe and polls this client until the callback has filled the result. After five
// seconds it records a failure and returns a default result, so the caller's loop can go on to its
// next case.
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
    // 2000 bytes is 7d0 in the hexadecimal of a chunk header, and at least as much as a probe
    // keeps. "/big" announces 5000000000 bytes, more than 32 bits can hold, and "/bigchunk" never
    // sends its closing chunk; both must still succeed once the first kProbeBytes have come.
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
        // 0 when no complete reply head came: nothing at all, another protocol's greeting, or a
        // head cut in the middle. A body cut short keeps its 200 and the bytes that did arrive,
        // but is not ok. A redirect that loops or leads to ftp ends with the redirect's own
        // status.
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
        // An error text is present exactly when the probe failed, which includes a complete 404
        // reply.
        EXPECT_EQ(r.ok, r.error.empty()) << c.path;
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.body, c.body) << c.path;
        // Counts body bytes after the framing is removed: "/chunked" gives 11 for "hello world",
        // without chunk sizes or line ends.
        EXPECT_EQ(r.bytesReceived, r.body.size()) << c.path;
        EXPECT_EQ(r.error.find("127.0.0.1"), std::string::npos) << "no address in " << r.error;
    }
    const auto heads = server.heads();
    ASSERT_FALSE(heads.empty());
    // "/length" is the first case, so its request is the first head logged. Searching backwards
    // from position 0 makes this a test of the prefix.
    EXPECT_EQ(heads[0].rfind("GET /length HTTP/1.1\r\n", 0), 0u) << heads[0];
    EXPECT_NE(heads[0].find("\r\nHost: 127.0.0.1:"), std::string::npos) << heads[0];
}

// Neither address yields a reply, so the status stays 0 and only the error text tells that the
// probe ended.
TEST(PlainGet, ProbeToAClosedPortOrAnUnknownNameFails) {
    Http http;
    http.setTimeoutSeconds(2);  // a machine without a resolver may only time out
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(LoopbackServer::unusedPort()) + "/",
                                  std::string("http://no-such-host.invalid/")}) {
        const HttpResult r = probe(http, url);
        EXPECT_FALSE(r.ok) << url;
        EXPECT_EQ(r.status, 0) << url;
        EXPECT_NE(r.error, "") << url;
    }
}

// While a probe only waits for its name there is nothing to poll, and the loop sleeps until the
// resolver says it is done: that call must come, and from then on the probe must be polled again
// until it ends. A name given as an address needs no resolver and is never waited on.
std::atomic<int> gWakes{0};

TEST(PlainGet, AProbeWaitingForItsNameIsWokenByTheResolver) {
    // Another test may already have looked up this same name; if it were still remembered as
    // missing, the probe would fail at once and no wake would come.
    PlainGet::forgetMissingNames();
    gWakes = 0;
    // The wake must arrive while the test only sleeps and polls nothing, so it comes from another
    // thread; hence the atomic counter.
    PlainGet::setLookupDone([] { ++gWakes; });
    Http http;
    http.setTimeoutSeconds(2);
    bool finished = false;
    http.get("http://no-such-host.invalid/", Http::probeOptions(), [&](const HttpResult&) { finished = true; });
    http.poll();
    // One deadline covers both the wait for the wake and the polling after it, and it is longer
    // than the client's own two-second timeout.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (gWakes == 0 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(gWakes, 1) << "the resolver woke the loop";
    EXPECT_FALSE(http.onlyWaitingOnLookups()) << "resolved: the probe is polled again";
    while (!finished && std::chrono::steady_clock::now() < until) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(finished);
    EXPECT_FALSE(http.onlyWaitingOnLookups()) << "nothing in flight";

    LoopbackServer server([](const LoopbackServer::Request&) {
        LoopbackServer::Reply r;
        r.body = "ok";
        return r;
    });
    // Asked straight after get(), with no poll between: an address must not count as waiting on a
    // lookup even for a moment.
    http.get("http://127.0.0.1:" + std::to_string(server.port()) + "/", Http::probeOptions(), [](const HttpResult&) {});
    EXPECT_FALSE(http.onlyWaitingOnLookups()) << "an address is not looked up";
    http.cancelAll();
    // The hook is static and would otherwise outlive this test and keep counting for later ones.
    PlainGet::setLookupDone(nullptr);
}

// A name the name service says does not exist is not asked for again for a while: the next
// probe of it fails at once, with no lookup to wait for and no wake from the resolver.
TEST(PlainGet, ANameFoundMissingFailsAtOnceForAWhile) {
    const char* host = "no-such-host.invalid";
    addrinfo* list = nullptr;
    // Asks the system directly first. Only EAI_NONAME says that the name does not exist; a
    // temporary failure, or a resolver that answers with some address, gives nothing to remember,
    // so the test is skipped.
    const int rc = ::getaddrinfo(host, "80", nullptr, &list);
    if (list) ::freeaddrinfo(list);
    if (rc != EAI_NONAME) GTEST_SKIP() << "no name service answers here (" << rc << ")";
    PlainGet::forgetMissingNames();
    gWakes = 0;
    PlainGet::setLookupDone([] { ++gWakes; });
    Http http;
    http.setTimeoutSeconds(2);
    const std::string url = std::string("http://") + host + "/";
    // Takes the place of the probe() function above so that it can check the client between get()
    // and the first poll, the one moment when a lookup and a remembered miss can be told apart.
    auto probe = [&](bool expectLookup) {
        std::optional<HttpResult> got;
        http.get(url, Http::probeOptions(), [&](const HttpResult& r) { got = r; });
        EXPECT_EQ(http.onlyWaitingOnLookups(), expectLookup);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!got && std::chrono::steady_clock::now() < until) {
            http.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->bytesReceived, 0u);
        EXPECT_NE(got->error, "");
    };
    probe(true);
    // Kept from the first probe, so that the second can be shown to add no wake to it.
    const int wakes = gWakes;
    EXPECT_GE(wakes, 1);
    probe(false);
    EXPECT_EQ(gWakes, wakes) << "no lookup, no wake";
    // Once the memory is cleared the same name must go through the resolver again.
    PlainGet::forgetMissingNames();
    probe(true);
    PlainGet::setLookupDone(nullptr);
}

} // namespace
