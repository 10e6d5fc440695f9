#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "platform/time.h"

namespace engine {

// What a suspended routine waits for. Awaiters only record it; the scheduler decides.
struct WaitState {
    enum class Kind { None, GameTime, RealTime, Frame, EndOfFrame, Condition, Child };
    Kind kind = Kind::None;
    int64_t deadlineUs = 0;
    int64_t frame = 0;
    bool inEndPass = false;
    std::function<bool()> condition;
    std::coroutine_handle<> child;
};

// A timed routine: a C++20 coroutine that starts eagerly (runs to its first wait inside the
// call that makes it) and is resumed by the engine after each wait.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        WaitState wait;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { reset(); }

    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }

    // Awaiting a routine waits until it has finished; the scheduler drives it meanwhile.
    bool await_ready() const noexcept { return done(); }
    void await_suspend(Handle parent) noexcept {
        parent.promise().wait = {};
        parent.promise().wait.kind = WaitState::Kind::Child;
        parent.promise().wait.child = h_;
    }
    void await_resume() const noexcept {}

private:
    explicit Routine(Handle h) : h_(h) {}
    void reset() {
        if (h_) { h_.destroy(); h_ = {}; }
    }
    Handle h_;
};

namespace detail {
struct Awaiter {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
} // namespace detail

// Seconds of game time (frozen while the time scale is 0). wait(0) still yields a frame.
detail::Awaiter wait(double seconds);
// Seconds of unscaled time.
detail::Awaiter waitRealtime(double seconds);
detail::Awaiter nextFrame();
detail::Awaiter endOfFrame();
// Checked once a frame from the next frame on.
detail::Awaiter waitUntil(std::function<bool()> condition);

class Routines;

// Resumes every routine of the game in the order they were started.
class Scheduler {
public:
    static Scheduler& instance();
    enum class Pass { Update, EndOfFrame };
    void run(Pass pass);
    // Earliest game-time deadline of a waiting routine, or -1.
    int64_t nextGameDeadlineUs() const;
    int64_t nextRealDeadlineUs() const;
    bool anyWaitingEachFrame() const;
    // All three in one pass over the routines.
    struct Waits {
        int64_t gameUs = -1, realUs = -1;
        bool eachFrame = false;
    };
    Waits waits() const;
    size_t count() const;
    void clear();

private:
    friend class Routines;
    struct Entry {
        Routine routine;
        Routines* owner;
        uint64_t id;
        bool dead = false;
    };
    uint64_t add(Routine r, Routines* owner);
    void kill(Routines* owner, uint64_t id);  // id 0: all of the owner
    void sweep();
    bool tick(Routine::Handle h, Pass pass);  // true when done
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    int resuming_ = 0;
};

// The routines of one component. Declare it as the component's last member so it is
// destroyed first: its routines never outlive what they use.
class Routines {
public:
    Routines() = default;
    Routines(const Routines& o) : runsWhileHeld(o.runsWhileHeld) {}  // a copied component starts with no routines
    Routines& operator=(const Routines&) = delete;
    ~Routines() { stopAll(); }
    uint64_t start(Routine r);
    void stop(uint64_t id);
    void stopAll();
    size_t running() const;
    // Resumed while the scene is held (the advert overlay); every other routine waits.
    bool runsWhileHeld = false;
};

} // namespace engine
