/*
 * Keeps suspended coroutines in start order and resumes those whose wait is over. An awaiter
 * writes its wait into the coroutine's promise, and each run() lets tick() compare it with the
 * clock, the frame number and the pass, going down through awaited children first. While a run is
 * under way, stopping a routine only marks its entry; the outermost run() sweeps out marked and
 * finished entries at its end.
 */
#include "platform/routine.h"

#include <algorithm>

namespace engine {

namespace detail {
void Awaiter::await_suspend(Routine::Handle h) noexcept {
    WaitState& w = h.promise().wait;
    w = state;
    w.frame = Time::frameCount();
    // Until here deadlineUs holds a duration, so the wait counts from suspension: 500000 at game
    // time 2000000 becomes 2500000.
    if (w.kind == WaitState::Kind::GameTime) w.deadlineUs += Time::timeUs();
    if (w.kind == WaitState::Kind::RealTime) w.deadlineUs += Time::unscaledTimeUs();
}
} // namespace detail

namespace {
bool gInEndPass = false;
detail::Awaiter make(WaitState::Kind k, double seconds = 0) {
    detail::Awaiter a;
    a.state.kind = k;
    a.state.deadlineUs = Time::toUs(seconds < 0 ? 0 : seconds);
    a.state.inEndPass = gInEndPass;
    return a;
}
} // namespace

detail::Awaiter wait(double seconds) { return make(WaitState::Kind::GameTime, seconds); }
detail::Awaiter waitRealtime(double seconds) { return make(WaitState::Kind::RealTime, seconds); }
detail::Awaiter nextFrame() { return make(WaitState::Kind::Frame); }
detail::Awaiter endOfFrame() { return make(WaitState::Kind::EndOfFrame); }
detail::Awaiter waitUntil(std::function<bool()> condition) {
    auto a = make(WaitState::Kind::Condition);
    a.state.condition = std::move(condition);
    return a;
}

Scheduler& Scheduler::instance() {
    static Scheduler s;
    return s;
}

uint64_t Scheduler::add(Routine r, Routines* owner) {
    // A routine starts eagerly and may have finished before it gets here; 0 is never a real id, as
    // nextId_ starts at 1.
    if (r.done()) return 0;
    uint64_t id = nextId_++;
    entries_.push_back(Entry{std::move(r), owner, id});
    return id;
}

void Scheduler::kill(Routines* owner, uint64_t id) {
    for (auto& e : entries_)
        if (e.owner == owner && (id == 0 || e.id == id)) e.dead = true;
    // Sweeping during a run would shift the indices run() walks and could destroy the frame that
    // is executing.
    if (resuming_ == 0) sweep();
}

void Scheduler::sweep() {
    // Destroying a frame runs its destructors, which may start or stop routines: take the
    // dead ones out first.
    std::vector<Entry> dead;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->dead || it->routine.done()) {
            dead.push_back(std::move(*it));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // entries_ is consistent again by now, so a destructor that calls kill() can sweep it afresh.
    dead.clear();
}

bool Scheduler::tick(Routine::Handle h, Pass pass) {
    if (h.done()) return true;
    WaitState& w = h.promise().wait;
    const int64_t frame = Time::frameCount();
    bool ready = false;
    switch (w.kind) {
    case WaitState::Kind::None: ready = true; break;
    case WaitState::Kind::GameTime:
        ready = pass == Pass::Update && frame > w.frame && Time::timeUs() >= w.deadlineUs;
        break;
    case WaitState::Kind::RealTime:
        ready = pass == Pass::Update && frame > w.frame && Time::unscaledTimeUs() >= w.deadlineUs;
        break;
    case WaitState::Kind::Frame: ready = pass == Pass::Update && frame > w.frame; break;
    case WaitState::Kind::EndOfFrame:
        // A wait made in frame 7's update ends in frame 7's end pass; one made during that end
        // pass ends in frame 8's.
        ready = pass == Pass::EndOfFrame && (frame > w.frame || !w.inEndPass);
        break;
    case WaitState::Kind::Condition:
        // The condition runs only once the pass and frame fit; an empty function counts as met.
        ready = pass == Pass::Update && frame > w.frame && (!w.condition || w.condition());
        break;
    case WaitState::Kind::Child: {
        auto child = Routine::Handle::from_address(w.child.address());
        // A child that finishes here lets its parent resume in this same pass.
        ready = tick(child, pass);
        break;
    }
    }
    if (!ready) return false;
    // Cleared before resuming, because the body stores its next wait in the same place.
    w = {};
    h.resume();
    return h.done();
}

void Scheduler::run(Pass pass) {
    gInEndPass = pass == Pass::EndOfFrame;
    ++resuming_;
    // Routines started during this pass lie beyond n and get their first tick in a later one.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (entries_[i].dead) continue;
        if (Time::held() && !(entries_[i].owner && entries_[i].owner->runsWhileHeld)) continue;
        // The vector may grow while a routine runs: keep the handle, not a reference.
        Routine::Handle h = entries_[i].routine.handle();
        tick(h, pass);
    }
    --resuming_;
    gInEndPass = false;
    if (resuming_ == 0) sweep();
}

namespace {
// Follows a chain of children to the innermost wait, the one that decides when to wake. Negative
// means none found yet: deadlines 900 and 400 leave 400.
void deadlines(Routine::Handle h, int64_t& game, int64_t& real, bool& each) {
    if (h.done()) return;
    const WaitState& w = h.promise().wait;
    switch (w.kind) {
    case WaitState::Kind::GameTime:
        if (game < 0 || w.deadlineUs < game) game = w.deadlineUs;
        break;
    case WaitState::Kind::RealTime:
        if (real < 0 || w.deadlineUs < real) real = w.deadlineUs;
        break;
    case WaitState::Kind::Child:
        deadlines(Routine::Handle::from_address(w.child.address()), game, real, each);
        break;
    default: each = true; break;
    }
}
} // namespace

Scheduler::Waits Scheduler::waits() const {
    Waits w;
    for (auto& en : entries_)
        if (!en.dead) deadlines(en.routine.handle(), w.gameUs, w.realUs, w.eachFrame);
    return w;
}

int64_t Scheduler::nextGameDeadlineUs() const { return waits().gameUs; }
int64_t Scheduler::nextRealDeadlineUs() const { return waits().realUs; }
bool Scheduler::anyWaitingEachFrame() const { return waits().eachFrame; }

size_t Scheduler::count() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return !e.dead && !e.routine.done(); }));
}

void Scheduler::clear() {
    for (auto& e : entries_) e.dead = true;
    if (resuming_ == 0) sweep();
}

uint64_t Routines::start(Routine r) { return Scheduler::instance().add(std::move(r), this); }
void Routines::stop(uint64_t id) {
    // kill() reads 0 as all of the owner's routines, and 0 is what start() returns for one already
    // finished.
    if (id) Scheduler::instance().kill(this, id);
}
void Routines::stopAll() { Scheduler::instance().kill(this, 0); }
size_t Routines::running() const {
    size_t n = 0;
    for (auto& e : Scheduler::instance().entries_)
        if (e.owner == this && !e.dead && !e.routine.done()) ++n;
    return n;
}

} // namespace engine
