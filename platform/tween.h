#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/ui.h"

namespace engine {

enum class Ease { Default, Linear, OutSine, InOutSine, InOutBounce, OutQuad, InQuad, OutBack, OutCubic };
enum class LoopType { Restart, Yoyo, Incremental };
enum class RotateMode { Fast, FastBeyond360, LocalAxisAdd };

float evaluate(Ease e, float t);

class Tween;
using TweenPtr = std::shared_ptr<Tween>;

// One timed change, or a sequence of steps each holding tweens that run side by side.
// Start values are read when a tween starts, not when it is built.
class Tween : public std::enable_shared_from_this<Tween> {
public:
    Tween& setDelay(double seconds) { delay_ = seconds; return *this; }
    Tween& setEase(Ease e) { ease_ = e; return *this; }
    // -1 loops for ever.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart) { loops_ = loops; loopType_ = type; return *this; }
    Tween& onComplete(std::function<void()> f) { onComplete_ = std::move(f); return *this; }
    Tween& setId(std::string id) { id_ = std::move(id); return *this; }
    Tween& setUnscaled(bool on = true) { unscaled_ = on; return *this; }
    // Keeps running while the scene is held (the advert overlay's own tweens).
    Tween& setRunsWhileHeld(bool on = true) { runsWhileHeld_ = on; return *this; }
    Tween& setRelative(bool on = true) { relative_ = on; return *this; }
    // Dies with this node even when it targets something else.
    Tween& bindTo(Node& n) { bound_ = NodeRef(&n); hasBound_ = true; return *this; }

    // Sequences.
    Tween& append(TweenPtr t);
    Tween& join(TweenPtr t);  // runs beside the last appended step
    Tween& appendInterval(double seconds);
    Tween& appendCallback(std::function<void()> f);

    const std::string& id() const { return id_; }
    float timeScale = 1;  // the speed factor; may itself be tweened
    bool isActive() const { return !killed_ && !completed_; }
    bool relative() const { return relative_; }
    bool isComplete() const { return completed_; }
    double duration() const;  // one loop, delay excluded
    void kill(bool complete = false);
    void complete() { kill(true); }

    // Engine side.
    static TweenPtr make(Node* target, double duration);
    static TweenPtr sequence();
    std::function<void(Tween&)> onStartFn;   // reads start values
    std::function<void(float)> applyFn;      // eased progress 0..1
    // Advances by dt; returns the time left over once the tween has completed, or -1.
    double advance(double dt);
    bool targetAlive() const;

private:
    friend class Tweens;
    void restartLoop();
    void rewind();
    double advanceSteps(double dt);

    NodeRef target_;
    bool hasTarget_ = false;
    NodeRef bound_;
    bool hasBound_ = false;
    double duration_ = 0;
    double delay_ = 0;
    double delayLeft_ = -1;
    double elapsed_ = 0;
    Ease ease_ = Ease::Default;
    int loops_ = 1;
    int loopsDone_ = 0;
    LoopType loopType_ = LoopType::Restart;
    bool started_ = false;
    bool killed_ = false;
    bool completed_ = false;
    bool unscaled_ = false;
    bool runsWhileHeld_ = false;
    bool relative_ = false;
    bool isSequence_ = false;
    std::string id_;
    std::function<void()> onComplete_;
    struct Step {
        std::vector<TweenPtr> tweens;
        std::function<void()> callback;
        bool called = false;
    };
    std::vector<Step> steps_;
    size_t step_ = 0;
};

// The running tweens and the builders of the usual kinds.
class Tweens {
public:
    static TweenPtr move(Node& n, Vec3 world, double duration);
    static TweenPtr moveLocal(Node& n, Vec3 local, double duration);
    static TweenPtr rotate(Node& n, Vec3 worldEuler, double duration, RotateMode mode = RotateMode::Fast);
    static TweenPtr rotateLocal(Node& n, Vec3 localEuler, double duration, RotateMode mode = RotateMode::Fast);
    static TweenPtr scale(Node& n, Vec3 s, double duration);
    static TweenPtr scale(Node& n, float s, double duration) { return scale(n, Vec3{s, s, s}, duration); }
    // Springs the scale out by `punch` and back to where it started.
    static TweenPtr punchScale(Node& n, Vec3 punch, double duration, int vibrato = 10, float elasticity = 1);
    static TweenPtr color(Image& img, Color c, double duration);
    static TweenPtr fade(Image& img, float alpha, double duration);
    static TweenPtr fade(Text& txt, float alpha, double duration);
    static TweenPtr fade(CanvasGroup& g, float alpha, double duration);
    static TweenPtr fillAmount(Image& img, float to, double duration);
    // A value of anything: getter read at start, setter called every frame.
    static TweenPtr to(std::function<float()> get, std::function<void(float)> set, float target, double duration,
                       Node* bound = nullptr);
    static TweenPtr delayedCall(double seconds, std::function<void()> f, Node* bound = nullptr);
    static TweenPtr sequence(Node* bound = nullptr);

    // Starts a built tween (builders start theirs; sequences' children are held by the sequence).
    static void play(const TweenPtr& t);
    static void update(double scaledDt, double unscaledDt);
    static int kill(Node& target, bool complete = false);
    static int kill(const std::string& id, bool complete = false);
    static TweenPtr find(const std::string& id);
    static void killAll();
    static size_t running();
    static bool isTweening(const Node& target);
};

} // namespace engine
