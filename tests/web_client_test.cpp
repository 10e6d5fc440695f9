// The game-server client and the desktop social login, against loopback servers.
#include <gtest/gtest.h>

#include <optional>

#include "platform/http.h"
#include "platform/settings.h"
#include "services/graph_social_sdk.h"
#include "services/web_client_new.h"
#include "tests/support/headless.h"
#include "tests/support/loopback_server.h"

using testsupport::LoopbackServer;

namespace {

// Http is one instance for the process and delivers replies when polled. The frame hook polls it,
// so callbacks run inside step(), on the test's own thread.
class WebClientTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // Drops requests left by an earlier test, whose replies would otherwise arrive in this
        // one.
        engine::Http::instance().cancelAll();
        eng().addFrameHook([] { engine::Http::instance().poll(); });
    }
    void TearDown() override {
        // Cancelled before the engine goes down, so that no pending request is left to answer into
        // it.
        engine::Http::instance().cancelAll();
        HeadlessTest::TearDown();
    }
};

// ensure() creates the client on first use. A second one added by hand leaves the static pointer
// alone and removes its own node, which takes a frame to show.
TEST_F(WebClientTest, OneClientPerRunLivesOnThePersistentRoot) {
    WebClientNew& first = WebClientNew::ensure();
    EXPECT_EQ(WebClientNew::myInstance, &first);
    EXPECT_EQ(eng().find("WebClientNew")->get<WebClientNew>(), &first);
    auto& second = eng().persistentRoot().addChild("Another").add<WebClientNew>();
    (void)second;
    step();
    EXPECT_EQ(WebClientNew::myInstance, &first);
    EXPECT_EQ(eng().find("Another"), nullptr) << "a second client destroys itself";
    eng().loadScene("Elsewhere");
    step();
    EXPECT_EQ(WebClientNew::myInstance, &first) << "kept across scene loads";
}

// Sends six requests at once, covering success, an oversized reply, a server error, a refused
// address, no callback, and an owner that goes away. Failures still call back, with whatever text
// there is or an empty one, so a caller is not left waiting.
TEST_F(WebClientTest, RepliesComeInALaterFrameBoundedAndOnlyToLiveOwners) {
    // One byte over the limit, the smallest reply that must be dropped.
    const std::string big(WebClientNew::kMaxReplyBytes + 1, 'x');
    LoopbackServer server([&](const LoopbackServer::Request& r) {
        if (r.target == "/big") return LoopbackServer::Reply{200, big};
        if (r.target == "/fail") return LoopbackServer::Reply{500, "{\"error\":1}"};
        return LoopbackServer::Reply{200, "{\"ok\":1}"};
    });
    auto& client = WebClientNew::ensure();
    std::optional<std::string> ok, tooBig, failed, refused;
    client.GET(server.url("/ok"), [&](const std::string& t) { ok = t; });
    // A caller may therefore finish its own setup after GET without the callback getting in
    // between.
    EXPECT_FALSE(ok) << "never inside GET";
    client.GET(server.url("/big"), [&](const std::string& t) { tooBig = t; });
    client.GET(server.url("/fail"), [&](const std::string& t) { failed = t; });
    client.GET("http://example.com/", [&](const std::string& t) { refused = t; });
    client.GET(server.url("/ok"), nullptr);  // sent, reply ignored
    auto owner = std::make_shared<int>(0);
    bool ownerCalled = false;
    client.GET(server.url("/ok"), [&](const std::string&) { ownerCalled = true; }, owner);
    // Dropped before any frame has run, so the reply is sure to arrive after the owner is gone.
    owner.reset();
    ASSERT_TRUE(stepUntilReal([&] { return ok && tooBig && failed && refused; }));
    EXPECT_EQ(*ok, "{\"ok\":1}");
    EXPECT_EQ(*tooBig, "") << "over 64 KiB counts as nothing";
    EXPECT_EQ(*failed, "{\"error\":1}") << "the text that arrived";
    EXPECT_EQ(*refused, "") << "plain http to another machine is not sent";
    // Every request but the refused one reaches the server; the one whose owner went never answers.
    ASSERT_TRUE(stepUntilReal([&] { return server.requestCount() >= 5 && engine::Http::instance().inFlight() == 0; }));
    // Two more frames give a late callback the chance to show itself before the check that it
    // never came.
    step(2);
    EXPECT_FALSE(ownerCalled);
    // Two to /ok with callbacks, one without, then /big and /fail make five; the refused address
    // would not show up here.
    EXPECT_EQ(server.requestCount(), 5u);
}

class GraphSdkTest : public WebClientTest {
protected:
    // A graph that knows one token.
    LoopbackServer graph{[this](const LoopbackServer::Request& r) {
        // The line breaks on both sides make the match cover a whole header line, so
        // "good-token-2" would not pass. The one appended to the head lets the header match even
        // when it comes last.
        const bool good = (r.head + "\r\n").find("\r\nAuthorization: Bearer good-token\r\n") != std::string::npos;
        if (!good)
            return LoopbackServer::Reply{
                401, R"({"error":{"message":"Invalid OAuth access token","type":"OAuthException","code":190}})"};
        if (r.target == "/graph/me?fields=id") return LoopbackServer::Reply{200, R"({"id":"77"})"};
        // The id is a number here and a string in the reply above, so both forms get parsed.
        if (r.target == "/graph/me?fields=first_name") return LoopbackServer::Reply{200, R"({"first_name":"Zoë","id":77})"};
        return LoopbackServer::Reply{404, R"({"error":{"message":"no such path"}})"};
    }};
    // The path becomes a prefix of each call, which is why the server looks for "/graph/me" when
    // the client asks for "/me".
    std::string endpoint() { return graph.url("/graph"); }
};

// init() with a token asks the graph who it belongs to and calls back when that is settled, logged
// in or not. A log-out then holds through another init() until logInWithReadPermissions() is
// called.
TEST_F(GraphSdkTest, AGoodTokenLogsInAndTheGraphAnswersWithTheBearerToken) {
    social::GraphSocialSdk sdk(endpoint(), "good-token");
    bool ready = false;
    sdk.init([&] { ready = true; }, nullptr);
    ASSERT_TRUE(stepUntilReal([&] { return ready; }));
    EXPECT_TRUE(sdk.isInitialized());
    EXPECT_TRUE(sdk.isLoggedIn());
    EXPECT_EQ(sdk.userId(), "77");

    std::optional<social::GraphResult> me, missing;
    sdk.api("/me?fields=first_name", social::HttpMethod::GET, [&](const social::GraphResult& r) { me = r; });
    sdk.api("/nothing", social::HttpMethod::GET, [&](const social::GraphResult& r) { missing = r; });
    ASSERT_TRUE(stepUntilReal([&] { return me && missing; }));
    EXPECT_EQ(me->error, "");
    EXPECT_EQ(me->resultDictionary.at("first_name"), "Zoë");
    // The graph sent the number 77; the dictionary holds text.
    EXPECT_EQ(me->resultDictionary.at("id"), "77");
    EXPECT_EQ(missing->error, "no such path") << "the graph's own message";

    std::optional<social::LoginResult> login;
    sdk.logOut();
    EXPECT_FALSE(sdk.isLoggedIn());
    // A new lobby's init does not undo a log-out; a login does.
    ready = false;
    sdk.init([&] { ready = true; }, nullptr);
    ASSERT_TRUE(stepUntilReal([&] { return ready; }));
    EXPECT_FALSE(sdk.isLoggedIn());
    sdk.logInWithReadPermissions({"public_profile"}, [&](const social::LoginResult& r) { login = r; });
    ASSERT_TRUE(stepUntilReal([&] { return login.has_value(); }));
    EXPECT_EQ(login->error, "");
    EXPECT_TRUE(sdk.isLoggedIn());
    EXPECT_NE(login->rawResult.find("\"user_id\":\"77\""), std::string::npos);
    // The token is a credential, so no captured log line may contain it, whichever calls were
    // made.
    for (const auto& line : engine::Log::captured()) EXPECT_EQ(line.find("good-token"), std::string::npos) << line;
}

// The first row is turned down by the graph, the second by the client itself, since a bearer token
// over plain http could be read on the way. Both still report ready, so a lobby waiting for init()
// goes on without a login.
TEST_F(GraphSdkTest, ABadTokenOrAnInsecureGraphNeverLogsIn) {
    struct Case {
        std::string endpoint, token, error;
    };
    const Case cases[] = {
        {endpoint(), "bad-token", "Invalid OAuth access token"},
        {"http://graph.example.com", "good-token", "the graph must be https or on this machine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        social::GraphSocialSdk sdk(c.endpoint, c.token);
        bool ready = false;
        sdk.init([&] { ready = true; }, nullptr);
        ASSERT_TRUE(stepUntilReal([&] { return ready; }));
        EXPECT_FALSE(sdk.isLoggedIn());
        EXPECT_EQ(sdk.userId(), "");
        std::optional<social::LoginResult> login;
        sdk.logInWithReadPermissions({"user_friends"}, [&](const social::LoginResult& r) { login = r; });
        ASSERT_TRUE(stepUntilReal([&] { return login.has_value(); }));
        EXPECT_EQ(login->error, c.error);
        EXPECT_FALSE(sdk.isLoggedIn());
        std::optional<social::GraphResult> me;
        sdk.api("/me?fields=first_name", social::HttpMethod::GET, [&](const social::GraphResult& r) { me = r; });
        ASSERT_TRUE(stepUntilReal([&] { return me.has_value(); }));
        // Without a login api() still answers, with an error, so callers need no separate check
        // first.
        EXPECT_FALSE(me->error.empty());
        for (const auto& line : engine::Log::captured()) EXPECT_EQ(line.find(c.token), std::string::npos) << line;
    }
}

// instance() picks the implementation from the current settings when none is set. Changing the
// settings is therefore not enough: setInstance(nullptr) has to follow before the choice is made
// again.
TEST_F(GraphSdkTest, TheSettingsTokenChoosesTheGraphLogin) {
    const engine::Settings saved = engine::Settings::current();
    engine::Settings s = saved;
    s.socialAccessToken = "good-token";
    s.graphEndpoint = endpoint();
    engine::Settings::setCurrent(s);
    social::SocialSdk::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<social::GraphSocialSdk*>(&social::SocialSdk::instance()), nullptr);
    // Puts the earlier settings back for later tests. The last check counts on them holding no
    // token, which selects the desktop login.
    engine::Settings::setCurrent(saved);
    social::SocialSdk::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<social::DesktopSocialSdk*>(&social::SocialSdk::instance()), nullptr);
}

} // namespace
