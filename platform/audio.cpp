/*
 * Plays sounds through a replaceable backend and can log what was asked for. An AudioSource holds
 * at most one voice number, with -1 for none, and passes it to whichever backend is installed.
 * Backend, clip history and haptics state are function-local statics, created on first use and
 * shared by the whole program.
 */
#include "platform/audio.h"

namespace engine {

namespace {
class NullAudio : public AudioBackend {
public:
    int play(const AudioClip&, float, bool loop) override {
        // Voices count up from 1, so a number is not reused and does not clash with -1.
        int v = next_++;
        if (loop) looping_.push_back(v);
        return v;
    }
    void stop(int voice) override { std::erase(looping_, voice); }
    // Without a device a one-shot is over at once; a loop plays until stopped.
    bool isPlaying(int voice) const override {
        for (int v : looping_) if (v == voice) return true;
        return false;
    }
    void setVolume(int, float) override {}

private:
    int next_ = 1;
    std::vector<int> looping_;
};

std::unique_ptr<AudioBackend>& backendSlot() {
    static std::unique_ptr<AudioBackend> b = std::make_unique<NullAudio>();
    return b;
}
struct History {
    bool recording = false;
    std::vector<std::string> clips;
};
History& clipHistory() {
    static History h;
    return h;
}
struct HapticsState {
    bool can = true;
    bool recording = false;
    std::vector<std::string> calls;
};
HapticsState& haptics() {
    static HapticsState s;
    return s;
}
} // namespace

void Audio::setBackend(std::unique_ptr<AudioBackend> b) {
    // Null brings back the silent backend, so backend() can dereference the slot without a check.
    backendSlot() = b ? std::move(b) : std::make_unique<NullAudio>();
}
AudioBackend& Audio::backend() { return *backendSlot(); }
void Audio::setRecording(bool on) {
    clipHistory().recording = on;
    // Turning recording off also drops the history, so read it first.
    if (!on) clipHistory().clips.clear();
}
const std::vector<std::string>& Audio::history() { return clipHistory().clips; }
void Audio::clearHistory() { clipHistory().clips.clear(); }
void Audio::record(const std::string& path) {
    if (clipHistory().recording) clipHistory().clips.push_back(path);
}

void AudioSource::setVolume(float v) {
    volume_ = v;
    // Without a voice the volume is just kept, and the next play() passes it on.
    if (voice_ >= 0) Audio::backend().setVolume(voice_, v);
}

void AudioSource::play() {
    // Stopping comes before the validity check, so playing an empty clip still silences the
    // source.
    stop();
    if (!clip.valid()) return;
    // Logged before the backend answers, so a clip counts as started even when the backend returns
    // -1.
    Audio::record(clip.path);
    voice_ = Audio::backend().play(clip, volume_, loop);
}

void AudioSource::stop() {
    if (voice_ >= 0) Audio::backend().stop(voice_);
    voice_ = -1;
}

// voice_ keeps its number after a one-shot ends, hence the question to the backend.
bool AudioSource::isPlaying() const { return voice_ >= 0 && Audio::backend().isPlaying(voice_); }

void Haptics::pulse(const std::string& kind) {
    // A pulse of "medium" is logged as "pulse:medium"; with recording off the call does nothing.
    if (haptics().recording) haptics().calls.push_back("pulse:" + kind);
}
void Haptics::vibrate() {
    if (haptics().recording) haptics().calls.push_back("vibrate");
}
void Haptics::setRecording(bool on) {
    haptics().recording = on;
    if (!on) haptics().calls.clear();
}
bool Haptics::canVibrate() { return haptics().can; }
void Haptics::setCanVibrate(bool on) { haptics().can = on; }
const std::vector<std::string>& Haptics::calls() { return haptics().calls; }
void Haptics::clear() { haptics().calls.clear(); }

} // namespace engine
