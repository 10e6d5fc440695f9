// The friends' table hub on its own, on a SQLite file and a clock the test moves: away seats,
// idle tables, waiting requests, the guess limit and a restart from the stored events.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <set>

#include "server/rate_limit.h"
#include "server/tables.h"
#include "tests/support/server_process.h"

namespace {

using json = nlohmann::json;
using server::friends::Answer;
using server::friends::Caller;
using server::friends::Hub;
using server::friends::HubOptions;

struct FakeWaiter : server::friends::Waiter {
    bool suspended = false;
    std::optional<Answer> answer;
    void suspend() override { suspended = true; }
    void wake(Answer a) override { answer = std::move(a); }
};

struct Seat {
    int seat = -1;
    std::string token;
    Caller caller() const { return {"127.0.0.1", token}; }
};

class FriendsHub : public ::testing::Test {
protected:
    FriendsHub() { hub_ = makeHub(); }

    std::unique_ptr<Hub> makeHub() {
        HubOptions o;
        o.db = dir_.path + "/tables.db";
        o.clockMs = [this] { return clock_.load(); };
        auto hub = std::make_unique<Hub>(o);
        hub->start();
        return hub;
    }

    Seat take(const Answer& a) {
        EXPECT_EQ(a.status, 200) << a.body;
        const json j = json::parse(a.body);
        if (code_.empty()) code_ = j.at("code");
        return {j.at("seat"), j.at("seat_token")};
    }

    json events(const Seat& s, std::int64_t after = 0) {
        std::optional<Answer> a = hub_->events(s.caller(), code_, after, nullptr);
        EXPECT_TRUE(a && a->status == 200);
        return json::parse(a->body);
    }

    std::vector<std::string> types(const json& reply) {
        std::vector<std::string> out;
        for (const json& e : reply.at("events")) out.push_back(e.at("type"));
        return out;
    }

    testsupport::TempDir dir_;
    std::atomic<std::int64_t> clock_{1'900'000'000'000};
    std::unique_ptr<Hub> hub_;
    std::string code_;
};

// Whose turn it is, from what a seat heard.
int toMove(const json& reply) {
    int turn = -1;
    for (const json& e : reply.at("events")) {
        const std::string t = e.at("type");
        if (t == "deal") turn = e.at("first");
        if (t == "played") turn = (e.at("seat").get<int>() + 1) % 4;
        if (t == "trick") turn = e.at("seat");
        if (t == "over") turn = -1;
    }
    return turn;
}

TEST_F(FriendsHub, AHumanWhoDoesNotMoveIsPlayedForAfterTwelveSecondsAndTakesTheSeatBack) {
    const Seat host = take(hub_->create({"127.0.0.1", ""}, R"({"mode":"cut","name":"Asha"})"));
    const Seat friendSeat = take(hub_->join({"127.0.0.1", ""}, code_, R"({"name":"Ravi"})"));
    ASSERT_EQ(hub_->startTable(host.caller(), code_).status, 200);
    json heard = events(host);
    const int first = toMove(heard);
    ASSERT_TRUE(first == host.seat || first == friendSeat.seat);
    const Seat& idle = first == host.seat ? host : friendSeat;
    const std::int64_t last = heard.at("last");

    clock_ += 11'900;
    hub_->tick();
    EXPECT_EQ(events(host).at("last"), last) << "nobody is away before 12 s";
    // The other seat waits meanwhile, suspended; the away event wakes it.
    const Seat& watcher = &idle == &host ? friendSeat : host;
    FakeWaiter w;
    EXPECT_FALSE(hub_->events(watcher.caller(), code_, last, &w));
    EXPECT_TRUE(w.suspended);
    clock_ += 200;
    hub_->tick();
    ASSERT_TRUE(w.answer);
    const json woke = json::parse(w.answer->body);
    std::vector<std::string> got = types(woke);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0], "away");
    EXPECT_EQ(woke.at("events")[0].at("seat"), idle.seat);
    EXPECT_EQ(got[1], "played");
    EXPECT_EQ(woke.at("events")[1].at("seat"), idle.seat);

    // The idle seat's next request takes it back, and everyone hears it.
    const json back = events(idle, woke.at("last"));
    EXPECT_EQ(types(back).back(), "back");
    EXPECT_EQ(back.at("events").back().at("seat"), idle.seat);
}

TEST_F(FriendsHub, WaitsEndWithNothingNewAfterTheirDeadlineAndAtShutdown) {
    const Seat host = take(hub_->create({"127.0.0.1", ""}, R"({"mode":"hide","name":"Asha"})"));
    const std::int64_t last = events(host).at("last");
    FakeWaiter early, late;
    EXPECT_FALSE(hub_->events(host.caller(), code_, last, &early));
    clock_ += 20'000;
    EXPECT_FALSE(hub_->events(host.caller(), code_, last, &late));
    clock_ += 5'000;
    hub_->tick();
    ASSERT_TRUE(early.answer);
    EXPECT_EQ(json::parse(early.answer->body).at("events").size(), 0u);
    EXPECT_FALSE(late.answer);
    // A friend joining is news for whoever waits.
    FakeWaiter joined;
    EXPECT_FALSE(hub_->events(host.caller(), code_, last, &joined));
    take(hub_->join({"127.0.0.1", ""}, code_, R"({"name":"Ravi"})"));
    ASSERT_TRUE(joined.answer);
    EXPECT_EQ(types(json::parse(joined.answer->body)), std::vector<std::string>{"joined"});
    ASSERT_TRUE(late.answer);
    // A cancelled wait is never woken; shutdown wakes the rest.
    FakeWaiter gone, pending;
    const std::int64_t now = events(host).at("last");
    EXPECT_FALSE(hub_->events(host.caller(), code_, now, &gone));
    EXPECT_FALSE(hub_->events(host.caller(), code_, now, &pending));
    hub_->cancel(&gone);
    hub_->shutdown();
    EXPECT_FALSE(gone.answer);
    EXPECT_TRUE(pending.answer);
}

TEST_F(FriendsHub, ATableWithNoHumanRequestForTenMinutesEndsAndStaysReadable) {
    const Seat host = take(hub_->create({"127.0.0.1", ""}, R"({"mode":"cut","name":"Asha"})"));
    take(hub_->join({"127.0.0.1", ""}, code_, R"({"name":"Ravi"})"));
    ASSERT_EQ(hub_->startTable(host.caller(), code_).status, 200);
    // Away seats are played for, so the games go on without anyone; the table still ends.
    for (int i = 0; i < 600 * 10; ++i) {
        clock_ += 100;
        hub_->tick();
    }
    const json heard = events(host);
    EXPECT_EQ(types(heard).back(), "ended");
    EXPECT_EQ(heard.at("events").back().at("why"), "idle");
    const Answer refused = hub_->move(host.caller(), code_, R"({"n":1,"card":"H10"})");
    EXPECT_EQ(refused.status, 409);
    // Still there after a restart, ended.
    hub_.reset();
    hub_ = makeHub();
    EXPECT_EQ(types(events(host)).back(), "ended");
}

TEST_F(FriendsHub, ARestartedHubResumesEveryTableWhereItStood) {
    const Seat host = take(hub_->create({"127.0.0.1", ""}, R"({"mode":"hide","name":"Asha"})"));
    const Seat friendSeat = take(hub_->join({"127.0.0.1", ""}, code_, R"({"name":"Ravi"})"));
    ASSERT_EQ(hub_->startTable(host.caller(), code_).status, 200);
    // Play some turns by letting the seats go away and be played for.
    for (int i = 0; i < 5; ++i) {
        clock_ += 12'000;
        hub_->tick();
        events(host);
        events(friendSeat);
    }
    const json beforeHost = events(host), beforeFriend = events(friendSeat);
    hub_.reset();
    hub_ = makeHub();
    EXPECT_EQ(events(host), beforeHost);
    EXPECT_EQ(events(friendSeat), beforeFriend);
    // And play goes on from there: the seat to move can move.
    const int turn = toMove(beforeHost);
    ASSERT_TRUE(turn == host.seat || turn == friendSeat.seat);
    const Seat& mover = turn == host.seat ? host : friendSeat;
    const json mine = events(mover);
    // Try the cards of the seat's hand as it heard them until one is legal.
    std::set<std::string> hand;
    bool hidThisOne = false;
    for (const json& e : mine.at("events")) {
        const std::string type = e.at("type");
        if (type == "deal") hand = e.at("hand").get<std::set<std::string>>();
        if (type == "played" || (type == "hidden" && e.contains("card"))) hand.erase(e.at("card"));
        if (type == "hidden") hidThisOne = e.contains("card");
        if (type == "revealed" && hidThisOne) hand.insert(e.at("card"));  // back to the hider
    }
    bool moved = false;
    for (const std::string& c : hand) {
        const Answer a = hub_->move(mover.caller(), code_, json{{"n", mine.at("last")}, {"card", c}}.dump());
        if (a.status == 200) {
            moved = true;
            break;
        }
        ASSERT_EQ(a.status, 422) << a.body;
    }
    // No card may go while the seat cannot follow and the trump lies hidden: it calls for it.
    if (!moved) moved = hub_->move(mover.caller(), code_, json{{"n", mine.at("last")}, {"reveal", true}}.dump()).status == 200;
    EXPECT_TRUE(moved);
}

TEST_F(FriendsHub, UnknownCodesAreLimitedPerAddress) {
    const Caller guesser{"127.0.0.9", ""};
    int notFound = 0;
    for (int i = 0; i < 30; ++i) {
        const Answer a = hub_->join(guesser, "ABCDEF", R"({"name":"X"})");
        if (a.status == 404) ++notFound;
        if (i >= 20) EXPECT_EQ(a.status, 429);
    }
    EXPECT_EQ(notFound, 20);
    // Another address is not held back, and the limit refills with time.
    EXPECT_EQ(hub_->join({"127.0.0.10", ""}, "ABCDEF", R"({"name":"X"})").status, 404);
    clock_ += 3'000;
    EXPECT_EQ(hub_->join(guesser, "ABCDEF", R"({"name":"X"})").status, 404);
    EXPECT_EQ(hub_->join(guesser, "ABCDEF", R"({"name":"X"})").status, 429);
}

TEST(FriendsCodes, SixCharactersWithoutLookAlikes) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string code = server::friends::newCode();
        ASSERT_EQ(code.size(), 6u);
        EXPECT_EQ(code.find_first_of("0O1IL"), std::string::npos) << code;
        EXPECT_EQ(server::friends::normaliseCode(code), code);
        seen.insert(code);
    }
    EXPECT_GT(seen.size(), 1990u);
    EXPECT_EQ(server::friends::normaliseCode("abc234"), "ABC234");
    for (const char* bad : {"ABC23", "ABC2345", "ABC10O", "ABC-23", ""}) EXPECT_EQ(server::friends::normaliseCode(bad), "") << bad;
}

}  // namespace
