/*
 * Checks the behaviour of engine::Http, mostly against a small HTTP server running on the same
 * machine. The contract is that get() only starts a request, while its callback runs later, inside
 * poll(), on the thread that calls poll(). Tests therefore act as the frame loop, calling poll()
 * directly or through pollUntil, and callbacks store their results in captured locals that the
 * test inspects afterwards. Successes, HTTP errors, transport failures and refused addresses all
 * arrive as an HttpResult. Where no callback is expected, inFlight() falling to zero shows that a
 * request is finished.
 */
#include "platform/http.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "tests/support/loopback_server.h"

using engine::Http;
using engine::HttpResult;
using testsupport::LoopbackServer;

namespace {

// Polls like the engine's frames do until `done` holds or the time is up.
template <typename Pred>
bool pollUntil(Http& http, Pred done, double seconds = 5.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline and before polling, so one that already holds
    // returns true without running a single callback.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        http.poll();
        // Gives other threads, such as a server answering the request, time to run instead of
        // spinning at full load.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

LoopbackServer::Handler fixedReply(int status, std::string body) {
    // Captured by value, because the returned handler is called long after these parameters are
    // gone.
    return [status, body](const LoopbackServer::Request&) { return LoopbackServer::Reply{status, body}; };
}

TEST(Http, BodyAndByteCountArriveOnThePollingThread) {
    LoopbackServer server(fixedReply(200, "{\"Profiles\":{\"player\":[]}}"));
    Http http;
    std::optional<HttpResult> got;
    // A default-constructed id matches no running thread, so the comparison below fails if the
    // callback never set it.
    std::thread::id calledOn;
    http.get(server.url("/webserver/Trevu_Server.php?command=getRandomPlayers&id=42"), [&](const HttpResult& r) {
        got = r;
        calledOn = std::this_thread::get_id();
    });
    // Even a reply that arrives at once must wait for poll(); callers may rely on get() returning
    // before their callback runs.
    EXPECT_FALSE(got) << "never completes inside get()";
    EXPECT_EQ(http.inFlight(), 1u);

    ASSERT_TRUE(pollUntil(http, [&] { return got.has_value(); }));
    EXPECT_TRUE(got->ok);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "{\"Profiles\":{\"player\":[]}}");
    EXPECT_EQ(got->bytesReceived, got->body.size());
    EXPECT_EQ(got->error, "");
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_EQ(http.inFlight(), 0u);
    // Comparing the whole list proves two things: the query string arrived unchanged, and the
    // request was sent exactly once.
    EXPECT_EQ(server.targets(), std::vector<std::string>{"/webserver/Trevu_Server.php?command=getRandomPlayers&id=42"});
}

// ok is false for a 404, but status, body and byte count are still filled in, so a caller can show
// the server's own message. "no such page" is 12 bytes.
TEST(Http, ErrorStatusStillDeliversTheBody) {
    LoopbackServer server(fixedReply(404, "no such page"));
    Http http;
    std::optional<HttpResult> got;
    http.get(server.url("/missing"), [&](const HttpResult& r) { got = r; });
    ASSERT_TRUE(pollUntil(http, [&] { return got.has_value(); }));
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(got->status, 404);
    EXPECT_EQ(got->body, "no such page");
    EXPECT_EQ(got->bytesReceived, 12u);
    EXPECT_NE(got->error, "");
}

TEST(Http, UnreachablePortFailsWithNoBytes) {
    Http http;
    std::optional<HttpResult> got;
    http.get("http://127.0.0.1:" + std::to_string(LoopbackServer::unusedPort()) + "/",
             [&](const HttpResult& r) { got = r; });
    ASSERT_TRUE(pollUntil(http, [&] { return got.has_value(); }));
    EXPECT_FALSE(got->ok);
    // Status 0 means that no HTTP reply came at all, which sets a failed connection apart from an
    // error status such as 404.
    EXPECT_EQ(got->status, 0);
    EXPECT_EQ(got->bytesReceived, 0u);
    EXPECT_EQ(got->body, "");
    EXPECT_NE(got->error, "");
}

TEST(Http, ServerThatNeverAnswersTimesOut) {
    LoopbackServer server(LoopbackServer::Mode::Hang);
    Http http;
    // Far below pollUntil's 5 seconds, so it is the client's own time-out that ends the wait.
    http.setTimeoutSeconds(0.5);
    std::optional<HttpResult> got;
    const auto start = std::chrono::steady_clock::now();
    http.get(server.url("/"), [&](const HttpResult& r) { got = r; });
    ASSERT_TRUE(pollUntil(http, [&] { return got.has_value(); }));
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(got->bytesReceived, 0u);
    EXPECT_NE(got->error.find("timed out"), std::string::npos) << got->error;
    // The 0.05 s of slack below the 0.5 s setting allows for timer rounding.
    EXPECT_GE(waited.count(), 0.45) << "gave up before the time-out";
    EXPECT_EQ(server.requestCount(), 1u) << "the request did reach the server";
}

TEST(Http, CallbackRunsOnlyWhileItsOwnerLives) {
    LoopbackServer server(fixedReply(200, "ok"));
    for (bool dropOwner : {false, true}) {
        Http http;
        auto owner = std::make_shared<int>(0);
        int calls = 0;
        // The owner is a lifetime guard: the callback may run only while that object exists. Http
        // must not keep it alive itself, or the reset below would not destroy it and the callback
        // would still run.
        http.get(server.url("/"), [&](const HttpResult&) { ++calls; }, owner);
        if (dropOwner) owner.reset();
        // Waits on inFlight() rather than on calls, since with a dropped owner no callback ever
        // signals the end.
        ASSERT_TRUE(pollUntil(http, [&] { return http.inFlight() == 0; }));
        // Extra frames after completion would expose a callback that comes late or runs twice.
        for (int frame = 0; frame < 10; ++frame) http.poll();
        EXPECT_EQ(calls, dropOwner ? 0 : 1) << (dropOwner ? "dropped owner" : "live owner");
    }
}

TEST(Http, OwnerDestroyedByAnEarlierCallbackGetsNothing) {
    // "/b" answers later, so "/a"'s callback always runs first, whatever the machine's load.
    LoopbackServer server([](const LoopbackServer::Request& req) {
        LoopbackServer::Reply r{200, "ok"};
        if (req.target == "/b") r.delaySeconds = 0.2;
        return r;
    });
    Http http;
    auto owner = std::make_shared<int>(0);
    int ownerCalls = 0;
    int first = 0;
    // This request has no owner, so its callback runs regardless. It destroys the owner of the
    // "/b" request while that one is still pending, so the owner has to be checked at delivery and
    // not just when get() is called.
    http.get(server.url("/a"), [&](const HttpResult&) {
        ++first;
        owner.reset(); // e.g. the scene is left while replies are being handled
    });
    http.get(server.url("/b"), [&](const HttpResult&) { ++ownerCalls; }, owner);
    ASSERT_TRUE(pollUntil(http, [&] { return first == 1; }));
    ASSERT_TRUE(pollUntil(http, [&] { return http.inFlight() == 0; }));
    EXPECT_EQ(ownerCalls, 0);
}

TEST(Http, OnlyWebAddressesAreFetched) {
    Http http;
    for (const char* url : {"ftp://127.0.0.1/file", "file:///etc/hostname", "no scheme at all", "",
                            "gopher://127.0.0.1/"}) {
        std::optional<HttpResult> got;
        http.get(url, [&](const HttpResult& r) { got = r; });
        EXPECT_FALSE(got) << url << ": failed inside get()";
        // A single poll has to be enough: a refused address involves no network wait, yet its
        // failure takes the same route through poll() as any other result.
        http.poll();
        ASSERT_TRUE(got) << url << ": did not fail in the next poll";
        EXPECT_FALSE(got->ok);
        EXPECT_EQ(got->bytesReceived, 0u);
        EXPECT_NE(got->error, "");
    }
}

TEST(Http, CancelAllDropsEveryCallback) {
    LoopbackServer hang(LoopbackServer::Mode::Hang);
    Http http;
    int calls = 0;
    http.get(hang.url("/1"), [&](const HttpResult&) { ++calls; });
    http.get("ftp://127.0.0.1/", [&](const HttpResult&) { ++calls; }); // already due
    // Delivers the refused ftp request, while "/1" stays pending because its server never answers.
    http.poll();
    EXPECT_EQ(calls, 1);
    http.get(hang.url("/2"), [&](const HttpResult&) { ++calls; });
    http.get("ftp://127.0.0.1/", [&](const HttpResult&) { ++calls; });
    // Three requests are outstanding here: the hung "/1" and "/2", and an ftp failure that is due
    // but not yet delivered. All must go, so calls stays at 1 and inFlight() is zero without
    // another poll.
    http.cancelAll();
    EXPECT_EQ(http.inFlight(), 0u);
    for (int frame = 0; frame < 20; ++frame) http.poll();
    EXPECT_EQ(calls, 1);
}

// All three refused requests are due in the same poll(). The first callback cancels the rest while
// poll() is still handing out results, so poll() must cope with its pending work vanishing under
// it; calls ends at 1, not 3.
TEST(Http, CancelAllInsideACallbackStopsTheRestOfTheFrame) {
    Http http;
    int calls = 0;
    for (int i = 0; i < 3; ++i)
        http.get("ftp://127.0.0.1/", [&](const HttpResult&) {
            ++calls;
            http.cancelAll();
        });
    http.poll();
    EXPECT_EQ(calls, 1);
}

TEST(Http, ManyRequestsAtOnceAllComplete) {
    // The lobby starts a probe every frame; more than the connection limit are in flight.
    LoopbackServer server([](const LoopbackServer::Request& r) { return LoopbackServer::Reply{200, r.target}; });
    Http http;
    constexpr int kRequests = 40;
    int ok = 0;
    for (int i = 0; i < kRequests; ++i) {
        const std::string path = "/probe" + std::to_string(i);
        // path is copied because the loop's string is gone before the callback runs. The server
        // echoes the target, so a reply delivered to the wrong request does not count towards ok.
        http.get(server.url(path), [&ok, path](const HttpResult& r) { ok += r.ok && r.body == path; });
    }
    ASSERT_TRUE(pollUntil(http, [&] { return http.inFlight() == 0; }, 10.0));
    EXPECT_EQ(ok, kRequests);
}

TEST(Http, RedirectsAreFollowedAndCallbacksMayChainRequests) {
    LoopbackServer server([](const LoopbackServer::Request& r) {
        if (r.target == "/old") return LoopbackServer::Reply{302, "", "text/plain", {{"Location", "/new"}}};
        return LoopbackServer::Reply{200, "at " + r.target};
    });
    Http http;
    std::optional<HttpResult> second;
    // The callback sees only the final reply: the body of "/new", not the empty 302 before it.
    http.get(server.url("/old"), [&](const HttpResult& first) {
        EXPECT_EQ(first.body, "at /new");
        // Starts a request from inside poll(), so get() has to be usable while results are being
        // delivered.
        http.get(server.url("/next"), [&](const HttpResult& r) { second = r; });
    });
    ASSERT_TRUE(pollUntil(http, [&] { return second.has_value(); }));
    EXPECT_EQ(second->body, "at /next");
}

// Plain http is followed only on this machine; https anywhere (not fetched here).
TEST(Http, PlainRedirectsStayOnThisMachine) {
    std::string here;  // this server's /new by name, once it listens
    // Captures here by reference because the port is known only once the server exists. The string
    // is filled in before the first request is sent, so the handler never reads it empty.
    LoopbackServer server([&here](const LoopbackServer::Request& r) {
        if (r.target == "/away") return LoopbackServer::Reply{302, "", "text/plain", {{"Location", "http://192.0.2.1/x"}}};
        if (r.target == "/named") return LoopbackServer::Reply{302, "", "text/plain", {{"Location", "http://example.com/x"}}};
        if (r.target == "/here") {
            return LoopbackServer::Reply{302, "", "text/plain", {{"Location", here}}};
        }
        if (r.target == "/ftp") return LoopbackServer::Reply{302, "", "text/plain", {{"Location", "ftp://127.0.0.1/x"}}};
        return LoopbackServer::Reply{200, "at " + r.target};
    });
    here = server.url("/new");
    here.replace(here.find("127.0.0.1"), 9, "localhost");
    Http http;
    http.setTimeoutSeconds(3);
    struct Case {
        const char* target;
        bool probe;
        std::string body, error;
    };
    const Case cases[] = {
        {"/away", false, "", "redirected to plain http beyond this machine"},
        {"/away", true, "", "redirected to plain http beyond this machine"},
        {"/named", false, "", "redirected to plain http beyond this machine"},
        {"/named", true, "", "redirected to plain http beyond this machine"},
        {"/here", false, "at /new", ""},
        {"/here", true, "at /new", ""},
        {"/ftp", false, "", "redirected to an unsupported address"},
        {"/ftp", true, "", "redirected to an unsupported address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.probe ? " (probe)" : ""));
        std::optional<HttpResult> got;
        const auto started = std::chrono::steady_clock::now();
        http.get(server.url(c.target), c.probe ? Http::probeOptions() : engine::HttpRequestOptions{},
                 [&](const HttpResult& r) { got = r; });
        ASSERT_TRUE(pollUntil(http, [&] { return got.has_value(); }));
        // The bound lies below the 3-second time-out set above, so a redirect that was tried and
        // left hanging would not pass as a refusal.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "refused, not tried";
        EXPECT_EQ(got->error, c.error);
        EXPECT_EQ(got->ok, c.error.empty());
        if (!c.probe || c.error.empty()) {
            // Compares only as many characters as are expected: for "at /new", the first seven.
            EXPECT_EQ(got->body.substr(0, c.body.size()), c.body);
        }
    }
}

TEST(Http, RequestWithoutCallbackIsStillSent) {
    LoopbackServer server(fixedReply(200, "ignored"));
    Http http;
    http.get(server.url("/fire-and-forget"), nullptr);
    // With no callback to set a flag, inFlight() is the only sign of completion.
    ASSERT_TRUE(pollUntil(http, [&] { return http.inFlight() == 0; }));
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(Http, TimeoutSettingIgnoresNonsense) {
    Http http;
    EXPECT_EQ(http.timeoutSeconds(), Http::kDefaultTimeoutSeconds);
    // NaN and infinity need their own cases: NaN makes every ordering comparison false, so a plain
    // "<= 0" test would let it through, and infinity passes as a positive number. Each bad value
    // must leave the current setting untouched.
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        http.setTimeoutSeconds(bad);
        EXPECT_EQ(http.timeoutSeconds(), Http::kDefaultTimeoutSeconds) << bad;
    }
}

// A reply that claims 5 GB: the probe takes its first bytes and hangs up; a request with a
// limit fails on the declared length before reading, and on the bytes when no length is given.
TEST(Http, HugeRepliesAreNeverReadWhole) {
    LoopbackServer server([](const LoopbackServer::Request& r) {
        LoopbackServer::Reply reply{200, "hello"};
        // 5,000,000,000 is more than 32 bits can hold, so the declared length also has to survive
        // as a 64-bit value.
        reply.declaredLength = r.target == "/unsized" ? -2 : 5'000'000'000LL;
        reply.fillerBytes = size_t{64} * 1024 * 1024;
        return reply;
    });
    Http http;
    struct Case {
        const char* target;
        engine::HttpRequestOptions options;
        bool ok;
        size_t maxBytes;  // at most this much arrives
    };
    // The probe counts as a success although it stops early, while both limited requests fail.
    // "/sized" may receive no body bytes, as its declared length already exceeds 4096; "/unsized"
    // may receive up to the limit before it is stopped.
    const Case cases[] = {
        {"/probe", Http::probeOptions(), true, Http::kProbeBytes},
        {"/sized", {{}, 4096, 0}, false, 0},
        {"/unsized", {{}, 4096, 0}, false, 4096},
    };
    for (const auto& c : cases) {
        std::optional<HttpResult> got;
        http.get(server.url(c.target), c.options, [&](const HttpResult& r) { got = r; });
        ASSERT_TRUE(pollUntil(http, [&] { return got.has_value(); })) << c.target;
        EXPECT_EQ(got->ok, c.ok) << c.target << ": " << got->error;
        EXPECT_LE(got->bytesReceived, c.maxBytes) << c.target;
        if (c.ok) {
            EXPECT_EQ(got->body.substr(0, 5), "hello");
        } else {
            EXPECT_NE(got->error.find("larger than 4096"), std::string::npos) << got->error;
        }
    }
    // Far less than the 64 MiB on offer in a single reply, with room for what socket buffers
    // swallow before the server notices the hang-up.
    EXPECT_LT(server.fillerSent(), size_t{16} * 1024 * 1024) << "the client stopped the flood early";
}

TEST(Http, RequestHeadersAreSentAndLineBreaksRefused) {
    // Guards head, which the server's handler writes and the test body reads. Both are declared
    // before the server, so they are destroyed after it.
    std::mutex mutex;
    std::string head;
    LoopbackServer server([&](const LoopbackServer::Request& r) {
        std::lock_guard lock(mutex);
        head = r.head;
        return LoopbackServer::Reply{200, "ok"};
    });
    Http http;
    engine::Log::setCapture(true);
    // Starts from an empty capture, so the search for the token below covers only what this test
    // logs.
    engine::Log::clearCaptured();
    std::optional<HttpResult> got;
    http.get(server.url("/me"), {{{"Authorization", "Bearer s3cr3t-token"}, {"X-Empty", ""}}, 0, 0},
             [&](const HttpResult& r) { got = r; });
    ASSERT_TRUE(pollUntil(http, [&] { return got.has_value(); }));
    EXPECT_TRUE(got->ok) << got->error;
    {
        std::lock_guard lock(mutex);
        // Matching the line break on both sides proves the header stands on a line of its own with
        // its value complete.
        EXPECT_NE(head.find("\r\nAuthorization: Bearer s3cr3t-token\r\n"), std::string::npos) << head;
        // A header with an empty value must be sent, not dropped; the pattern stops at the colon,
        // so trailing space does not matter.
        EXPECT_NE(head.find("\r\nX-Empty:"), std::string::npos) << head;
    }
    EXPECT_FALSE(engine::Log::contains("s3cr3t")) << "a header value is never logged";

    // Without this reset the next pollUntil would return at once on the first request's result.
    got.reset();
    // Sent as it stands, the line break would end the X-Evil header and turn the rest of the value
    // into a Host header of its own.
    http.get(server.url("/me"), {{{"X-Evil", "a\r\nHost: elsewhere"}}, 0, 0}, [&](const HttpResult& r) { got = r; });
    ASSERT_TRUE(pollUntil(http, [&] { return got.has_value(); }));
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(server.requestCount(), 1u) << "the malformed request never went out";
    engine::Log::setCapture(false);
}

} // namespace
