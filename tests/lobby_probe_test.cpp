// The lobby's connection probe: one request at a time, at most one a second, and the flag
// always holds the answer of the probe that finished last.
#include <atomic>

#include "tests/support/lobby_fixture.h"

using testsupport::LoopbackServer;

TEST_F(LobbyTest, ProbeKeepsOneRequestInFlightAndWaitsASecondBetweenStarts) {
    LoopbackServer server([](const auto&) { return LoopbackServer::Reply{200, "ok"}; });
    setProbeUrl(server.url("/probe"));
    openLobby(1000);
    // Ten seconds of lobby at 60 frames a second, answered as fast as the server can.
    const double until = engine::Time::unscaledTime() + 10;
    size_t mostInFlight = 0;
    while (engine::Time::unscaledTime() < until) {
        step();
        mostInFlight = std::max(mostInFlight, engine::Http::instance().inFlight());
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_LE(mostInFlight, 1u);
    EXPECT_GE(server.requestCount(), 2u) << "probing goes on while the lobby is open";
    EXPECT_LE(server.requestCount(), 11u) << "never more than one start a second";
    EXPECT_TRUE(lobby().Internetchack);
}

TEST_F(LobbyTest, AProbeWithNoAnswerFinishesAsFailedAtTheTimeOut) {
    LoopbackServer silent(LoopbackServer::Mode::Hang);
    engine::Http::instance().setTimeoutSeconds(1.5);
    setProbeUrl(silent.url("/"));
    openLobby(1000);
    lobby().Internetchack = true;  // as left by an earlier answer
    // The server sees the request on its own thread: wait for it before counting.
    ASSERT_TRUE(stepUntilReal([&] { return silent.requestCount() >= 1; }));
    advance(3);
    EXPECT_EQ(silent.requestCount(), 1u) << "the next probe waits for the one in flight";
    ASSERT_TRUE(stepUntilReal([&] { return !lobby().probeInFlight(); }));
    EXPECT_FALSE(lobby().Internetchack) << "no bytes: no connection";
    ASSERT_TRUE(stepUntilReal([&] { return silent.requestCount() >= 2; }));
}

TEST_F(LobbyTest, ProbeFlagFollowsTheLatestFinishedProbe) {
    std::atomic<bool> answer{true};
    LoopbackServer server([&answer](const auto&) {
        // An error page with no body counts as no connection.
        return answer ? LoopbackServer::Reply{200, "ok"} : LoopbackServer::Reply{503, ""};
    });
    setProbeUrl(server.url("/"));
    openLobby(1000);
    ASSERT_TRUE(stepUntilReal([&] { return lobby().Internetchack; }));
    answer = false;
    ASSERT_TRUE(stepUntilReal([&] { return !lobby().Internetchack; }));
    answer = true;
    ASSERT_TRUE(stepUntilReal([&] { return lobby().Internetchack; }));
}

TEST_F(LobbyTest, ProbeAsksThePageFromTheSettings) {
    LoopbackServer server([](const auto&) { return LoopbackServer::Reply{200, "ok"}; });
    setProbeUrl(server.url("/generate_204_not/index.html"));
    openLobby(1000);
    ASSERT_TRUE(stepUntilReal([&] { return server.requestCount() >= 1; }));
    EXPECT_EQ(server.targets().front(), "/generate_204_not/index.html");
}
