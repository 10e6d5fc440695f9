// Reading the game server's reply: a usual three-record one, and one at the 64 KiB limit.
#include <benchmark/benchmark.h>

#include <string>

#include "services/profiles_reply.h"
#include "services/web_client_new.h"

namespace {

// i sets the id and the name: record(0) has id "1000" and name "Player 0". The picture address is
// the same each time, so records differ in length only by their digits.
std::string record(int i) {
    return R"({"id":")" + std::to_string(1000 + i) + R"(","name":"Player )" + std::to_string(i) +
           R"(","avatarUrl":"https://mindi.example.com/pictures/3f2a9c0e4b7d1a6e8f5c2b9d0e7a4c1f6b3e8d5a2c9f0b7e4d1a8c5f2b9e6d3a.png"})";
}

// Adds records until the next one would pass atMost. The 3 keeps room for the closing "]}}", and
// the comma is counted as part of next, so a limit that holds the wrapper is not exceeded.
std::string reply(size_t atMost) {
    std::string body = R"({"Profiles":{"player":[)";
    for (int i = 0;; ++i) {
        const std::string next = (i ? "," : "") + record(i);
        if (body.size() + next.size() + 3 > atMost) break;
        body += next;
    }
    return body + "]}}";
}

void BM_ParseThreeRecords(benchmark::State& state) {
    std::string body = R"({"Profiles":{"player":[)" + record(0) + "," + record(1) + "," + record(2) + "]}}";
    for (auto _ : state) benchmark::DoNotOptimize(profiles::parse(body));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
}
BENCHMARK(BM_ParseThreeRecords);

void BM_ParseLimitSizedReply(benchmark::State& state) {
    const std::string body = reply(WebClientNew::kMaxReplyBytes);
    for (auto _ : state) benchmark::DoNotOptimize(profiles::parse(body));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.size()));
    // Counting the records parses once more after the loop, outside the timed part.
    state.counters["records"] = double(profiles::parse(body).size());
}
BENCHMARK(BM_ParseLimitSizedReply)->Unit(benchmark::kMicrosecond);

} // namespace
