/*
 * Serves card tables that players reach by a code: requests create, join, start, play, leave or
 * poll a table, and the server plays for seats without a present human. A change is built on a
 * Step, which copies the table's Core and collects the new events; commit writes it to the store
 * and then makes it the table's, and wakeAll answers the polls waiting for news. The stored events
 * are also the way back: adopt rebuilds a table by replaying them in order. tick does what depends
 * on time, such as poll deadlines, away players, next deals, idle tables and leases.
 */
#include "server/tables.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <numeric>

#include "server/admin.h"
#include "server/picture.h"
#include "server/request.h"
#include "server/store.h"
#include "table/computer_player.h"
#include "table/deck_codes.h"
#include "table/table_game.h"

namespace server::friends {
namespace {

using json = nlohmann::json;
// Seats are numbered 0 to kSeats - 1 throughout; -1 stands for "no seat" in return values.
constexpr int kSeats = rules::NUM_OF_PLAYERS;
constexpr int kFull = -1;  // the viewer that sees everything: the store

// The last field of an Answer is a location, filled in only where find sends the caller to another
// node.
Answer error(int status, std::string message) {
    return {status, errorBody(Rejection{status, std::move(message)}), ""};
}

Answer ok(const json& body) { return {200, body.dump(), ""}; }

// ---- Cards and events as JSON ----

json cardJson(const Card& card) {
    // A blank card becomes JSON null, which is how a hidden card looks to a viewer who may not see
    // it.
    if (rules::isBlank(card)) return nullptr;
    return card.toString();
}

// Anything but a string, null included, gives nullopt, so callers decide whether that means a bad
// request or a blank card.
std::optional<Card> cardFrom(const json& v) {
    if (!v.is_string()) return std::nullopt;
    return rules::cardFromName(v.get<std::string>());
}

json scoreJson(const rules::GameScore& s) {
    // scoreFrom reads these same keys back, in the same order within each pair, so the two must
    // change together.
    return {{"hands", {s.mOurScore, s.mTheirScore}}, {"mindis", {s.mOurMindiScore, s.mTheirMindiScore}},
            {"tricks", s.mNumOfHands}};
}

rules::GameScore scoreFrom(const json& j) {
    // Throws when a key is missing or has the wrong type; adopt catches that and gives the whole
    // table up.
    rules::GameScore s;
    s.mOurScore = j.at("hands").at(0);
    s.mTheirScore = j.at("hands").at(1);
    s.mOurMindiScore = j.at("mindis").at(0);
    s.mTheirMindiScore = j.at("mindis").at(1);
    s.mNumOfHands = j.at("tricks");
    return s;
}

std::string suitName(CardSymbols s) {
    switch (s) {
    case CardSymbols::Diamond: return "D";
    case CardSymbols::Club: return "C";
    case CardSymbols::Heart: return "H";
    case CardSymbols::Spade: return "S";
    // Any other symbol, as a blank card may carry, gets an empty name rather than a failure.
    default: return "";
    }
}

// One game event as `viewer` may see it (kFull: everything, for the store).
json gameEventJson(const rules::Event& whole, int viewer) {
    // seenBy cuts the event down to what that seat may know before anything is written to JSON, so
    // the cases below need no secrecy checks of their own.
    const rules::Event e = viewer == kFull ? whole : whole.seenBy(viewer);
    json j;
    switch (e.kind) {
    case rules::EventKind::FirstTurnDrawn:
        j["type"] = "draw";
        j["first"] = e.seat;
        j["cards"] = json::array();
        for (const Card& c : e.cards) j["cards"].push_back(cardJson(c));
        break;
    case rules::EventKind::Dealt:
        j["type"] = "deal";
        j["first"] = e.seat;
        // The store needs the whole deal in its order, because a replay must hand out the same
        // cards; gameEventFrom reads "cards" and not "hand".
        if (viewer == kFull) {
            j["cards"] = json::array();
            for (const Card& c : e.cards) j["cards"].push_back(cardJson(c));
        } else {
            // Only the viewer's own cards, in the order they arrive.
            j["hand"] = json::array();
            for (const Card& c : e.cards)
                if (!rules::isBlank(c)) j["hand"].push_back(cardJson(c));
        }
        break;
    case rules::EventKind::CardHidden:
    case rules::EventKind::HiddenCardRevealed:
    case rules::EventKind::TrumpFixed:
    case rules::EventKind::CardPlayed:
        j["type"] = e.kind == rules::EventKind::CardHidden           ? "hidden"
                    : e.kind == rules::EventKind::HiddenCardRevealed ? "revealed"
                    : e.kind == rules::EventKind::TrumpFixed         ? "trump"
                                                                     : "played";
        // The four kinds share one shape, a seat and a card, and differ only by the type name.
        j["seat"] = e.seat;
        // Only the hider sees its hidden card: to the others it is blank here.
        if (!rules::isBlank(e.card) || e.kind != rules::EventKind::CardHidden) j["card"] = cardJson(e.card);
        // The suit is spelled out for the clients; gameEventFrom ignores it and takes the suit
        // from the card.
        if (e.kind == rules::EventKind::TrumpFixed) j["suit"] = suitName(e.card.mSymbol);
        break;
    case rules::EventKind::TrickWon:
        j["type"] = "trick";
        j["seat"] = e.seat;
        j["mindis"] = e.mindiCount;
        j["score"] = scoreJson(e.score);
        break;
    case rules::EventKind::GameOver:
        j["type"] = "over";
        j["won"] = e.won;  // seats 0 and 2 won
        j["score"] = scoreJson(e.score);
        break;
    }
    return j;
}

std::optional<rules::Event> gameEventFrom(const json& j) {
    // Reads the kFull form written by gameEventJson. A type that is no game event, such as
    // "joined" or "next", gives nullopt, and adopt then treats the row as a table event, so the
    // two sets of type names must not overlap.
    const std::string type = j.at("type");
    rules::Event e;
    auto cards = [&](const char* key) {
        std::vector<Card> out;
        // A null in the list becomes a default Card instead of being skipped, which keeps the
        // other cards at their positions.
        for (const json& c : j.at(key)) out.push_back(cardFrom(c).value_or(Card{}));
        return out;
    };
    if (type == "draw") {
        e.kind = rules::EventKind::FirstTurnDrawn;
        e.seat = j.at("first");
        e.cards = cards("cards");
    } else if (type == "deal") {
        e.kind = rules::EventKind::Dealt;
        e.seat = j.at("first");
        e.cards = cards("cards");
    } else if (type == "hidden" || type == "revealed" || type == "trump" || type == "played") {
        e.kind = type == "hidden"     ? rules::EventKind::CardHidden
                 : type == "revealed" ? rules::EventKind::HiddenCardRevealed
                 : type == "trump"    ? rules::EventKind::TrumpFixed
                                      : rules::EventKind::CardPlayed;
        e.seat = j.at("seat");
        e.card = cardFrom(j.at("card")).value_or(Card{});
    } else if (type == "trick") {
        e.kind = rules::EventKind::TrickWon;
        e.seat = j.at("seat");
        e.mindiCount = j.at("mindis");
        e.score = scoreFrom(j.at("score"));
    } else if (type == "over") {
        e.kind = rules::EventKind::GameOver;
        e.won = j.at("won");
        e.score = scoreFrom(j.at("score"));
    } else {
        return std::nullopt;
    }
    return e;
}

// ---- Chance from the kernel's random source ----

// Uniform in [0, bound).
std::size_t uniform(std::size_t bound) {
    // The largest multiple of bound that fits; values from there up are drawn again, since keeping
    // them would favour the small remainders. For bound 10, UINT64_MAX ends in 5, so its last six
    // values are redrawn and each digit stays equally likely. bound must not be 0.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t v = 0;
    do randomBytes(&v, sizeof v);
    while (v >= limit);
    return std::size_t(v % bound);
}

std::vector<Card> shuffledShoe() {
    std::vector<Card> shoe;
    for (int i = 0; i < rules::CARDS_PER_PACK; ++i) shoe.push_back(rules::cardAtShoeIndex(i));
    // Fisher-Yates: position i swaps with one of the positions 0 to i, itself included. Leaving
    // itself out, with uniform(i), would make some orders impossible.
    for (std::size_t i = shoe.size() - 1; i > 0; --i) std::swap(shoe[i], shoe[uniform(i + 1)]);
    return shoe;
}

rules::Move secureDraw() {
    std::vector<Card> picked;
    // Walks a freshly shuffled pack and takes one card per seat, passing over those that
    // repeatsDrawnFace rejects against the cards already picked.
    for (const Card& c : shuffledShoe()) {
        if (picked.size() == std::size_t(kSeats)) break;
        if (!rules::repeatsDrawnFace(picked, c)) picked.push_back(c);
    }
    return rules::Move::draw(std::move(picked));
}

// The deal gets a new shuffle and owes nothing to the order used for the draw.
rules::Move secureDeal() { return rules::Move::deal(shuffledShoe()); }

// The computer's choice draws its hidden card from the engine's one random stream, which is not
// made for threads.
std::mutex computerMutex;
rules::Move fixedChoice(const rules::TableGame& game, int seat) {
    // Held over the whole choice, so tables that move at the same moment take turns here. The
    // computer is handed the seat's own view of the game, not the game itself.
    std::lock_guard lock(computerMutex);
    return rules::computerMove(game.view(seat));
}

// A hide or a play names its card by suit and face; the game gets the hand's own record of it.
rules::Move ownRecord(const rules::TableGame& game, rules::Move m) {
    // Other kinds of move carry no card from a hand and pass through unchanged.
    if (m.kind != rules::MoveKind::Hide && m.kind != rules::MoveKind::Play) return m;
    // Guards the hand lookup; a move with a seat out of range is left for the game to refuse.
    if (m.seat < 0 || m.seat >= kSeats) return m;
    // When the hand does not hold the card, the move keeps the caller's version and the legality
    // check that follows decides. Both live moves and the replay in adopt come through here.
    for (const Card& c : game.hand(m.seat))
        if (rules::sameCard(c, m.card)) m.card = c;
    return m;
}

// The store and the seats keep this hash; the token itself goes out once, in the reply to create
// or join.
std::string tokenHash(const std::string& token) { return sha256Hex(token); }

std::string newToken() { return randomHex(16); }

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // Copies, because the view may point into a string that ends with the caller's expression.
    return std::string(s);
}

// The body as a JSON object, or the refusal it earns.
std::optional<json> parseBody(std::string_view body, Answer& refusal) {
    // Checked before parsing, so an oversized body costs no parsing work.
    if (body.size() > kMaxBody) {
        refusal = error(413, "the request body is larger than 4 KiB");
        return std::nullopt;
    }
    // An empty body counts as {}, so a missing field is reported by name later. With exceptions
    // turned off, bad JSON comes back as a discarded value, which the next test catches together
    // with arrays and plain values.
    json j = json::parse(body.empty() ? std::string_view("{}") : body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        refusal = error(400, "the body must be a JSON object");
        return std::nullopt;
    }
    return j;
}

std::optional<std::string> playerName(const json& body, Answer& refusal) {
    const auto it = body.find("name");
    if (it == body.end() || !it->is_string()) {
        refusal = error(422, "name is missing");
        return std::nullopt;
    }
    // Trimmed before it is measured, so blanks around a name do not count towards the limit.
    std::string name = trimmed(it->get<std::string>());
    // The limit is in bytes, not characters: thirteen two-byte letters make 26 bytes and are
    // refused.
    if (name.size() > 24 || !validName(name)) {
        refusal = error(422, "a name is 1 to 24 bytes of printable UTF-8");
        return std::nullopt;
    }
    return name;
}

const char* const kComputerNames[kSeats] = {"Computer 1", "Computer 2", "Computer 3", "Computer 4"};

// Friends join across the table first, so two friends are partners.
constexpr std::array<int, 3> kJoinOrder = {2, 1, 3};

}  // namespace

std::string newCode() {
    // Each character is drawn separately with uniform, so the codes of this length are equally
    // likely. Whether a code is already taken is found out by create, when it inserts the table.
    std::string code;
    while (code.size() < kCodeLength) code += kCodeAlphabet[uniform(kCodeAlphabet.size())];
    return code;
}

std::string normaliseCode(std::string_view code) {
    // An empty result means that no table can have this code, and find then skips both the memory
    // lookup and the store.
    if (code.size() != kCodeLength) return "";
    std::string out;
    for (char c : code) {
        // Folded to upper case before the alphabet is searched, so players may type a code in
        // either case.
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (kCodeAlphabet.find(c) == std::string_view::npos) return "";
        out += c;
    }
    return out;
}

// ---- A table in memory ----

struct Hub::Table {
    // Moves one way: Open while friends join, Playing once started, Ended for good. An Open table
    // may also go straight to Ended.
    enum class State { Open, Playing, Ended };
    // taken says the seat has a player of either sort, human that a person joined it. away can be
    // undone by that person's next poll or move; left cannot.
    struct Seat {
        bool taken = false;
        bool human = false;
        bool away = false;
        bool left = false;
        std::string name;
        std::string tokenSha256;
        // False for computers, and for humans who are away or have left: advance plays for such a
        // seat.
        bool present() const { return human && !away && !left; }
    };
    // Either shown or game holds the event, and eventFor looks at game first. The number is kept
    // apart and put into the JSON when it is sent.
    struct Entry {
        std::int64_t n = 0;
        json shown;                      // the event for every seat, when it holds nothing hidden
        std::optional<rules::Event> game;  // a game event: shown per seat
    };
    // A poll that has been held back. The pointer does not own the waiter, so the wait must be
    // removed, by an answer or by cancel, before the waiter goes away.
    struct Wait {
        Waiter* waiter;
        int seat;
        std::int64_t after;
        std::int64_t deadline;
    };
    // What a change works on: a copy, so a failed write leaves the table as it was.
    struct Core {
        State state = State::Open;
        std::array<Seat, kSeats> seats;
        rules::TableGame game{rules::TableGame::Options{}};
        int gameNumber = 0;
        std::int64_t turnStartedMs = 0;
        // 0 means that no finished game has been stamped yet; advance relies on it to set the time
        // once, and nextGame clears it.
        std::int64_t overAtMs = 0;
        // Which seats have asked for the next deal since the game ended.
        std::array<bool, kSeats> ready{};
    };

    // Guards the fields below once the table is in the hub's map. Take it before tablesMutex_ or
    // waitersMutex_ and never while holding one of them: tick takes them in this order, and the
    // reverse could deadlock.
    std::mutex mutex;
    std::string code;
    int mode = rules::CUT_MODE;
    Core core;
    std::vector<Entry> entries;
    std::vector<Wait> waits;
    std::int64_t lastHumanMs = 0;
    std::int64_t endedAtMs = 0;
    // Set under the mutex. A request that found the table just before it was dropped still holds a
    // pointer to it, and learns from this flag that it must not use it.
    bool gone = false;  // dropped from this node: its requests go elsewhere

    // Events are numbered from 1 without gaps, so event n sits at index n - 1 and the count is
    // also the last number.
    std::int64_t last() const { return std::int64_t(entries.size()); }

    json eventFor(const Entry& e, int seat) const {
        // A game event is turned into JSON anew for each seat, because what it shows depends on
        // who asks.
        json j = e.game ? gameEventJson(*e.game, seat) : e.shown;
        j["n"] = e.n;
        return j;
    }

    json eventsFor(int seat, std::int64_t after) const {
        json list = json::array();
        // The number of the last event seen is also the index of the first unseen one: with 5
        // entries and after = 3, indexes 3 and 4 give events 4 and 5. A value past the end gives
        // an empty list.
        for (std::size_t i = std::size_t(std::max<std::int64_t>(after, 0)); i < entries.size(); ++i)
            list.push_back(eventFor(entries[i], seat));
        return {{"events", std::move(list)}, {"last", last()}};
    }

    int seatOf(const std::string& token) const {
        if (token.empty()) return -1;
        const std::string sha = tokenHash(token);
        // A seat that was left no longer matches, so its token stops working from then on.
        for (int s = 0; s < kSeats; ++s)
            if (core.seats[std::size_t(s)].taken && !core.seats[std::size_t(s)].left &&
                core.seats[std::size_t(s)].tokenSha256 == sha)
                return s;
        return -1;
    }
};

namespace {

// One change to one table: built on a copy of its core, written, then made the table's.
struct Step {
    // The caller must hold this table's mutex from the making of the Step until commit, or another
    // change could use the same event numbers. In create the table is not yet shared, so no lock
    // is needed there.
    Hub::Table& table;
    Hub::Table::Core core;
    std::vector<Hub::Table::Entry> entries;
    TableChange change;
    std::int64_t nowMs;

    Step(Hub::Table& t, std::int64_t now) : table(t), core(t.core), nowMs(now) { change.code = t.code; }

    // Counts the events still pending in this step: on a table with 7 events, the first added is 8
    // and the next 9.
    std::int64_t nextN() const { return table.last() + std::int64_t(entries.size()) + 1; }

    void add(json shown) {
        const std::int64_t n = nextN();
        // The stored copy carries its number inside the JSON; the copy in memory goes without,
        // because eventFor adds it. adopt strips it again for the same reason.
        json stored = shown;
        stored["n"] = n;
        change.events.push_back({n, nowMs / 1000, stored.dump()});
        entries.push_back({n, std::move(shown), std::nullopt});
    }
    void addGame(const rules::Event& e) {
        const std::int64_t n = nextN();
        // Stored in full, hidden cards included, while the entry in memory keeps the event itself
        // so that each seat can be given its own view.
        json stored = gameEventJson(e, kFull);
        stored["n"] = n;
        change.events.push_back({n, nowMs / 1000, stored.dump()});
        entries.push_back({n, json(), e});
    }
    bool apply(const rules::Move& move) {
        std::vector<rules::Event> events;
        // A refused move adds no events and returns false. An accepted one may bring several, such
        // as a card played and then the trick it wins.
        if (!core.game.apply(move, events)) return false;
        for (const rules::Event& e : events) addGame(e);
        return true;
    }
    bool humanTurn() const {
        const int s = core.game.toMove();
        return s >= 0 && s < kSeats && core.seats[std::size_t(s)].present();
    }

    // Plays on until a present human is to move or the game is over.
    void advance() {
        // One request can therefore add a long run of events, with computer cards, tricks and a
        // new deal together. They belong to the same step and are written together.
        while (!core.game.isOver()) {
            const int s = core.game.toMove();
            if (s == rules::CHANCE) {
                // The server makes the chance moves itself: the draw for the first turn in the
                // Draw phase, a shuffled deal otherwise.
                if (!apply(core.game.phase() == rules::Phase::Draw ? secureDraw() : secureDeal())) return;
            } else if (s >= 0 && s < kSeats && !core.seats[std::size_t(s)].present()) {
                if (!apply(fixedChoice(core.game, s))) return;
            } else {
                // The away clock of the player to move starts here. If that player was already to
                // move, the clock starts afresh.
                core.turnStartedMs = nowMs;
                return;
            }
        }
        // Stamped only the first time the loop finds the game over, so later calls do not push the
        // next deal back.
        if (core.overAtMs == 0) {
            core.overAtMs = nowMs;
            core.ready = {};
        }
    }

    void nextGame() {
        core.game = core.game.nextGame();
        core.gameNumber += 1;
        core.overAtMs = 0;
        core.ready = {};
        // Must come before the events of the new deal: on replay "next" switches to the new game,
        // and the deal would otherwise be applied to the finished one.
        add({{"type", "next"}, {"game", core.gameNumber}});
        advance();
    }

    void end(const char* why) {
        core.state = Hub::Table::State::Ended;
        add({{"type", "ended"}, {"why", why}});
        // The store keeps times in seconds, the hub in milliseconds.
        change.endedAt = nowMs / 1000;
    }
};

json startedJson(const Hub::Table::Core& core) {
    json seats = json::array();
    // The names of computer seats are recorded only here, since those seats have no "joined"
    // event; adopt reads them back from this list.
    for (int s = 0; s < kSeats; ++s)
        seats.push_back({{"seat", s}, {"name", core.seats[std::size_t(s)].name}, {"human", core.seats[std::size_t(s)].human}});
    return {{"type", "started"}, {"seats", seats}};
}

}  // namespace

// ---- The hub ----

void StorePool::open(const std::string& db, int size) {
    for (int i = 0; i < size; ++i) idle_.push_back(openTableStore(db));
}

StorePool::Held StorePool::take() {
    std::unique_lock lock(mutex_);
    // Waits with no time limit, so a thread that already holds the only store of a pool of one
    // must not take another.
    free_.wait(lock, [this] { return !idle_.empty(); });
    std::unique_ptr<TableStore> store = std::move(idle_.back());
    idle_.pop_back();
    return Held(*this, std::move(store));
}

void StorePool::give(std::unique_ptr<TableStore> store) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(store));
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    free_.notify_one();
}

Hub::Hub(HubOptions options)
    : options_(std::move(options)),
      guesses_(options_.guessBurst, options_.guessRefillMs),
      creates_(options_.createBurst, options_.createRefillMs) {
    // Leases matter only when several nodes share one database, which takes both a Postgres URL
    // and a name for this node.
    shared_ = isPostgresUrl(options_.db) && !options_.node.empty();
}

Hub::~Hub() { shutdown(); }

std::int64_t Hub::now() const {
    // A clock given in the options replaces the system clock, and with it each deadline in the
    // hub.
    if (options_.clockMs) return options_.clockMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::size_t Hub::liveTables() const {
    std::lock_guard lock(tablesMutex_);
    return tables_.size();
}

void Hub::start() {
    // Other databases get a single store, so their reads and writes queue up in take.
    stores_.open(options_.db, isPostgresUrl(options_.db) ? 8 : 1);
    stores_.take()->createSchema();
    // A store of its own, outside the pool, so that checkpoints do not keep requests waiting.
    if (!isPostgresUrl(options_.db)) checkpointer_ = openTableStore(options_.db);
    std::vector<std::string> codes;
    {
        // The block gives the store back before adopt takes one; with a pool of one, keeping it
        // would wait forever.
        auto store = stores_.take();
        codes = store->liveCodes();
    }
    for (const std::string& code : codes) {
        std::shared_ptr<Table> t = adopt(code);
        // A table held by another node, or one that cannot be replayed, is left out here; find
        // tries adopt again when somebody asks for it.
        if (t) {
            std::lock_guard lock(tablesMutex_);
            tables_[code] = t;
        }
    }
}

void Hub::announce(const std::string& url) {
    options_.publicUrl = url;
    if (!shared_) return;
    // start must have run first: until the pool is filled, take has nothing to hand out and keeps
    // waiting.
    auto store = stores_.take();
    store->announceNode(options_.node, url);
}

// Rebuilds a table from its stored events, when this node may serve it; nullptr otherwise.
std::shared_ptr<Hub::Table> Hub::adopt(const std::string& code) {
    const std::int64_t nowMs = now();
    std::optional<StoredTable> stored;
    {
        auto store = stores_.take();
        if (shared_) {
            // The lease comes before the load. Read the other way round, the node that held the
            // table could add events after they were loaded, and this copy would be out of date.
            const Lease l = store->takeLease(code, options_.node, nowMs, nowMs + kLeaseMs);
            if (l.owner != options_.node) return nullptr;
        }
        stored = store->load(code);
    }
    if (!stored) return nullptr;
    auto t = std::make_shared<Table>();
    t->code = code;
    t->mode = stored->mode;
    Table::Core& core = t->core;
    core.game = rules::TableGame(rules::TableGame::Options{stored->mode, 1, rules::NO_SEAT});
    // The token hashes come from the seat rows, not from the events; names and states are filled
    // in by the replay.
    for (const StoredSeat& s : stored->seats) core.seats[std::size_t(s.seat)].tokenSha256 = s.tokenSha256;
    try {
        for (const StoredEvent& row : stored->events) {
            const json j = json::parse(row.body);
            const std::string type = j.at("type");
            Table::Entry entry{row.n, json(), std::nullopt};
            if (std::optional<rules::Event> e = gameEventFrom(j)) {
                // Only events that stand for a move are applied. The others, kept just as entries,
                // are results that the game works out again from those moves.
                if (std::optional<rules::Move> m = e->move()) {
                    // An empty result means the game refused the move. The stored history does not
                    // fit the rules then, and the table is given up instead of being resumed half
                    // right.
                    if (core.game.apply(ownRecord(core.game, *m)).empty()) throw std::runtime_error("event " + std::to_string(row.n) + " is not legal");
                }
                entry.game = std::move(*e);
            } else {
                entry.shown = j;
                entry.shown.erase("n");
                // Events without a seat give -1 and so a null pointer, which the branches that
                // touch a seat test for.
                const int seat = j.value("seat", -1);
                Table::Seat* s = seat >= 0 && seat < kSeats ? &core.seats[std::size_t(seat)] : nullptr;
                if (type == "joined" && s) {
                    s->taken = s->human = true;
                    s->name = j.at("name");
                } else if (type == "started") {
                    core.state = Table::State::Playing;
                    for (const json& seatJson : j.at("seats")) {
                        Table::Seat& x = core.seats[std::size_t(seatJson.at("seat").get<int>())];
                        // human stays as "joined" left it, so the seats filled at the start come
                        // back as computers.
                        x.taken = true;
                        x.name = seatJson.at("name");
                    }
                } else if (type == "away" && s) {
                    s->away = true;
                } else if (type == "back" && s) {
                    s->away = false;
                } else if (type == "left" && s) {
                    s->left = true;
                } else if (type == "next") {
                    core.game = core.game.nextGame();
                    core.gameNumber = j.at("game");
                } else if (type == "ended") {
                    core.state = Table::State::Ended;
                    // Back from seconds to milliseconds. The real end time is kept, so tick soon
                    // drops an old table that was loaded for one late request.
                    t->endedAtMs = row.at * 1000;
                }
            }
            t->entries.push_back(std::move(entry));
        }
    } catch (const std::exception& e) {
        std::cerr << "mindi-server: table " << code << " cannot be resumed: " << e.what() << "\n";
        return nullptr;
    }
    // The clocks start again: nobody is away for the time the server was down.
    t->lastHumanMs = nowMs;
    core.turnStartedMs = nowMs;
    // advance has not run on this copy, so the pause before the next deal is started by hand.
    if (core.game.isOver()) core.overAtMs = nowMs;
    return t;
}

std::shared_ptr<Hub::Table> Hub::find(const Caller& caller, const std::string& rawCode, Answer& refusal) {
    const std::int64_t nowMs = now();
    // Only looks at the allowance; it is charged below, when no table is found. An address that
    // has used it up is refused even with a correct code, or the two replies would still tell
    // right guesses from wrong ones.
    if (!guesses_.allowed(caller.address, nowMs)) {
        refusal = error(429, "too many unknown table codes from this address; wait a minute");
        return nullptr;
    }
    const std::string code = normaliseCode(rawCode);
    std::shared_ptr<Table> t;
    if (!code.empty()) {
        {
            std::lock_guard lock(tablesMutex_);
            if (auto it = tables_.find(code); it != tables_.end()) t = it->second;
        }
        if (!t) {
            // Ended and dropped from memory, or served until now by a node that is gone.
            t = adopt(code);
            if (t) {
                std::lock_guard lock(tablesMutex_);
                // Two requests may adopt the same code at once. try_emplace keeps the copy that
                // came first and both go on with it; two live copies would each hand out the same
                // event numbers.
                auto [it, fresh] = tables_.try_emplace(code, t);
                t = it->second;
            } else if (shared_) {
                auto store = stores_.take();
                const Lease l = store->lease(code);
                // The table exists but lives elsewhere, so the caller is sent to that node and no
                // guess is charged. Without a known address for the node, it falls through to the
                // 404.
                if (!l.owner.empty() && l.owner != options_.node) {
                    const std::string url = store->nodeUrl(l.owner);
                    if (!url.empty()) {
                        refusal = error(307, "the table is served by another node");
                        refusal.location = url;
                        return nullptr;
                    }
                }
            }
        }
    }
    if (!t) {
        // Malformed codes end up here as well and cost as much as unknown ones.
        guesses_.take(caller.address, nowMs);
        refusal = error(404, "no table has that code");
    }
    return t;
}

namespace {

// Writes a step and makes it the table's; false (with the refusal) when the store fails.
bool commit(StorePool& stores, Step& step, Answer& refusal) {
    // A step can change the core without any event, as when one player asks for the next deal
    // while others have not; that is kept in memory only.
    if (!step.change.events.empty() || !step.change.seats.empty()) {
        try {
            // Written before the table in memory changes. If the write throws, the step is simply
            // discarded and the players have seen nothing that was not saved.
            stores.take()->record(step.change);
        } catch (const std::exception& e) {
            std::cerr << "mindi-server: table " << step.table.code << ": " << e.what() << "\n";
            refusal = error(503, "the table could not be saved; try again");
            return false;
        }
    }
    // The step is used up by this; another change to the table needs a new Step.
    step.table.core = std::move(step.core);
    for (auto& e : step.entries) step.table.entries.push_back(std::move(e));
    return true;
}

}  // namespace

// The caller holds the table's mutex. Waits that have seen the newest event are kept, unless the
// table has ended, when nothing more can come.
void Hub::wakeAll(Table& t) {
    std::vector<Table::Wait> still;
    for (const Table::Wait& w : t.waits) {
        if (t.last() > w.after || t.core.state == Table::State::Ended) {
            {
                std::lock_guard lock(waitersMutex_);
                // Taken off the list before it is answered, so a later cancel finds nothing left
                // to do for it.
                waiting_.erase(w.waiter);
            }
            w.waiter->wake(ok(t.eventsFor(w.seat, w.after)));
        } else {
            still.push_back(w);
        }
    }
    t.waits = std::move(still);
}

Answer Hub::create(const Caller& caller, std::string_view body) {
    Answer refusal;
    const std::optional<json> j = parseBody(body, refusal);
    if (!j) return refusal;
    const std::string mode = j->value("mode", "");
    if (mode != "cut" && mode != "hide") return error(422, "mode must be \"cut\" or \"hide\"");
    const std::optional<std::string> name = playerName(*j, refusal);
    if (!name) return refusal;
    const std::int64_t nowMs = now();
    // Charged only after the body has proved valid, so a mistyped request does not use up an
    // address's allowance.
    if (!creates_.take(caller.address, nowMs)) return error(429, "too many new tables from this address; wait a minute");

    auto t = std::make_shared<Table>();
    t->mode = mode == "cut" ? rules::CUT_MODE : rules::HIDE_MODE;
    t->core.game = rules::TableGame(rules::TableGame::Options{t->mode, 1, rules::NO_SEAT});
    t->lastHumanMs = nowMs;
    const std::string token = newToken();
    for (int attempt = 0; attempt < 8; ++attempt) {
        t->code = newCode();
        // Built afresh for each attempt, because a Step copies the code into its change when it is
        // made.
        Step step(*t, nowMs);
        Table::Seat& seat = step.core.seats[0];
        seat.taken = seat.human = true;
        seat.name = *name;
        seat.tokenSha256 = tokenHash(token);
        step.change.seats.push_back({0, seat.tokenSha256});
        step.add({{"type", "created"}, {"mode", mode}});
        step.add({{"type", "joined"}, {"seat", 0}, {"name", *name}});
        bool made = false;
        try {
            // createTable takes the place of commit here: the table and its first events go in
            // with one call, which reports false when the code exists.
            auto store = stores_.take();
            made = store->createTable(t->code, t->mode, nowMs / 1000, step.change);
        } catch (const std::exception& e) {
            std::cerr << "mindi-server: new table: " << e.what() << "\n";
            return error(503, "the table could not be saved; try again");
        }
        if (!made) continue;  // the code was taken
        if (shared_) {
            auto store = stores_.take();
            store->takeLease(t->code, options_.node, nowMs, nowMs + kLeaseMs);
        }
        // Nobody else can reach the table until it enters the map below, so it is filled without
        // taking its mutex.
        t->core = std::move(step.core);
        for (auto& e : step.entries) t->entries.push_back(std::move(e));
        {
            std::lock_guard lock(tablesMutex_);
            tables_[t->code] = t;
        }
        return ok({{"code", t->code}, {"seat", 0}, {"seat_token", token}});
    }
    return error(503, "no free table code; try again");
}

Answer Hub::join(const Caller& caller, const std::string& code, std::string_view body) {
    Answer refusal;
    const std::optional<json> j = parseBody(body, refusal);
    if (!j) return refusal;
    const std::optional<std::string> name = playerName(*j, refusal);
    if (!name) return refusal;
    std::shared_ptr<Table> t = find(caller, code, refusal);
    if (!t) return refusal;
    // Held from the choice of seat to the commit, so two friends who join together cannot be given
    // the same seat.
    std::lock_guard lock(t->mutex);
    if (t->gone) return error(503, "the table moved; try again");
    if (t->core.state == Table::State::Ended) return error(409, "the table has ended");
    if (t->core.state == Table::State::Playing) return error(409, "the table has started");
    int seat = -1;
    // With the creator in seat 0, the next player gets seat 2, the third seat 1 and the fourth
    // seat 3.
    for (int s : kJoinOrder)
        if (!t->core.seats[std::size_t(s)].taken) {
            seat = s;
            break;
        }
    if (seat < 0) return error(409, "the table is full");
    const std::int64_t nowMs = now();
    Step step(*t, nowMs);
    const std::string token = newToken();
    Table::Seat& s = step.core.seats[std::size_t(seat)];
    s.taken = s.human = true;
    s.name = *name;
    s.tokenSha256 = tokenHash(token);
    step.change.seats.push_back({seat, s.tokenSha256});
    step.add({{"type", "joined"}, {"seat", seat}, {"name", *name}});
    if (!commit(stores_, step, refusal)) return refusal;
    t->lastHumanMs = nowMs;
    wakeAll(*t);
    return ok({{"code", t->code}, {"seat", seat}, {"seat_token", token}});
}

namespace {

// A seat's request: the seat, or the refusal. Takes an away seat back.
int authorise(Hub::Table& t, const Caller& caller, Answer& refusal) {
    // Only looks the seat up; clearing the away flag is left to move and events, which record it
    // as an event.
    const int seat = t.seatOf(caller.token);
    if (seat < 0) {
        refusal = error(401, caller.token.empty() ? "a seat token is needed (Authorization: Bearer ...)"
                                                  : "that seat token does not sit at this table");
    }
    return seat;
}

}  // namespace

int Hub::seated(const Caller& caller, const std::string& code, std::shared_ptr<Table>& t,
                std::unique_lock<std::mutex>& lock, Answer& refusal) {
    t = find(caller, code, refusal);
    if (!t) return -1;
    // The lock is handed to the caller along with the table. Callers declare t before lock, so the
    // lock is released before their hold on the table ends.
    lock = std::unique_lock(t->mutex);
    // Tested only once the lock is held, because tick may have given the table up since find
    // returned it.
    if (t->gone) {
        refusal = error(503, "the table moved; try again");
        return -1;
    }
    return authorise(*t, caller, refusal);
}

Answer Hub::startTable(const Caller& caller, const std::string& code) {
    Answer refusal;
    std::shared_ptr<Table> t;
    std::unique_lock<std::mutex> lock;
    const int seat = seated(caller, code, t, lock, refusal);
    if (seat < 0) return refusal;
    if (seat != 0) return error(403, "only the table's creator can start it");
    if (t->core.state != Table::State::Open) return error(409, "the table has already started");
    const std::int64_t nowMs = now();
    Step step(*t, nowMs);
    // Names follow the order of the empty seats: if seats 0 and 2 are taken, seat 1 becomes
    // "Computer 1" and seat 3 "Computer 2".
    int computer = 0;
    for (Table::Seat& s : step.core.seats) {
        if (!s.taken) {
            s.taken = true;
            s.name = kComputerNames[computer++];
        }
    }
    step.core.state = Table::State::Playing;
    step.add(startedJson(step.core));
    // Draws, deals and lets the computers move up to the first decision of a present human, all in
    // the same step as "started".
    step.advance();
    if (!commit(stores_, step, refusal)) return refusal;
    t->lastHumanMs = nowMs;
    wakeAll(*t);
    return ok({{"last", t->last()}});
}

namespace {

// Why `card` may not be played now, in words, for the 422 reply.
std::string whyNot(const rules::TableGame& game, int seat, const Card& card) {
    // Called once a card has been found illegal. The tests run from the most basic reason to the
    // most special, and the first that fits is the one reported.
    const rules::SeatView v = game.view(seat);
    const bool held = std::any_of(v.hand.begin(), v.hand.end(), [&](const Card& c) { return rules::sameCard(c, card); });
    if (!held) return card.toString() + " is not in your hand";
    if (v.phase == rules::Phase::Hide) return "hide one card of your hand";
    for (const rules::Move& m : game.legalMoves(seat))
        if (m.kind == rules::MoveKind::Reveal) return "you cannot follow suit: reveal the hidden card first";
    if (v.mustTrump) return "you brought the trump out: play a trump";
    if (!v.current.empty()) {
        // The first card of the current trick sets the suit to follow.
        const CardSymbols led = v.current.cards[0].mSymbol;
        if (card.mSymbol != led) return "follow the suit that was led (" + suitName(led) + ")";
    }
    return card.toString() + " may not be played now";
}

}  // namespace

Answer Hub::move(const Caller& caller, const std::string& code, std::string_view body) {
    Answer refusal;
    const std::optional<json> j = parseBody(body, refusal);
    if (!j) return refusal;
    std::shared_ptr<Table> t;
    std::unique_lock<std::mutex> lock;
    const int seat = seated(caller, code, t, lock, refusal);
    if (seat < 0) return refusal;
    const std::int64_t nowMs = now();
    // Even a move that is refused below shows that somebody is there, and puts off the idle end.
    t->lastHumanMs = nowMs;
    const auto n = j->find("n");
    if (n == j->end() || !n->is_number_integer()) return error(400, "n, the last event seen, is missing");
    const bool hasCard = j->contains("card"), draw = j->value("draw", false), reveal = j->value("reveal", false);
    // Exactly one of the three must be asked for. "draw": false counts as absent, so it may stand
    // beside a card.
    if (int(hasCard) + int(draw) + int(reveal) != 1) return error(400, "a move is one of card, draw or reveal");
    std::optional<Card> card;
    if (hasCard && !(card = cardFrom(j->at("card")))) return error(400, "card must name a card such as \"H10\" or \"S1\"");

    if (t->core.state == Table::State::Ended) return error(409, "the table has ended");
    if (t->core.state == Table::State::Open) return error(409, "the table has not started");
    // A move must be based on the latest event. If a client sends n = 12 twice and the first card
    // is accepted, the table is at 13 or later and the repeat is refused instead of being played
    // as a new move.
    if (n->get<std::int64_t>() != t->last())
        return error(409, "stale n: the table is at event " + std::to_string(t->last()));
    if (t->core.seats[std::size_t(seat)].away) {
        // The seat is taken back whatever becomes of the move.
        Step back(*t, nowMs);
        // Saved as a step of its own, after n was checked: if the table was at 12, "back" becomes
        // 13 and the move's own events start at 14.
        back.core.seats[std::size_t(seat)].away = false;
        back.add({{"type", "back"}, {"seat", seat}});
        if (!commit(stores_, back, refusal)) return refusal;
        wakeAll(*t);
    }
    Step step(*t, nowMs);
    if (draw) {
        // Asks for the next deal; it comes when every human has asked (or after a pause).
        if (!step.core.game.isOver()) return error(409, "the game is not over");
        step.core.ready[std::size_t(seat)] = true;
        bool all = true;
        // Players who are away or have left are not waited for, and neither are computers.
        for (int s = 0; s < kSeats; ++s)
            if (step.core.seats[std::size_t(s)].present() && !step.core.ready[std::size_t(s)]) all = false;
        if (all) step.nextGame();
    } else {
        if (step.core.game.toMove() != seat) return error(409, "it is not your turn");
        rules::Move m;
        if (reveal) {
            // The request names no kind for a card: during the Hide phase it is hidden, otherwise
            // it is played.
            m = rules::Move::reveal(seat);
        } else if (step.core.game.phase() == rules::Phase::Hide) {
            m = rules::Move::hide(seat, *card);
        } else {
            m = rules::Move::play(seat, *card);
        }
        // Comes before the legality test, so that the game compares its own record of the card.
        m = ownRecord(step.core.game, m);
        if (!step.core.game.isLegal(m)) {
            return error(422, reveal ? std::string("the hidden card cannot be called for now")
                                     : whyNot(step.core.game, seat, *card));
        }
        step.apply(m);
        // The answers of the computers join the player's card in one step, so either all of it is
        // saved or none.
        step.advance();
    }
    if (!commit(stores_, step, refusal)) return refusal;
    wakeAll(*t);
    return ok({{"last", t->last()}});
}

Answer Hub::leave(const Caller& caller, const std::string& code) {
    Answer refusal;
    std::shared_ptr<Table> t;
    std::unique_lock<std::mutex> lock;
    const int seat = seated(caller, code, t, lock, refusal);
    if (seat < 0) return refusal;
    if (t->core.state == Table::State::Ended) return ok({{"last", t->last()}});
    const std::int64_t nowMs = now();
    Step step(*t, nowMs);
    // Also makes the token useless, so leaving a second time gets a 401.
    step.core.seats[std::size_t(seat)].left = true;
    step.add({{"type", "left"}, {"seat", seat}});
    bool anyone = false;
    // Players who are away still count, since they may come back; the table ends when the last
    // human has left.
    for (const Table::Seat& s : step.core.seats) anyone = anyone || (s.human && !s.left);
    // Nobody else may start a table its creator left.
    if (!anyone || (seat == 0 && step.core.state == Table::State::Open)) {
        step.end("left");
    } else if (step.core.state == Table::State::Playing) {
        // If it was the leaver's turn, the computer takes over at once.
        step.advance();
    }
    if (!commit(stores_, step, refusal)) return refusal;
    wakeAll(*t);
    return ok({{"last", t->last()}});
}

// Returns an Answer when there is something to say now, or nullopt once the waiter is parked;
// wakeAll, tick or shutdown answers it then. With a null waiter the call does not wait.
std::optional<Answer> Hub::events(const Caller& caller, const std::string& code, std::int64_t after, Waiter* waiter) {
    Answer refusal;
    std::shared_ptr<Table> t;
    std::unique_lock<std::mutex> lock;
    const int seat = seated(caller, code, t, lock, refusal);
    if (seat < 0) return refusal;
    if (after < 0) return error(400, "after must be 0 or more");
    const std::int64_t nowMs = now();
    t->lastHumanMs = nowMs;
    if (t->core.seats[std::size_t(seat)].away && t->core.state == Table::State::Playing) {
        Step step(*t, nowMs);
        step.core.seats[std::size_t(seat)].away = false;
        step.add({{"type", "back"}, {"seat", seat}});
        if (!commit(stores_, step, refusal)) return refusal;
        // Everyone else hears of it; this request answers with it below.
        wakeAll(*t);
    }
    // Read under the table's lock. A poll parked just before shutdown is still found when shutdown
    // locks this table in its turn.
    if (t->last() > after || t->core.state == Table::State::Ended || waiter == nullptr || stopping_) {
        return ok(t->eventsFor(seat, after));
    }
    // Suspended before it is listed, and with the table still locked, so no wake can come before
    // the suspension.
    waiter->suspend();
    t->waits.push_back({waiter, seat, after, nowMs + options_.pollMs});
    std::lock_guard wl(waitersMutex_);
    waiting_[waiter] = t;
    return std::nullopt;
}

void Hub::cancel(Waiter* waiter) {
    std::shared_ptr<Table> t;
    {
        std::lock_guard wl(waitersMutex_);
        auto it = waiting_.find(waiter);
        if (it == waiting_.end()) return;
        // The waiters' lock is released before the table's is taken, to keep the lock order. If
        // the wait is answered in between, the erasures below find nothing and do no harm.
        t = it->second.lock();
    }
    if (!t) return;
    std::lock_guard lock(t->mutex);
    std::erase_if(t->waits, [&](const Table::Wait& w) { return w.waiter == waiter; });
    std::lock_guard wl(waitersMutex_);
    waiting_.erase(waiter);
}

void Hub::tick() {
    const std::int64_t nowMs = now();
    // Works on a copy of the list, so the map stays free for requests while tables are locked and
    // steps are saved.
    std::vector<std::shared_ptr<Table>> all;
    {
        std::lock_guard lock(tablesMutex_);
        all.reserve(tables_.size());
        for (auto& [code, t] : tables_) all.push_back(t);
    }
    std::vector<std::string> drop;
    for (const std::shared_ptr<Table>& t : all) {
        std::lock_guard lock(t->mutex);
        if (t->gone) continue;
        // Waits that reached their deadline answer with nothing new.
        std::vector<Table::Wait> still;
        for (const Table::Wait& w : t->waits) {
            if (w.deadline <= nowMs || stopping_) {
                {
                    std::lock_guard wl(waitersMutex_);
                    waiting_.erase(w.waiter);
                }
                w.waiter->wake(ok(t->eventsFor(w.seat, w.after)));
            } else {
                still.push_back(w);
            }
        }
        t->waits = std::move(still);
        if (t->core.state == Table::State::Ended) {
            // Kept in the store; in memory only while its players may still ask.
            if (nowMs - t->endedAtMs > options_.idleEndMs && t->waits.empty()) drop.push_back(t->code);
            continue;
        }
        // Most tables have nothing due: look before copying anything.
        const Table::Core& c = t->core;
        const int turn = c.game.toMove();
        const bool humanTurn = turn >= 0 && turn < kSeats && c.seats[std::size_t(turn)].present();
        // Repeats the conditions acted on below, and both must change together. With awayAfterMs
        // at 30000, a turn begun at 100000 is due from 130000 on.
        const bool due = nowMs - t->lastHumanMs >= options_.idleEndMs ||
                         (c.state == Table::State::Playing &&
                          (c.game.isOver() ? nowMs - c.overAtMs >= options_.nextGameMs
                                           : humanTurn && nowMs - c.turnStartedMs >= options_.awayAfterMs));
        if (!due) continue;
        Step step(*t, nowMs);
        // Comes first: a table nobody has touched for idleEndMs is ended, not dealt another game.
        if (nowMs - t->lastHumanMs >= options_.idleEndMs) {
            step.end("idle");
        } else if (t->core.state == Table::State::Playing) {
            rules::TableGame& g = step.core.game;
            if (g.isOver()) {
                if (nowMs - step.core.overAtMs >= options_.nextGameMs) step.nextGame();
            } else if (step.humanTurn() && nowMs - step.core.turnStartedMs >= options_.awayAfterMs) {
                const int s = g.toMove();
                step.core.seats[std::size_t(s)].away = true;
                step.add({{"type", "away"}, {"seat", s}});
                // The seat no longer counts as present, so the computer makes the overdue move in
                // the same step that marks the player away.
                step.advance();
            }
        }
        if (step.entries.empty()) continue;
        Answer refusal;
        // The table is unchanged after a failed write, so the same condition holds next time.
        if (!commit(stores_, step, refusal)) continue;  // tried again at the next tick
        if (t->core.state == Table::State::Ended) t->endedAtMs = nowMs;
        wakeAll(*t);
    }
    if (!drop.empty()) {
        // Codes are collected first and erased here, when no table is locked any more.
        std::lock_guard lock(tablesMutex_);
        for (const std::string& code : drop) tables_.erase(code);
    }
    // Renewed after a third of the lease, so a renewal can fail once and be repeated before the
    // lease runs out: a lease of 30 s would be renewed about every 10 s.
    if (shared_ && nowMs - lastRenew_ >= kLeaseMs / 3) {
        lastRenew_ = nowMs;
        for (const std::shared_ptr<Table>& t : all) {
            Lease l;
            try {
                auto store = stores_.take();
                l = store->takeLease(t->code, options_.node, nowMs, nowMs + kLeaseMs);
            } catch (const std::exception&) {
                // When the store fails, nothing is known about the owner, so the table stays in
                // service until the next renewal.
                continue;
            }
            if (l.owner != options_.node) {
                // Another node took it over while this one was not renewing: it is theirs now.
                std::lock_guard lock(t->mutex);
                t->gone = true;
                for (const Table::Wait& w : t->waits) {
                    {
                        std::lock_guard wl(waitersMutex_);
                        waiting_.erase(w.waiter);
                    }
                    // The client is told to try again; its next request no longer finds the table
                    // here and can be sent on to the new node.
                    w.waiter->wake(error(503, "the table moved; try again"));
                }
                t->waits.clear();
                std::lock_guard tl(tablesMutex_);
                tables_.erase(t->code);
            }
        }
    }
    if (checkpointer_ && nowMs - lastCheckpoint_ >= 1000) {
        lastCheckpoint_ = nowMs;
        checkpointer_->checkpoint();
    }
    if (nowMs - lastPurge_ >= 3600'000) {
        // Set before the work, so a purge that fails is repeated an hour later and not at each
        // tick.
        lastPurge_ = nowMs;
        guesses_.sweep(nowMs);
        creates_.sweep(nowMs);
        try {
            auto store = stores_.take();
            // The cutoff is in seconds, as are the end times that Step::end writes.
            store->purgeEndedBefore(nowMs / 1000 - kKeepSeconds);
        } catch (const std::exception& e) {
            std::cerr << "mindi-server: purge: " << e.what() << "\n";
        }
    }
}

void Hub::shutdown() {
    std::vector<std::shared_ptr<Table>> all;
    {
        std::lock_guard lock(tablesMutex_);
        // The destructor calls this too, so a second call must do nothing.
        if (stopping_) return;
        stopping_ = true;
        for (auto& [code, t] : tables_) all.push_back(t);
    }
    for (const std::shared_ptr<Table>& t : all) {
        std::lock_guard lock(t->mutex);
        for (const Table::Wait& w : t->waits) {
            {
                std::lock_guard wl(waitersMutex_);
                waiting_.erase(w.waiter);
            }
            // Polls end with an ordinary reply, usually an empty list of events, so that no waiter
            // is left suspended.
            w.waiter->wake(ok(t->eventsFor(w.seat, w.after)));
        }
        t->waits.clear();
    }
}

}  // namespace server::friends
