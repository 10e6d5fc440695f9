#pragma once
#include <array>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>

#include "table/expert_player.h"
#include "table/seat_view.h"
#include "table/table_game.h"

// Which computer seats the expert plays at this table, and its decisions, made on a worker
// thread so that a long one never holds up a frame. The seats' players keep their streams for
// the whole table visit, each seeded from the run's seed and its seat.
class ExpertSeats {
public:
    // ---- Launch options (set by the application shell); absent: the settings panel's ----
    static inline std::optional<rules::PlayerKind> sPartner;
    static inline std::optional<rules::PlayerKind> sOpponents;
    // The run's seed, which the game's random stream was seeded with.
    static inline std::uint64_t sSeed = 0;
    // True (tests, headless runs): a decision is waited for where it is due, so a seeded run
    // keeps its timing. False (a window): the table waits frame by frame instead.
    static inline bool sWaitInPlace = true;

    ExpertSeats() = default;
    ~ExpertSeats();
    // A copy (a component copied with its object) plays the same seats, afresh.
    ExpertSeats(const ExpertSeats& other) : partner_(other.partner_), opponents_(other.opponents_) {}
    ExpertSeats& operator=(const ExpertSeats& other);

    // partner: seat 2; opponents: seats 1 and 3. Opponents on the fixed choice are known to be.
    void configure(rules::PlayerKind partner, rules::PlayerKind opponents);
    bool plays(int seat) const;
    rules::PlayerKind partner() const { return partner_; }
    rules::PlayerKind opponents() const { return opponents_; }

    // Starts the decision for the view's seat (the human's seat too: the hint). One at a time.
    void start(const rules::SeatView& view);
    bool busy() const { return pending_.valid(); }
    bool ready() const;
    // The decision once ready (waits for it otherwise); absent when none was started.
    std::optional<rules::Move> take();

private:
    rules::ExpertPlayer& playerFor(int seat);

    rules::PlayerKind partner_ = rules::PlayerKind::Standard;
    rules::PlayerKind opponents_ = rules::PlayerKind::Standard;
    std::array<std::unique_ptr<rules::ExpertPlayer>, rules::NUM_OF_PLAYERS> players_;
    std::future<rules::Move> pending_;
};
