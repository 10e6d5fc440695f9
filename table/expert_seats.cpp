#include "table/expert_seats.h"

#include <chrono>

ExpertSeats::~ExpertSeats() {
    if (pending_.valid()) pending_.wait();
}

ExpertSeats& ExpertSeats::operator=(const ExpertSeats& other) {
    if (this != &other) {
        if (pending_.valid()) pending_.wait();
        pending_ = {};
        configure(other.partner_, other.opponents_);
    }
    return *this;
}

void ExpertSeats::configure(rules::PlayerKind partner, rules::PlayerKind opponents) {
    partner_ = partner;
    opponents_ = opponents;
    for (auto& p : players_) p.reset();
}

bool ExpertSeats::plays(int seat) const {
    if (seat == rules::TOP) return partner_ == rules::PlayerKind::Expert;
    if (seat == rules::LEFT || seat == rules::RIGHT) return opponents_ == rules::PlayerKind::Expert;
    return false;
}

rules::ExpertPlayer& ExpertSeats::playerFor(int seat) {
    auto& p = players_[std::size_t(seat)];
    if (!p) {
        rules::ExpertOptions options;
        // What an opponent on the fixed choice played tells what it holds; the human and an
        // expert are read by their voids alone.
        for (int o = 0; o < rules::NUM_OF_PLAYERS; ++o)
            options.fixedChoiceSeats[std::size_t(o)] =
                rules::isOurTeam(o) != rules::isOurTeam(seat) && o != rules::YOU && !plays(o);
        p = std::make_unique<rules::ExpertPlayer>(rules::mixSeed(sSeed ^ rules::mixSeed(std::uint64_t(seat) + 1)), options);
    }
    return *p;
}

void ExpertSeats::start(const rules::SeatView& view) {
    if (pending_.valid() || view.seat < 0 || view.seat >= rules::NUM_OF_PLAYERS) return;
    rules::ExpertPlayer* player = &playerFor(view.seat);
    // A hide draws from the game's own stream: only the main thread may.
    if (sWaitInPlace || view.phase != rules::Phase::Play) {
        std::promise<rules::Move> done;
        done.set_value(player->choose(view));
        pending_ = done.get_future();
        return;
    }
    // The view is copied in: the worker shares nothing with the table but the player itself,
    // which nothing else touches until its decision is taken.
    pending_ = std::async(std::launch::async, [player, view] { return player->choose(view); });
}

bool ExpertSeats::ready() const {
    return pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::optional<rules::Move> ExpertSeats::take() {
    if (!pending_.valid()) return std::nullopt;
    return pending_.get();
}
