#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/node.h"

namespace engine {

// State flags and layers; each state has a clip length, and a hook that runs its motion.
class Animator : public ComponentOf<Animator> {
public:
    struct State {
        std::string name;
        double length = 1;
        bool loop = false;
        std::function<void(Node&, float t)> pose;  // 0..1 through the clip
    };
    struct Layer {
        std::string state;
        double time = 0;
        bool playing = false;
    };

    void addState(State s, int layer = 0);
    void setBool(const std::string& name, bool v) { bools_[name] = v; }
    bool getBool(const std::string& name) const {
        auto it = bools_.find(name);
        return it != bools_.end() && it->second;
    }
    void play(const std::string& state, int layer = 0);
    bool isPlaying(int layer, const std::string& state) const;
    const std::string& currentState(int layer) const;
    // Length of the clip now playing on a layer (0 when none).
    double currentClipLength(int layer) const;
    float speed = 1;
    // Optional: run when a flag changes to pick a state (the scene's transitions).
    std::function<void(Animator&)> transitions;

    void update() override;

private:
    const State* find(int layer, const std::string& name) const;
    std::map<std::string, bool> bools_;
    std::vector<std::vector<State>> states_;
    std::vector<Layer> layers_;
};

// Plays a keyframed clip (our stand-in for vector animations): from a frame, at a frame rate,
// and tells its listener when it stops.
class ClipPlayer : public ComponentOf<ClipPlayer> {
public:
    int frames = 60;
    float fps = 60;
    bool loop = false;
    std::function<void(Node&, float t)> pose;       // 0..1 through the clip
    std::function<void(ClipPlayer&)> onStop;

    void play(int fromFrame = 0);
    void stop();
    bool isPlaying() const { return playing_; }
    int currentFrame() const { return int(time_ * fps); }
    void update() override;

private:
    double time_ = 0;
    bool playing_ = false;
};

} // namespace engine
