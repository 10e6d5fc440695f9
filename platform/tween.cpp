/*
 * Runs timed changes of transforms, colours and plain numbers. A builder makes a tween whose
 * onStartFn stores the start value in shared storage and whose applyFn writes a blend from it,
 * then puts the tween on one running list. Tweens::update advances the listed tweens with either
 * the scaled or the unscaled time step. A sequence is listed like any other tween but hands time
 * to its children itself, so a child must not be on the list as well. Ended tweens can stay listed
 * until the sweep at the end of update, so lookups test isActive first.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/time.h"

namespace engine {

namespace {
std::vector<TweenPtr>& runningList() {
    static std::vector<TweenPtr> list;
    return list;
}
constexpr float kPi = 3.14159265358979f;

// Four parabolas, each meeting its neighbour at height 1. As 7.5625 is 2.75 squared, the first
// reaches 1 at t = 1/2.75; the others dip to 0.75, 0.9375 and 0.984375 in their middles. Changing
// one constant alone breaks the joins.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
    if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// Takes the short way round the circle: from 350 to 10 fmod gives -340, which becomes +20. A
// difference of exactly 180 either way is left as it is.
float shortestDelta(float from, float to) {
    float d = std::fmod(to - from, 360.f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}
} // namespace

// Only the input is clamped. OutBack goes past the target on purpose, about 1.088 at t = 0.5, so
// setters must accept values beyond the end.
float evaluate(Ease e, float t) {
    t = std::clamp(t, 0.f, 1.f);
    switch (e) {
    case Ease::Linear: return t;
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InOutBounce:
        return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutCubic: { float u = 1 - t; return 1 - u * u * u; }
    case Ease::OutBack: {
        const float c1 = 1.70158f, c3 = c1 + 1;
        float u = t - 1;
        return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::Default:  // the tween library's default: out-quad
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    }
    return t;
}

TweenPtr Tween::make(Node* target, double duration) {
    auto t = std::make_shared<Tween>();
    // hasTarget_ records that a node was given, which lets targetAlive tell a tween that never had
    // one from a tween whose node is gone.
    if (target) { t->target_ = NodeRef(target); t->hasTarget_ = true; }
    t->duration_ = duration < 0 ? 0 : duration;
    return t;
}

TweenPtr Tween::sequence() {
    auto t = std::make_shared<Tween>();
    t->isSequence_ = true;
    t->ease_ = Ease::Linear;
    return t;
}

bool Tween::targetAlive() const {
    return (!hasTarget_ || target_.alive()) && (!hasBound_ || bound_.alive());
}

namespace {
// Builders list their tweens at once. A child left on the list would be advanced twice a frame,
// once by update and once by its sequence.
void detachFromRunning(const TweenPtr& t) {
    auto& r = runningList();
    r.erase(std::remove(r.begin(), r.end(), t), r.end());
}
} // namespace

Tween& Tween::append(TweenPtr t) {
    detachFromRunning(t);
    Step s;
    s.tweens.push_back(std::move(t));
    steps_.push_back(std::move(s));
    return *this;
}

Tween& Tween::join(TweenPtr t) {
    // With no step to run beside, the tween becomes the first step.
    if (steps_.empty()) return append(std::move(t));
    detachFromRunning(t);
    steps_.back().tweens.push_back(std::move(t));
    return *this;
}

// The wait is a tween with no target and no functions, which only uses up time.
Tween& Tween::appendInterval(double seconds) { return append(Tween::make(nullptr, seconds)); }

Tween& Tween::appendCallback(std::function<void()> f) {
    Step s;
    s.callback = std::move(f);
    steps_.push_back(std::move(s));
    return *this;
}

double Tween::duration() const {
    if (!isSequence_) return duration_;
    double d = 0;
    for (auto& s : steps_) {
        double m = 0;
        // A step lasts as long as its slowest child: a 0.5 s delay with two loops of 1 s makes 2.5
        // s. An endless child (-1) counts as one loop.
        for (auto& t : s.tweens) m = std::max(m, t->delay_ + t->duration() * std::max(1, t->loops_));
        d += m;
    }
    return d;
}

// Plain killing leaves the value where it is and skips onComplete_. Completing jumps to the end: a
// sequence runs its remaining callbacks and completes its children in step order. A tween that has
// already ended is left alone.
void Tween::kill(bool complete) {
    if (killed_ || completed_) return;
    if (complete) {
        if (isSequence_) {
            for (; step_ < steps_.size(); ++step_) {
                auto& s = steps_[step_];
                if (s.callback && !s.called) { s.called = true; s.callback(); }
                for (auto& t : s.tweens) t->kill(true);
            }
        } else {
            // A tween completed before its first advance has no start values yet, and applyFn
            // blends from them.
            if (!started_) { started_ = true; if (onStartFn) onStartFn(*this); }
            // An even number of yoyo loops ends back at the start: two loops go out and return, so
            // the final progress is 0.
            if (applyFn) applyFn(loopType_ == LoopType::Yoyo && loops_ > 0 && loops_ % 2 == 0 ? 0.f : 1.f);
        }
        // Set before the callback, so that code run by it sees an inactive tween and a nested kill
        // does nothing.
        completed_ = true;
        if (onComplete_) onComplete_();
        return;
    }
    killed_ = true;
}

// Children become playable again, but started_ stays set, so they replay from the start values
// already read. A delayLeft_ of -1 makes the next advance load the full delay again. Killed
// children stay killed.
void Tween::rewind() {
    elapsed_ = 0;
    step_ = 0;
    for (auto& s : steps_) {
        s.called = false;
        for (auto& t : s.tweens) { t->completed_ = false; t->loopsDone_ = 0; t->delayLeft_ = -1; t->rewind(); }
    }
}

void Tween::restartLoop() {
    if (isSequence_) {
        if (loopType_ == LoopType::Incremental) {
            // Each loop carries on from where the last one ended.
            for (auto& s : steps_)
                for (auto& t : s.tweens) t->started_ = false;
        }
        rewind();
        return;
    }
    elapsed_ = 0;
    // Start values are read again with the node at its last end point. A relative move by 10 from
    // 0 thus runs 10 to 20 in its second loop; an absolute one has already arrived and stays put.
    if (loopType_ == LoopType::Incremental) {
        started_ = true;
        if (onStartFn) onStartFn(*this);
    }
}

// Plays steps in order for as long as time remains, so several short steps can finish in one call.
// Returns -1 while a step is unfinished.
double Tween::advanceSteps(double dt) {
    while (step_ < steps_.size()) {
        auto& s = steps_[step_];
        if (s.callback) {
            if (!s.called) { s.called = true; s.callback(); }
            // The callback may have killed this very sequence; later steps must then not run.
            if (killed_) return -1;
            ++step_;
            continue;
        }
        double leftover = dt;
        bool allDone = true;
        // The next step begins when the slowest child ends, so the smallest remainder is passed
        // on. With dt 0.1 and children needing 0.02 and 0.05, the remainders are 0.08 and 0.05,
        // and 0.05 goes on.
        double minLeft = dt;
        for (auto& t : s.tweens) {
            if (t->completed_ || t->killed_) continue;
            // A child whose node is gone is dropped instead of holding up the sequence for ever.
            if (!t->targetAlive()) { t->killed_ = true; continue; }
            double l = t->advance(dt);
            if (l < 0) allDone = false;
            else minLeft = std::min(minLeft, l);
        }
        if (!allDone) return -1;
        leftover = minLeft;
        ++step_;
        dt = leftover;
    }
    return dt;
}

double Tween::advance(double dt) {
    if (killed_) return -1;
    if (completed_) return dt;
    dt *= timeScale;
    // The delay is loaded on the first advance, not when built, so setDelay still works on a tween
    // that a builder has already started.
    if (delayLeft_ < 0) delayLeft_ = delay_;
    if (delayLeft_ > 0) {
        if (dt < delayLeft_) { delayLeft_ -= dt; return -1; }
        // Time beyond the delay goes into the first loop, so no part of the frame is lost.
        dt -= delayLeft_;
        delayLeft_ = 0;
    }
    if (!started_) {
        started_ = true;
        if (onStartFn) onStartFn(*this);
    }
    // Each pass finishes at most one loop and carries the rest over. With duration 1, three loops
    // and dt 2.5, two loops end here and the third stands at 0.5.
    for (;;) {
        if (isSequence_) {
            double left = advanceSteps(dt);
            if (killed_ || left < 0) return -1;
            dt = left;
        } else {
            double total = elapsed_ + dt;
            if (duration_ > 0 && total < duration_) {
                elapsed_ = total;
                float t = float(elapsed_ / duration_);
                // Loops count from 0, so odd ones run backwards. The time is mirrored before
                // easing, which makes the way back retrace the way out.
                bool back = loopType_ == LoopType::Yoyo && (loopsDone_ % 2 == 1);
                if (applyFn) applyFn(evaluate(ease_, back ? 1 - t : t));
                return -1;
            }
            dt = total - duration_;
            bool back = loopType_ == LoopType::Yoyo && (loopsDone_ % 2 == 1);
            if (applyFn) applyFn(back ? 0.f : 1.f);
        }
        ++loopsDone_;
        // A negative loop count never meets this test, which is what makes -1 endless.
        if (loops_ >= 0 && loopsDone_ >= loops_) {
            completed_ = true;
            if (onComplete_) onComplete_();
            return dt;
        }
        restartLoop();
        if (duration() <= 0 && dt <= 0) return -1;  // an endless zero-length loop waits a frame
    }
}

// ---- builders -------------------------------------------------------------------------

void Tweens::play(const TweenPtr& t) {
    auto& r = runningList();
    // Playing a listed tween again changes nothing; a second entry would make it run at double
    // speed.
    if (std::find(r.begin(), r.end(), t) == r.end()) r.push_back(t);
}

namespace {
// The tween is listed here but not advanced, so settings made on the returned pointer before the
// next update still take effect.
TweenPtr start(TweenPtr t) {
    Tweens::play(t);
    markVisualChange();
    return t;
}

// Held by shared pointer because the start and apply functions capture by value: both must see the
// same pair.
struct Vec3Span {
    Vec3 from, to;
};
} // namespace

TweenPtr Tweens::move(Node& n, Vec3 world, double duration) {
    auto t = Tween::make(&n, duration);
    auto span = std::make_shared<Vec3Span>();
    NodeRef ref(&n);
    t->onStartFn = [ref, span, world](Tween& tw) {
        if (auto* p = ref.get()) {
            span->from = p->position();
            // Relative is looked up at start, so setRelative may follow the builder call. From x =
            // 3 with x = 5 given, the end is 8 when relative and 5 otherwise.
            span->to = tw.relative() ? span->from + world : world;
        }
    };
    t->applyFn = [ref, span](float e) {
        if (auto* p = ref.get()) p->setPosition(lerp(span->from, span->to, e));
    };
    return start(t);
}

TweenPtr Tweens::moveLocal(Node& n, Vec3 local, double duration) {
    auto t = Tween::make(&n, duration);
    auto span = std::make_shared<Vec3Span>();
    NodeRef ref(&n);
    t->onStartFn = [ref, span, local](Tween& tw) {
        if (auto* p = ref.get()) {
            span->from = p->localPosition();
            span->to = tw.relative() ? span->from + local : local;
        }
    };
    t->applyFn = [ref, span](float e) {
        if (auto* p = ref.get()) p->setLocalPosition(lerp(span->from, span->to, e));
    };
    return start(t);
}

namespace {
// Blends the three Euler angles separately, so the chosen end numbers decide the direction and the
// number of turns.
TweenPtr rotateImpl(Node& n, Vec3 euler, double duration, RotateMode mode, bool local) {
    auto t = Tween::make(&n, duration);
    auto span = std::make_shared<Vec3Span>();
    NodeRef ref(&n);
    t->onStartFn = [ref, span, euler, mode, local](Tween& tw) {
        auto* p = ref.get();
        if (!p) return;
        Vec3 from = local ? p->localEulerAngles() : p->eulerAngles();
        span->from = from;
        if (mode == RotateMode::LocalAxisAdd || tw.relative()) {
            span->to = from + euler;
        } else if (mode == RotateMode::FastBeyond360) {
            // The angles are taken as given: from 0 to 720 makes two full turns.
            span->to = euler;
        } else {
            // The end is written relative to the start: from 350 to 10 it becomes 370, a turn of
            // 20 degrees forward.
            span->to = {from.x + shortestDelta(from.x, euler.x), from.y + shortestDelta(from.y, euler.y),
                        from.z + shortestDelta(from.z, euler.z)};
        }
    };
    t->applyFn = [ref, span, local](float e) {
        auto* p = ref.get();
        if (!p) return;
        Vec3 v = lerp(span->from, span->to, e);
        if (local) p->setLocalEulerAngles(v);
        else p->setEulerAngles(v);
    };
    return start(t);
}
} // namespace

TweenPtr Tweens::rotate(Node& n, Vec3 e, double d, RotateMode m) { return rotateImpl(n, e, d, m, false); }
TweenPtr Tweens::rotateLocal(Node& n, Vec3 e, double d, RotateMode m) { return rotateImpl(n, e, d, m, true); }

TweenPtr Tweens::scale(Node& n, Vec3 s, double duration) {
    auto t = Tween::make(&n, duration);
    auto span = std::make_shared<Vec3Span>();
    NodeRef ref(&n);
    t->onStartFn = [ref, span, s](Tween& tw) {
        if (auto* p = ref.get()) {
            span->from = p->localScale();
            span->to = tw.relative() ? span->from + s : s;
        }
    };
    t->applyFn = [ref, span](float e) {
        if (auto* p = ref.get()) p->setLocalScale(lerp(span->from, span->to, e));
    };
    return start(t);
}

TweenPtr Tweens::punchScale(Node& n, Vec3 punch, double duration, int vibrato, float elasticity) {
    auto t = Tween::make(&n, duration);
    auto base = std::make_shared<Vec3>();
    NodeRef ref(&n);
    // The swing has its own shape, so progress should be plain time; another ease would bend the
    // rhythm.
    t->setEase(Ease::Linear);
    t->onStartFn = [ref, base](Tween&) {
        if (auto* p = ref.get()) *base = p->localScale();
    };
    t->applyFn = [ref, base, punch, vibrato, elasticity](float e) {
        auto* p = ref.get();
        if (!p) return;
        // Puts back the exact starting scale, free of rounding left by the sine.
        if (e >= 1) { p->setLocalScale(*base); return; }
        // A damped spring: out to the punch, then smaller swings back to rest.
        float swing = std::sin(e * kPi * float(std::max(1, vibrato)) * 0.5f);
        // Elasticity mixes two ways of dying down: halfway through, 1 leaves 0.5 of the punch and
        // 0 leaves 0.25. With vibrato 10 and elasticity 1, the first peak comes at e = 0.1 with
        // 0.9 of the punch.
        float decay = (1 - e) * std::clamp(elasticity, 0.f, 1.f) + (1 - std::clamp(elasticity, 0.f, 1.f)) * (1 - e) * (1 - e);
        p->setLocalScale(*base + punch * (swing * decay));
    };
    return start(t);
}

// Blends all four channels to an absolute colour; the start function ignores the tween, so
// setRelative has no effect.
TweenPtr Tweens::color(Image& img, Color c, double duration) {
    auto t = Tween::make(&img.node(), duration);
    auto from = std::make_shared<Color>();
    Image* ip = &img;
    t->onStartFn = [ip, from](Tween&) { *from = ip->color(); };
    t->applyFn = [ip, from, c](float e) { ip->setColor(lerp(*from, c, e)); };
    return start(t);
}

TweenPtr Tweens::fade(Image& img, float alpha, double duration) {
    auto t = Tween::make(&img.node(), duration);
    auto from = std::make_shared<float>();
    Image* ip = &img;
    t->onStartFn = [ip, from](Tween&) { *from = ip->color().a; };
    t->applyFn = [ip, from, alpha](float e) {
        // The current colour is read each time and only its alpha replaced, so changes made to the
        // other channels meanwhile survive.
        Color c = ip->color();
        c.a = lerp(*from, alpha, e);
        ip->setColor(c);
    };
    return start(t);
}

TweenPtr Tweens::fade(Text& txt, float alpha, double duration) {
    auto t = Tween::make(&txt.node(), duration);
    auto from = std::make_shared<float>();
    Text* tp = &txt;
    t->onStartFn = [tp, from](Tween&) { *from = tp->color().a; };
    t->applyFn = [tp, from, alpha](float e) {
        Color c = tp->color();
        c.a = lerp(*from, alpha, e);
        tp->setColor(c);
    };
    return start(t);
}

TweenPtr Tweens::fade(CanvasGroup& g, float alpha, double duration) {
    auto t = Tween::make(&g.node(), duration);
    auto from = std::make_shared<float>();
    CanvasGroup* gp = &g;
    t->onStartFn = [gp, from](Tween&) { *from = gp->alpha(); };
    t->applyFn = [gp, from, alpha](float e) { gp->setAlpha(lerp(*from, alpha, e)); };
    return start(t);
}

TweenPtr Tweens::fillAmount(Image& img, float to, double duration) {
    auto t = Tween::make(&img.node(), duration);
    auto from = std::make_shared<float>();
    Image* ip = &img;
    // Starts out linear, so a bar fills at an even speed unless the caller sets another ease.
    t->setEase(Ease::Linear);
    t->onStartFn = [ip, from](Tween&) { *from = ip->fillAmount(); };
    t->applyFn = [ip, from, to](float e) { ip->setFillAmount(lerp(*from, to, e)); };
    return start(t);
}

TweenPtr Tweens::to(std::function<float()> get, std::function<void(float)> set, float target, double duration,
                    Node* bound) {
    // The bound node is passed as the target, so killing by node finds this tween and it ends with
    // the node. Without one, it runs until finished or killed.
    auto t = Tween::make(bound, duration);
    auto from = std::make_shared<float>();
    t->onStartFn = [get, from](Tween&) { *from = get(); };
    t->applyFn = [set, from, target](float e) { set(lerp(*from, target, e)); };
    return start(t);
}

TweenPtr Tweens::delayedCall(double seconds, std::function<void()> f, Node* bound) {
    // The wait is the duration, not a delay. Completing the tween early runs the function at once,
    // while a plain kill drops it.
    auto t = Tween::make(bound, seconds);
    t->onComplete(std::move(f));
    return start(t);
}

TweenPtr Tweens::sequence(Node* bound) {
    auto t = Tween::sequence();
    // The node is bound, not targeted: the sequence ends with it, but kill and isTweening by node
    // do not find it. Steps must be added before the next update, since an empty sequence
    // completes on its first advance.
    if (bound) t->bindTo(*bound);
    return start(t);
}

void Tweens::update(double scaledDt, double unscaledDt) {
    // Iterate a copy: completion actions may start or kill tweens.
    auto list = runningList();
    for (auto& t : list) {
        // An earlier tween in this pass may have ended this one.
        if (!t->isActive()) continue;
        if (!t->targetAlive()) { t->killed_ = true; continue; }
        // Held tweens get no time at all, so they resume where they stopped instead of jumping
        // ahead.
        if (Time::held() && !t->runsWhileHeld_) continue;
        t->advance(t->unscaled_ ? unscaledDt : scaledDt);
        markVisualChange();
    }
    // The sweep works on the live list, not the copy, so tweens started during the pass are kept
    // for the next one.
    auto& r = runningList();
    r.erase(std::remove_if(r.begin(), r.end(), [](const TweenPtr& t) { return !t->isActive(); }), r.end());
}

int Tweens::kill(Node& target, bool complete) {
    int n = 0;
    // Completing runs callbacks that may change the list, hence the copy. Children inside a
    // sequence are not listed and so are not found.
    auto list = runningList();
    for (auto& t : list)
        if (t->isActive() && t->hasTarget_ && t->target_.get() == &target) { t->kill(complete); ++n; }
    return n;
}

int Tweens::kill(const std::string& id, bool complete) {
    int n = 0;
    auto list = runningList();
    for (auto& t : list)
        if (t->isActive() && t->id_ == id) { t->kill(complete); ++n; }
    return n;
}

TweenPtr Tweens::find(const std::string& id) {
    // The earliest started match wins.
    for (auto& t : runningList())
        if (t->isActive() && t->id_ == id) return t;
    return nullptr;
}

void Tweens::killAll() {
    // The flags matter as well as the clearing: when called from within update, its copy still
    // holds these tweens and skips them only because they are marked. No completion callback runs.
    for (auto& t : runningList()) t->killed_ = true;
    runningList().clear();
}

size_t Tweens::running() {
    size_t n = 0;
    for (auto& t : runningList())
        if (t->isActive()) ++n;
    return n;
}

bool Tweens::isTweening(const Node& target) {
    // Looks at listed tweens only, so a node moved solely by a sequence's child counts as idle.
    for (auto& t : runningList())
        if (t->isActive() && t->hasTarget_ && t->target_.get() == &target) return true;
    return false;
}

} // namespace engine
