#pragma once
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/ui.h"

namespace engine {

class InputField;

// Per-frame input state, read by components in update().
class Input {
public:
    // The device back key (Escape, the Android back key, Backspace unless typing) went down this frame.
    static bool backDown();
    static bool keyDown(const std::string& name);
    // Held since its press, until its release (keys a player holds, such as a look at the last trick).
    static bool keyHeld(const std::string& name);
    static bool pointerHeld();
    static Vec2 pointerPosition();  // canvas coordinates, origin at the centre, y up
    static bool pointerDown();      // went down this frame
    static bool pointerUp();
    static InputField* focusedField();
    // Any press, release, drag, key, wheel notch or typed text came this frame.
    static bool anyInput();
    // The back key for the node holding the scene (an advert over it); backDown() is false
    // for everything else meanwhile.
    static bool backDownWhileHeld();
};

using SceneBuilder = std::function<void(Node& root)>;

// Runs the scenes: lifecycle, routines, tweens, input and the end-of-frame work.
class Engine {
public:
    static Engine& instance();
    static constexpr float kWidth = 1280, kHeight = 720;

    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(const std::string& name) const;
    std::vector<std::string> sceneNames() const;
    // Replaces the running scene at the end of the frame.
    void loadScene(const std::string& name);
    void reloadScene() { loadScene(sceneName_); }
    const std::string& sceneName() const { return sceneName_; }
    const std::string& pendingScene() const { return pendingScene_; }
    Node* sceneRoot() const { return scene_.get(); }
    // Lives across scene loads (the ad facade, the game-server client, the music player).
    Node& persistentRoot();
    void dontDestroyOnLoad(Node& n);
    // Finds "path/to/node" in the running scene, then among the persistent nodes.
    Node* find(std::string_view path) const;

    // One frame of the given unscaled length.
    void frame(double unscaledSeconds);
    // Time the window's loop rested while nothing moved: the clocks cover it (a wait that fell
    // due in it ends in the next frame) but no frame steps through it, so what the next frame's
    // input starts does not begin part way done.
    void passRest(double seconds);
    // Something that moves by itself each frame (a playing clip) asks for the next frame now,
    // not after a rest.
    void keepFrames() { framesWanted_ = true; }
    // Headless stepping: frames of `step` seconds until `seconds` of unscaled time passed; the
    // clock never jumps past a routine's deadline.
    void advance(double seconds, double step = 1.0 / 60);
    // Steps until the condition holds or the time runs out; returns whether it held.
    bool advanceUntil(const std::function<bool()>& cond, double maxSeconds, double step = 1.0 / 60);
    // The frame time to use next in headless mode (clamped to the next deadline).
    double clampedStep(double step) const;

    // Holds the running scene still under `holder` (a persistent node: an advert over the
    // game): scene components get no frames and no input, game time stands still, and only
    // routines and tweens marked to run while held go on. Taps reach `holder` alone. Null
    // releases the scene. Not the time scale, which the game itself writes.
    void holdScene(Node* holder);
    Node* sceneHolder() const { return holder_.get(); }

    // Work the application adds to every frame (HTTP polling, store schedule).
    void addFrameHook(std::function<void()> hook) { hooks_.push_back(std::move(hook)); }

    // Input from the front end (canvas coordinates) or from tests.
    void pointerDown(Vec2 p);
    void pointerMove(Vec2 p);
    void pointerUp(Vec2 p);
    void pressBack();
    void pressKey(const std::string& name);
    void releaseKey(const std::string& name);
    // The mouse wheel over p: the scrolling view under it moves by `notches` (positive: towards
    // the end of its content).
    void scrollWheel(Vec2 p, float notches);
    void typeText(const std::string& utf8);
    // Presses and releases a node by path at its middle, where a player would; what receives it is
    // decided by the hit test, as for a finger. Returns false (and logs what is in the way) when
    // the node is missing or hidden, or something else is frontmost at its middle.
    bool tap(std::string_view path);
    bool tapNode(Node& n);
    // Presses the first point of n, on a grid from its top-left, where n is frontmost: where a
    // player presses a card of a fanned hand, whose middle the next card covers. False when n is
    // covered everywhere.
    bool tapUncovered(Node& n);
    Node* hitTest(Vec2 p) const;

    // Writes "scene: <name>", then the tree: one line per node with its path, shown/hidden,
    // text and interactable, and for a shown node its box in window pixels as last drawn.
    void dump(std::ostream& out) const;

    // How the front end last placed the canvas in the window: pixels per canvas unit and the
    // offset of the canvas's top-left corner. Without a window it is the canvas at 1:1.
    struct PixelMapping {
        float scale = 1, offX = 0, offY = 0;
    };
    void setPixelMapping(PixelMapping m) { pixelMapping_ = m; }
    // A node's box (its rect through its world transform, as an upright bounding box) in window
    // pixels: x, y of the top-left corner, width, height.
    Rect windowRect(const Node& n) const;

    void quit(int code = 0) { quitRequested_ = true; exitCode_ = code; }
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }
    void keepScreenAwake(bool on) { screenAwake_ = on; }
    bool screenAwake() const { return screenAwake_; }

    // Whether anything still moves (tweens, per-frame waits, a scene change) so the window must
    // keep drawing; otherwise it can wait for the next deadline or input.
    bool busy() const;
    // Seconds of unscaled time until a routine is due, or -1 for none.
    double secondsToNextDeadline() const;

    // Tests: destroy every scene and persistent node, clear routines, tweens and time.
    void reset();
    void shutdown();

    // Engine internals used by Node.
    void frameList(Component* c, bool add);
    void queueDestroy(Node* n);
    void activateSubtree(Node& n);

private:
    Engine() = default;
    void processInput();
    // A press and release at p, handled at once.
    void pressNow(Vec2 p);
    // Whether a hit there is n, inside n, or what n is drawn inside.
    static bool frontmostAt(const Node& n, const Node* hit);
    void sweepDestroyed();
    void switchScene();

    std::map<std::string, SceneBuilder> builders_;
    std::unique_ptr<Node> scene_;
    std::unique_ptr<Node> persistent_;
    std::string sceneName_, pendingScene_;
    PixelMapping pixelMapping_;
    std::vector<NodeRef> destroyQueue_;
    std::vector<std::function<void()>> hooks_;
    std::vector<Component*> frameList_;  // in the order they were enabled; null: left
    size_t frameListHoles_ = 0;
    struct RawEvent {
        enum class Kind { Down, Move, Up, Back, Key, KeyUp, Wheel, Text } kind;
        Vec2 pos;
        std::string text;
    };
    std::vector<RawEvent> events_;
    NodeRef holder_;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    bool screenAwake_ = false;
    bool framesWanted_ = false;
    friend class Input;
};

} // namespace engine
