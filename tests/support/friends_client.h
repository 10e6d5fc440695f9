#pragma once
// A player at a friends' table on a real mindi-server, for tests: it long-polls the events, keeps
// what its seat may know (hand, trick, trump, whose turn) and plays a legal card when its turn
// comes, trying the likely cards first and taking the server's 422 for the others. Every raw
// events reply is kept, so a test can check what the seat was told.

#include <curl/curl.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/server_process.h"

namespace testsupport {

class FriendsClient {
public:
    using json = nlohmann::json;

    explicit FriendsClient(std::string base) : curl_(curl_easy_init()), poll_(curl_easy_init()) { bases_.push_back(std::move(base)); }
    // Another node serving the same tables: asked when the current one fails, redirects or moved the table.
    void alsoAt(std::string base) { bases_.push_back(std::move(base)); }
    ~FriendsClient() {
        curl_easy_cleanup(curl_);
        curl_easy_cleanup(poll_);
    }
    FriendsClient(const FriendsClient&) = delete;
    FriendsClient& operator=(const FriendsClient&) = delete;

    // POST /tables; false when refused.
    bool create(const std::string& mode, const std::string& name) {
        const HttpReply r = post("/tables", json{{"mode", mode}, {"name", name}}.dump(), false);
        return take(r);
    }
    bool join(const std::string& code, const std::string& name) {
        const HttpReply r = post("/tables/" + code + "/seats", json{{"name", name}}.dump(), false);
        return take(r);
    }
    HttpReply start() { return post("/tables/" + code + "/start", "", true); }
    HttpReply leave() { return post("/tables/" + code + "/leave", "", true); }

    HttpReply post(const std::string& path, const std::string& body, bool auth, CURL* handle = nullptr) {
        std::vector<std::string> headers{"Content-Type: application/json"};
        if (auth) headers.push_back("Authorization: Bearer " + token);
        return failover(fetch(base() + path, HttpRequest("POST", headers, body), handle ? handle : curl_));
    }

    // One events request (long-poll); applies what came. False on a failed request.
    bool poll() {
        HttpRequest request("GET", {"Authorization: Bearer " + token});
        request.timeoutSeconds = 40;  // the server answers a wait within 25 s
        const HttpReply r = failover(fetch(base() + "/tables/" + code + "/events?after=" + std::to_string(last), request, poll_));
        if (r.status != 200) {
            lastError = r.status;
            return false;
        }
        raw.push_back(r.body);
        const json j = json::parse(r.body);
        for (const json& e : j.at("events")) apply(e);
        return true;
    }

    bool myTurn() const { return !over && toMove == seat && dealt; }

    // Plays a legal card (or hides one, or calls for the hidden card); the last reply.
    HttpReply play() {
        HttpReply r;
        for (const json& m : candidates()) {
            json body = m;
            body["n"] = last;
            r = post("/tables/" + code + "/moves", body.dump(), true);
            if (r.status != 422) break;
            ++refused;
        }
        if (r.status == 200) ++moves;
        return r;
    }

    // Asks for the next deal after a game.
    HttpReply next() { return post("/tables/" + code + "/moves", json{{"n", last}, {"draw", true}}.dump(), true); }

    // ---- What the seat knows ----
    std::string code;
    std::string token;
    int seat = -1;
    std::int64_t last = 0;
    std::vector<std::string> raw;  // every events reply, as sent
    std::vector<json> events;      // every event, in order
    std::vector<std::string> hand;
    std::vector<std::string> trick;
    std::string mode;
    std::string trump;  // the trump suit letter once known
    bool trumpHidden = false;
    bool hiding = false;  // hide mode: this seat must hide a card
    bool dealt = false;
    bool over = false;
    bool ended = false;
    int toMove = -1;
    int games = 0;  // games over
    int moves = 0;
    int refused = 0;
    long lastError = 0;

private:
    bool take(const HttpReply& r) {
        if (r.status != 200) {
            lastError = r.status;
            return false;
        }
        const json j = json::parse(r.body);
        code = j.at("code");
        token = j.at("seat_token");
        seat = j.at("seat");
        return true;
    }

    void apply(const json& e) {
        events.push_back(e);
        last = e.at("n");
        const std::string type = e.at("type");
        if (type == "created") {
            mode = e.at("mode");
        } else if (type == "deal") {
            hand = e.at("hand").get<std::vector<std::string>>();
            trick.clear();
            trump.clear();
            trumpHidden = false;
            over = false;
            dealt = true;
            toMove = e.at("first");
            hiding = mode == "hide" && toMove == seat;
        } else if (type == "hidden") {
            trumpHidden = true;
            hiding = false;
            if (e.at("seat") == seat) {
                erase(e.at("card"));
                hiddenOwn_ = true;
            }
        } else if (type == "revealed") {
            trumpHidden = false;
            // The hidden card goes back to its owner's hand.
            if (hiddenOwn_) hand.push_back(e.at("card"));
            hiddenOwn_ = false;
        } else if (type == "trump") {
            trump = e.at("suit");
        } else if (type == "played") {
            trick.push_back(e.at("card"));
            if (e.at("seat") == seat) erase(e.at("card"));
            toMove = (int(e.at("seat")) + 1) % 4;
        } else if (type == "trick") {
            trick.clear();
            toMove = e.at("seat");
        } else if (type == "over") {
            over = true;
            dealt = false;
            ++games;
            toMove = -1;
        } else if (type == "ended") {
            ended = true;
        }
    }

    void erase(const std::string& card) {
        const auto it = std::find(hand.begin(), hand.end(), card);
        if (it != hand.end()) hand.erase(it);
    }

    std::vector<json> candidates() const {
        std::vector<json> out;
        if (hiding) {
            for (const std::string& c : hand) out.push_back({{"card", c}});
            return out;
        }
        std::vector<std::string> follow, others;
        const char led = trick.empty() ? 0 : trick.front()[0];
        for (const std::string& c : hand) (c[0] == led ? follow : others).push_back(c);
        for (const std::string& c : follow) out.push_back({{"card", c}});
        if (follow.empty() && trumpHidden) out.push_back({{"reveal", true}});
        for (const std::string& c : others) out.push_back({{"card", c}});
        return out;
    }

    const std::string& base() const { return bases_[at_ % bases_.size()]; }
    HttpReply failover(HttpReply r) {
        if (r.status == 0 || r.status == 307 || r.status == 503) ++at_;
        return r;
    }

    std::vector<std::string> bases_;
    std::size_t at_ = 0;
    CURL* curl_;
    CURL* poll_;
    bool hiddenOwn_ = false;
};

}  // namespace testsupport
