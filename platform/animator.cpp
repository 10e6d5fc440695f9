/*
 * Moves animations forward by frame time and hands each pose hook its place in the clip, from 0 to
 * 1. An animator keeps the states on offer per layer apart from what each layer is playing, and
 * links the two by state name on every update. The clip player runs a single clip and reports its
 * end through a callback. In both, play poses at once instead of waiting for the next update.
 */
#include "platform/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/time.h"

namespace engine {

void Animator::addState(State s, int layer) {
    if (layer < 0) return;
    // Both lists grow together, so a layer index valid in one is valid in the other.
    if (size_t(layer) >= states_.size()) { states_.resize(layer + 1); layers_.resize(layer + 1); }
    states_[layer].push_back(std::move(s));
}

const Animator::State* Animator::find(int layer, const std::string& name) const {
    if (layer < 0 || size_t(layer) >= states_.size()) return nullptr;
    for (auto& s : states_[layer])
        if (s.name == name) return &s;
    return nullptr;
}

void Animator::play(const std::string& state, int layer) {
    if (layer < 0) return;
    if (size_t(layer) >= layers_.size()) { layers_.resize(layer + 1); states_.resize(layer + 1); }
    layers_[layer] = {state, 0, true};
    if (auto* s = find(layer, state); s && s->pose) s->pose(node(), 0);
    markVisualChange();
}

bool Animator::isPlaying(int layer, const std::string& state) const {
    // Compares names only: a state that has run to its end still counts until another is played.
    return layer >= 0 && size_t(layer) < layers_.size() && layers_[layer].state == state;
}

const std::string& Animator::currentState(int layer) const {
    static const std::string none;
    return layer >= 0 && size_t(layer) < layers_.size() ? layers_[layer].state : none;
}

double Animator::currentClipLength(int layer) const {
    if (layer < 0 || size_t(layer) >= layers_.size()) return 0;
    auto* s = find(layer, layers_[layer].state);
    return s ? s->length : 0;
}

void Animator::update() {
    if (transitions) transitions(*this);
    for (size_t l = 0; l < layers_.size(); ++l) {
        auto& L = layers_[l];
        if (!L.playing) continue;
        auto* s = find(int(l), L.state);
        if (!s) continue;
        L.time += Time::deltaTime() * speed;
        // A length of zero or less runs as one second, which keeps the divisions below defined.
        double len = s->length > 0 ? s->length : 1;
        float t;
        // A 2-second loop at time 5 gives 1 / 2 = 0.5.
        if (s->loop) t = float(std::fmod(L.time, len) / len);
        else { t = float(std::min(L.time / len, 1.0)); if (L.time >= len) L.playing = false; }
        if (s->pose) s->pose(node(), t);
        markVisualChange();
        if (L.playing) Engine::instance().keepFrames();
    }
}

void ClipPlayer::play(int fromFrame) {
    time_ = fps > 0 ? fromFrame / fps : 0;
    playing_ = true;
    if (pose) pose(node(), frames > 0 ? float(fromFrame) / float(frames) : 0);
    markVisualChange();
}

void ClipPlayer::stop() {
    if (!playing_) return;
    // Cleared before the callback, so a listener may call play() from it and the clip keeps
    // running.
    playing_ = false;
    if (onStop) onStop(*this);
}

void ClipPlayer::update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    double len = fps > 0 ? frames / fps : 0;
    if (len <= 0) { stop(); return; }
    if (time_ >= len) {
        // Carries the overshoot over: a 1-second clip at 1.02 resumes at 0.02.
        if (loop) time_ = std::fmod(time_, len);
        else {
            if (pose) pose(node(), 1);
            stop();
            return;
        }
    }
    if (pose) pose(node(), float(time_ / len));
    markVisualChange();
    Engine::instance().keepFrames();
}

} // namespace engine
