#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/node.h"

namespace engine {

struct AudioClip {
    std::string path;  // an asset (WAV/OGG) or a clip made in code registered under this name
    bool valid() const { return !path.empty(); }
    static AudioClip asset(std::string p) { return {std::move(p)}; }
};

// What actually makes sound; the SDL front end supplies one, tests and headless runs the null one.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual int play(const AudioClip& clip, float volume, bool loop) = 0;  // a voice, or -1
    virtual void stop(int voice) = 0;
    virtual bool isPlaying(int voice) const = 0;
    virtual void setVolume(int voice, float volume) = 0;
};

class Audio {
public:
    static void setBackend(std::unique_ptr<AudioBackend> b);
    static AudioBackend& backend();
    // Every clip started, in order, kept only while recording (tests turn it on): a long
    // session would otherwise keep every clip it ever played.
    static void setRecording(bool on);
    static const std::vector<std::string>& history();
    static void clearHistory();
    static void record(const std::string& path);
};

class AudioSource : public ComponentOf<AudioSource> {
public:
    AudioClip clip;
    bool loop = false;
    bool playOnAwake = false;
    float volume() const { return volume_; }
    void setVolume(float v);
    // One source plays one clip: playing again cuts its previous clip.
    void play();
    void play(const AudioClip& c) { clip = c; play(); }
    void stop();
    bool isPlaying() const;

    AudioSource() = default;
    AudioSource(const AudioSource& o) : ComponentOf<AudioSource>(o), clip(o.clip), loop(o.loop),
        playOnAwake(o.playOnAwake), volume_(o.volume_) {}
    void start() override { if (playOnAwake) play(); }
    void onDisable() override { stop(); }
    ~AudioSource() override { stop(); }

private:
    float volume_ = 1;
    int voice_ = -1;
};

// Haptics and vibration: a seam that records what was asked while recording is on.
class Haptics {
public:
    static void pulse(const std::string& kind);  // "medium", "warning", ...
    static void vibrate();
    static bool canVibrate();
    static void setCanVibrate(bool on);
    static void setRecording(bool on);
    static const std::vector<std::string>& calls();
    static void clear();
};

} // namespace engine
