// Load on mindi-server's friends' tables: N tables of four human clients over loopback. Every
// client keeps one events request waiting; when its turn comes it sends its move on the same
// connection and waits again. Move-to-event latency is from sending a move to each other seat's
// waiting request returning it. Clients come from many loopback source addresses, as real ones
// come from many. Bounded in time; prints the latencies, errors and moves made.
//
//   friends_load --url http://127.0.0.1:PORT --tables 2000 --seconds 30
//                [--threads 4] [--from 127.0.0.100] [--addresses 100]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// main fills this from the arguments. The port stays 0 until --url sets it, and main refuses to
// run without one.
struct Options {
    std::string host = "127.0.0.1";
    int port = 0;
    int tables = 100;
    int seconds = 20;
    int threads = 4;
    std::uint32_t from = 0;  // first source address, host order
    int addresses = 100;
    int thinkMs = 0;  // how long a player takes to move once its turn comes
};

// Steady time, so a change of the system clock cannot bend a latency. Only differences mean
// anything.
std::int64_t micros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// ---- A plain HTTP/1.1 connection, blocking or not ----

int connectFrom(std::uint32_t source, const Options& o, bool blocking) {
    // A non-blocking socket is returned while its connection is still being made; epoll reports it
    // writable once that is done.
    const int fd = socket(AF_INET, SOCK_STREAM | (blocking ? 0 : SOCK_NONBLOCK), 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(source);
    // The port is left at 0, so the system picks a free one; only the source address is fixed.
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return -1;
    }
    int one = 1;
    // Small requests go out at once. Without this the system may hold one back to join it with
    // later data, which would count as latency.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(o.port));
    // The host has to be a numeric IPv4 address, as no name is looked up.
    inet_pton(AF_INET, o.host.c_str(), &to.sin_addr);
    // EINPROGRESS is the normal result for a non-blocking connect, not a failure.
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

std::string request(const std::string& method, const std::string& path, const std::string& token,
                    const std::string& body) {
    std::string r = method + " " + path + " HTTP/1.1\r\nHost: load\r\n";
    if (!token.empty()) r += "Authorization: Bearer " + token + "\r\n";
    // A POST states its length even for an empty body, as the start request sends, so the receiver
    // knows where it ends. With no Connection header, HTTP/1.1 keeps the connection open for the
    // next request.
    if (method == "POST") r += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    r += "\r\n" + body;
    return r;
}

// A whole response in `in`: its status and body, taken out of `in`; false while incomplete.
bool takeResponse(std::string& in, int& status, std::string& body) {
    const std::size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    // "HTTP/1.1 " is 9 characters long, so the status digits start there.
    status = std::atoi(in.c_str() + 9);
    // Stays 0 without a Content-Length header, and the body is then taken as empty.
    std::size_t length = 0;
    // The last header line ends exactly at `end`, so `at` becomes end + 2 and the loop stops.
    for (std::size_t at = 0; at < end;) {
        const std::size_t eol = in.find("\r\n", at);
        std::string line = in.substr(at, eol - at);
        // Header names may come in any case. The name with its colon is 15 characters, and atol
        // skips the space after it.
        std::transform(line.begin(), line.end(), line.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (line.rfind("content-length:", 0) == 0) length = std::size_t(std::atol(line.c_str() + 15));
        at = eol + 2;
    }
    // Nothing has been removed from `in` yet, so the caller can append more bytes and call again.
    // status may already be set even though this returns false.
    if (in.size() < end + 4 + length) return false;
    body = in.substr(end + 4, length);
    // Takes out this response only; bytes of a following one stay for the next call.
    in.erase(0, end + 4 + length);
    return true;
}

// One blocking exchange (setup only).
bool exchange(int fd, const std::string& req, int& status, std::string& body) {
    // The request has to go out in a single write; a partial one counts as failure.
    if (write(fd, req.data(), req.size()) != ssize_t(req.size())) return false;
    std::string in;
    char buf[8192];
    while (!takeResponse(in, status, body)) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        in.append(buf, std::size_t(n));
    }
    return true;
}

// ---- The players ----

struct Table;

// One player's connection and its picture of the game, built up from the events it receives. After
// setup it belongs to one loop thread. It has at most one request under way, and `doing` tells
// which kind, so the next response can be matched to it.
struct Client {
    Table* table = nullptr;
    int seat = 0;
    std::string token;
    int fd = -1;
    std::string in;
    std::string out;
    // Number of the newest event applied. It is sent as "after" in a poll and as "n" in a move.
    std::int64_t last = 0;
    std::vector<std::string> hand;
    std::vector<std::string> trick;
    int toMove = -1;
    bool dealt = false;
    bool hiding = false;
    bool trumpHidden = false;
    // This seat hid the card itself, so "revealed" puts it back into this hand.
    bool ownHidden = false;
    bool over = false;
    int games = 0;
    // The count of finished games for which this client has asked for a new deal; below `games`,
    // one request is still owed.
    int askedNext = 0;
    enum class Doing { Polling, Moving } doing = Doing::Polling;
    // Moves for the current turn in the order they are tried, with `tried` as the index. The list
    // is empty during a request for a new deal, which is how answered() knows not to count that as
    // a move.
    std::vector<json> candidates;
    std::size_t tried = 0;
    std::int64_t moveDue = 0;  // its turn came; it moves at this time
};

// Four clients and the moves they are timing. All four run in the same loop thread, so `sent`
// needs no lock. Clients point back to their table, so a Table must stay at its address.
struct Table {
    std::string code;
    std::string mode;
    Client clients[4];
    // Moves on their way to the other seats: who, which card ("" for a hidden one), when sent.
    struct Sent {
        int seat;
        std::string card;
        std::int64_t at;
        int heard;
    };
    std::vector<Sent> sent;

    // Times one arrival of a move against the first entry with the same seat and card. Sent at
    // 1000 and heard at 1400 gives 400 microseconds. A move yields up to three latencies, one for
    // each other seat, and its entry goes with the third.
    void heardBy(int seat, const std::string& card, std::vector<std::int64_t>& latencies, std::int64_t now) {
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (sent[i].seat != seat || sent[i].card != card) continue;
            latencies.push_back(now - sent[i].at);
            if (++sent[i].heard == 3) sent.erase(sent.begin() + std::ptrdiff_t(i));
            return;
        }
    }
};

// Each loop thread fills its own, and main adds them up after the threads have ended, so no
// counter needs a lock.
struct Stats {
    std::vector<std::int64_t> latencies;  // microseconds
    std::int64_t moves = 0, refused = 0, stale = 0, errors = 0, games = 0, polls = 0;
};

// Lists the moves worth trying, without knowing all the rules: a refusal just leads to the next
// one. Cards that match the led card's first character come first. If S5 opened the trick and the
// hand is H3, S2, the order is S2, H3.
void plan(Client& c) {
    c.candidates.clear();
    c.tried = 0;
    if (c.hiding) {
        for (const std::string& card : c.hand) c.candidates.push_back({{"card", card}});
        return;
    }
    // With no card on the table this is 0, which matches no card, so the whole hand lands in
    // `others`.
    const char led = c.trick.empty() ? 0 : c.trick.front()[0];
    std::vector<std::string> follow, others;
    for (const std::string& card : c.hand) (card[0] == led ? follow : others).push_back(card);
    for (const std::string& card : follow) c.candidates.push_back({{"card", card}});
    // Offered only when the hand cannot follow, and ahead of the other cards. If it is refused,
    // they are tried next.
    if (follow.empty() && c.trumpHidden) c.candidates.push_back({{"reveal", true}});
    for (const std::string& card : others) c.candidates.push_back({{"card", card}});
}

// Removes one copy at most; a card that is not there changes nothing.
void erase(std::vector<std::string>& v, const std::string& card) {
    const auto it = std::find(v.begin(), v.end(), card);
    if (it != v.end()) v.erase(it);
}

// Brings one client's picture up to date with one event. The same event reaches each client
// separately, so shared results need care: games are counted by seat 0 alone, and latencies only
// by seats other than the mover's. An event of another type only moves `last` on.
void apply(Client& c, const json& e, Stats& stats, std::int64_t now) {
    c.last = e.at("n");
    const std::string type = e.at("type");
    Table& t = *c.table;
    if (type == "deal") {
        c.hand = e.at("hand").get<std::vector<std::string>>();
        c.trick.clear();
        c.dealt = true;
        c.over = false;
        c.trumpHidden = c.ownHidden = false;
        c.toMove = e.at("first");
        // In hide mode the seat that opens the deal must first put a card away, so its next move
        // is that and not a play.
        c.hiding = t.mode == "hide" && c.toMove == c.seat;
    } else if (type == "hidden") {
        c.trumpHidden = true;
        c.hiding = false;
        // A card named here is taken as this seat's own. It leaves the hand until "revealed"
        // brings it back.
        if (e.contains("card")) {
            erase(c.hand, e.at("card"));
            c.ownHidden = true;
        }
        // decide() recorded the hidden card as "", since the other seats are not told which it is.
        if (e.at("seat") != c.seat) t.heardBy(e.at("seat"), "", stats.latencies, now);
    } else if (type == "revealed") {
        c.trumpHidden = false;
        if (c.ownHidden) c.hand.push_back(e.at("card"));
        c.ownHidden = false;
    } else if (type == "played") {
        const int seat = e.at("seat");
        const std::string card = e.at("card");
        c.trick.push_back(card);
        if (seat == c.seat) erase(c.hand, card);
        // Seat 3 is followed by seat 0. After the last card of a trick this value is replaced by
        // the "trick" event's seat.
        c.toMove = (seat + 1) % 4;
        if (seat != c.seat) t.heardBy(seat, card, stats.latencies, now);
    } else if (type == "trick") {
        c.trick.clear();
        c.toMove = e.at("seat");
    } else if (type == "over") {
        c.over = true;
        c.dealt = false;
        c.toMove = -1;
        ++c.games;
        if (c.seat == 0) ++stats.games;
    }
}

// Writes what the socket takes now and keeps the rest in `out`, to be sent when epoll reports
// room. A request made before the connection is up stays there whole in the same way.
void send(Client& c, std::string text) {
    c.out += text;
    const ssize_t n = write(c.fd, c.out.data(), c.out.size());
    if (n > 0) c.out.erase(0, std::size_t(n));
}

// Asks for the events after the newest one applied, so none is skipped or applied twice.
void poll(Client& c, Stats& stats) {
    c.doing = Client::Doing::Polling;
    ++stats.polls;
    send(c, request("GET", "/tables/" + c.table->code + "/events?after=" + std::to_string(c.last), c.token, ""));
}

// After news: move if it is this seat's turn, ask for the next deal after a game, else wait.
int thinkMicros = 0;
std::vector<Client*>* thinking();  // this loop's players that are thinking

// Chooses the client's next request. It sends a move, a request for a new deal or a poll, or, when
// the player has to think first, puts it on the thinking list with no request under way.
void decide(Client& c, Stats& stats) {
    Table& t = *c.table;
    if (c.dealt && !c.over && c.toMove == c.seat) {
        // Pauses once a turn. A moveDue of 0 means it has not paused yet; when the loop calls
        // again after the pause it is set, and this is passed. Retries have tried above 0 and go
        // out at once. With --think-ms 50 the move is due 50000 microseconds from now.
        if (thinkMicros > 0 && c.moveDue == 0 && c.tried == 0) {
            c.moveDue = micros() + thinkMicros;
            thinking()->push_back(&c);
            return;
        }
        c.moveDue = 0;
        // The first try of a turn makes a fresh list. After a refusal the old list has to stay, or
        // `tried` would point into a different one.
        if (c.candidates.empty() || c.tried == 0) plan(c);
        if (c.tried < c.candidates.size()) {
            json body = c.candidates[c.tried];
            body["n"] = c.last;
            if (body.contains("card")) {
                // A refused card never arrives: only the latest try of this seat stays.
                std::erase_if(t.sent, [&](const Table::Sent& x) { return x.seat == c.seat && x.heard == 0; });
                // Recorded before the request is sent, so the latency includes the sending.
                t.sent.push_back({c.seat, c.hiding ? std::string() : body["card"].get<std::string>(), micros(), 0});
            }
            c.doing = Client::Doing::Moving;
            send(c, request("POST", "/tables/" + t.code + "/moves", c.token, body.dump()));
            return;
        }
    }
    // Reached once for each finished game, as askedNext catches up at once. All four clients ask.
    if (c.over && c.askedNext < c.games) {
        c.askedNext = c.games;
        c.doing = Client::Doing::Moving;
        c.candidates.clear();
        send(c, request("POST", "/tables/" + t.code + "/moves", c.token, json{{"n", c.last}, {"draw", true}}.dump()));
        return;
    }
    // Also the way out when every candidate was refused: wait for news and plan again.
    poll(c, stats);
}

// Handles one response and always ends with the client's next step, so a client never falls idle:
// it has a request under way or is on the thinking list.
void answered(Client& c, int status, const std::string& body, Stats& stats) {
    const std::int64_t now = micros();
    if (c.doing == Client::Doing::Polling) {
        if (status != 200) {
            ++stats.errors;
            poll(c, stats);
            return;
        }
        // With exceptions turned off, a body that is not JSON comes back as discarded and is
        // counted as an error.
        const json j = json::parse(body, nullptr, false);
        if (j.is_discarded()) {
            ++stats.errors;
            poll(c, stats);
            return;
        }
        // All events are applied before deciding, so the move rests on the newest state and not on
        // one in between.
        for (const json& e : j.at("events")) apply(c, e, stats, now);
        c.tried = 0;
        decide(c, stats);
        return;
    }
    // A move's answer.
    if (status == 200) {
        if (!c.candidates.empty()) ++stats.moves;
        c.candidates.clear();
        c.tried = 0;
        poll(c, stats);
    } else if (status == 422) {
        ++stats.refused;
        // Refused: the turn is still this seat's, so the next candidate goes out without a poll.
        ++c.tried;
        decide(c, stats);
    } else if (status == 409) {
        ++stats.stale;
        // The move was made on old news. Polling fetches the missed events, and a `tried` of 0
        // makes the next decision plan afresh.
        c.tried = 0;
        poll(c, stats);
    } else {
        ++stats.errors;
        poll(c, stats);
    }
}

// Each loop thread has its own list, so players are added and removed without a lock.
thread_local std::vector<Client*> thinkingHere;
std::vector<Client*>* thinking() { return &thinkingHere; }

// Wraps round the address range: with 100 addresses, k = 250 gives the first address plus 50.
std::uint32_t sourceOf(const Options& o, int k) { return o.from + std::uint32_t(k % o.addresses); }

// Creates one table and fills its seats, each step over a blocking connection of its own. Any
// failure gives up the whole table.
bool setUp(Table& t, int index, const Options& o) {
    auto call = [&](int source, const std::string& req, json& out) {
        const int fd = connectFrom(sourceOf(o, source), o, true);
        if (fd < 0) return false;
        int status = 0;
        std::string body;
        const bool ok = exchange(fd, req, status, body) && status == 200;
        close(fd);
        if (ok) out = json::parse(body);
        return ok;
    };
    // Even tables play cut and odd ones hide, so both modes are loaded about equally.
    t.mode = index % 2 ? "hide" : "cut";
    json r;
    if (!call(index, request("POST", "/tables", "", json{{"mode", t.mode}, {"name", "Host"}}.dump()), r)) return false;
    t.code = r.at("code");
    t.clients[0].token = r.at("seat_token");
    for (int i = 1; i < 4; ++i) {
        if (!call(index + i, request("POST", "/tables/" + t.code + "/seats", "", json{{"name", "P" + std::to_string(i)}}.dump()), r))
            return false;
        // The server picks the seat, so the token is stored under the seat it names and not under
        // i.
        const int seat = r.at("seat");
        t.clients[seat].token = r.at("seat_token");
    }
    for (int s = 0; s < 4; ++s) {
        t.clients[s].seat = s;
        t.clients[s].table = &t;
    }
    return true;
}

// Reorders the values it is given. For ten values and p = 0.5 the index is 5, the sixth smallest;
// the minimum keeps p = 1 on the last one.
std::int64_t percentile(std::vector<std::int64_t>& v, double p) {
    if (v.empty()) return 0;
    const std::size_t k = std::min(v.size() - 1, std::size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    return v[k];
}

}  // namespace

// Sets up every table, connects every client, starts the loops and only then the games, so clients
// are already polling when the first deal comes. Returns 2 for bad arguments, and 1 for a failed
// setup or any error counted during the run.
int main(int argc, char** argv) {
    Options o;
    std::string from = "127.0.0.100";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--url") {
            // For "//HOST:80" the last colon is at 6, so the port follows it and the host is the 4
            // characters from 2.
            const std::size_t colon = v.rfind(':');
            o.port = std::atoi(v.c_str() + colon + 1);
            o.host = v.substr(v.find("//") + 2, colon - v.find("//") - 2);
        } else if (a == "--tables") {
            o.tables = std::atoi(v.c_str());
        } else if (a == "--seconds") {
            o.seconds = std::atoi(v.c_str());
        } else if (a == "--threads") {
            o.threads = std::max(1, std::atoi(v.c_str()));
        } else if (a == "--from") {
            from = v;
        } else if (a == "--think-ms") {
            o.thinkMs = std::max(0, std::atoi(v.c_str()));
        } else if (a == "--addresses") {
            o.addresses = std::max(1, std::atoi(v.c_str()));
        } else {
            std::fprintf(stderr, "unknown option %s\n", a.c_str());
            return 2;
        }
    }
    in_addr first{};
    if (o.port <= 0 || inet_pton(AF_INET, from.c_str(), &first) != 1) {
        std::fprintf(stderr, "usage: friends_load --url http://127.0.0.1:PORT [--tables N] [--seconds S] ...\n");
        return 2;
    }
    // Kept in host order so that sourceOf can add to it as a plain number.
    o.from = ntohl(first.s_addr);
    thinkMicros = o.thinkMs * 1000;

    std::vector<std::unique_ptr<Table>> tables;
    const auto setupStart = Clock::now();
    {
        std::vector<std::thread> workers;
        // One slot a table. Each worker writes only the slots whose index it drew from `next`, so
        // the vector needs no lock.
        std::vector<std::unique_ptr<Table>> made(std::size_t(o.tables));
        std::atomic<int> next{0}, failed{0};
        for (int w = 0; w < 16; ++w)
            workers.emplace_back([&] {
                for (int i; (i = next++) < o.tables;) {
                    auto t = std::make_unique<Table>();
                    if (setUp(*t, i, o)) {
                        made[std::size_t(i)] = std::move(t);
                    } else {
                        ++failed;
                    }
                }
            });
        for (auto& w : workers) w.join();
        // A failed table leaves an empty slot, so the run stops here and the code below can use
        // every pointer.
        if (failed > 0) {
            std::fprintf(stderr, "friends_load: %d tables could not be set up\n", failed.load());
            return 1;
        }
        // Only the pointers move; the tables stay where their clients point.
        tables = std::move(made);
    }
    std::printf("set up %d tables (%d clients) in %.1f s\n", o.tables, 4 * o.tables,
                std::chrono::duration<double>(Clock::now() - setupStart).count());

    // Every client connects and waits; then the tables start.
    std::vector<Stats> stats(std::size_t(o.threads));
    std::vector<int> epolls;
    for (int w = 0; w < o.threads; ++w) epolls.push_back(epoll_create1(0));
    int k = 0;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // Table i belongs to loop i % threads. The loops' first polls below step through the
        // tables the same way and must agree with this: with 4 threads, loop 1 has tables 1, 5, 9
        // and so on.
        const int e = epolls[i % epolls.size()];
        for (Client& c : tables[i]->clients) {
            c.fd = connectFrom(sourceOf(o, k++), o, false);
            if (c.fd < 0) {
                std::perror("friends_load: connect");
                return 1;
            }
            epoll_event ev{};
            // Edge-triggered: epoll reports a change once, so the loop has to read until nothing
            // is left. Bytes left in the socket would raise no event of their own.
            ev.events = EPOLLIN | EPOLLOUT | EPOLLET;
            ev.data.ptr = &c;
            epoll_ctl(e, EPOLL_CTL_ADD, c.fd, &ev);
        }
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> loops;
    std::mutex startMutex;
    for (int w = 0; w < o.threads; ++w)
        loops.emplace_back([&, w] {
            Stats& s = stats[std::size_t(w)];
            std::vector<epoll_event> events(1024);
            // The first poll of every client of this loop's tables.
            for (std::size_t i = std::size_t(w); i < tables.size(); i += std::size_t(o.threads))
                for (Client& c : tables[i]->clients) poll(c, s);
            while (!stop) {
                // Players whose thinking is over move now.
                const std::int64_t now = micros();
                // Sleeps at most 100 ms, so the loop notices `stop` soon even when nothing
                // arrives.
                std::int64_t nextDue = now + 100'000;
                std::vector<Client*> due;
                // Due players are only collected here. decide() works with this same list, so it
                // is called after the erasing is done.
                std::erase_if(thinkingHere, [&](Client* c) {
                    if (c->moveDue <= now) {
                        due.push_back(c);
                        return true;
                    }
                    nextDue = std::min(nextDue, c->moveDue);
                    return false;
                });
                for (Client* c : due) decide(*c, s);
                // Rounds up to whole milliseconds: 1500 microseconds become 2. Rounding down would
                // give waits of 0 and a busy loop just before a move is due.
                const int waitMs = int(std::max<std::int64_t>(0, (nextDue - micros() + 999) / 1000));
                const int n = epoll_wait(epolls[std::size_t(w)], events.data(), int(events.size()), waitMs);
                for (int i = 0; i < n; ++i) {
                    Client& c = *static_cast<Client*>(events[std::size_t(i)].data.ptr);
                    // Sends what send() could not; for a new connection this is its first poll.
                    if (events[std::size_t(i)].events & EPOLLOUT && !c.out.empty()) {
                        const ssize_t m = write(c.fd, c.out.data(), c.out.size());
                        if (m > 0) c.out.erase(0, std::size_t(m));
                    }
                    if (events[std::size_t(i)].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                        char buf[16384];
                        while (true) {
                            const ssize_t m = read(c.fd, buf, sizeof buf);
                            if (m <= 0) break;
                            c.in.append(buf, std::size_t(m));
                        }
                        // Bytes short of a whole response stay in c.in until the next read
                        // completes them.
                        int status = 0;
                        std::string body;
                        while (takeResponse(c.in, status, body)) answered(c, status, body, s);
                    }
                }
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // every client waiting
    const auto runStart = Clock::now();
    {
        std::vector<std::thread> starters;
        std::atomic<std::size_t> next{0};
        std::atomic<int> failed{0};
        for (int w = 0; w < 8; ++w)
            starters.emplace_back([&] {
                for (std::size_t i; (i = next++) < tables.size();) {
                    // A separate connection, because the host's own is taken up by its poll. The
                    // code and token read here do not change after setup, so the loops can run
                    // meanwhile.
                    const int fd = connectFrom(sourceOf(o, int(i)), o, true);
                    int status = 0;
                    std::string body;
                    if (fd < 0 || !exchange(fd, request("POST", "/tables/" + tables[i]->code + "/start",
                                                        tables[i]->clients[0].token, ""), status, body) || status != 200)
                        ++failed;
                    if (fd >= 0) close(fd);
                }
            });
        for (auto& t : starters) t.join();
        // Only reported: tables that did not start do not change the exit status.
        if (failed > 0) std::fprintf(stderr, "friends_load: %d tables did not start\n", failed.load());
    }
    std::this_thread::sleep_until(runStart + std::chrono::seconds(o.seconds));
    // The loops must have ended before their stats are read and their sockets closed.
    stop = true;
    for (auto& l : loops) l.join();
    // Taken after the joins, so the rate is over the time the loops really ran, counted from just
    // before the starts.
    const double ran = std::chrono::duration<double>(Clock::now() - runStart).count();

    Stats all;
    for (Stats& s : stats) {
        all.latencies.insert(all.latencies.end(), s.latencies.begin(), s.latencies.end());
        all.moves += s.moves;
        all.refused += s.refused;
        all.stale += s.stale;
        all.errors += s.errors;
        all.games += s.games;
        all.polls += s.polls;
    }
    std::printf("ran %.1f s: %lld moves (%.0f/s), %lld games, %lld polls, %lld refused cards (422, the client's guesses), "
                "%lld stale (409), %lld errors\n",
                ran, (long long)all.moves, double(all.moves) / ran, (long long)all.games, (long long)all.polls,
                (long long)all.refused, (long long)all.stale, (long long)all.errors);
    std::printf("move-to-event latency over %zu events: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", all.latencies.size(),
                double(percentile(all.latencies, 0.50)) / 1000, double(percentile(all.latencies, 0.99)) / 1000,
                all.latencies.empty() ? 0.0 : double(*std::max_element(all.latencies.begin(), all.latencies.end())) / 1000);
    for (auto& t : tables)
        for (Client& c : t->clients) close(c.fd);
    return all.errors == 0 ? 0 : 1;
}
