#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <unordered_map>

#include "platform/log.h"

namespace engine {

namespace {
class MixerAudio : public AudioBackend {
public:
    explicit MixerAudio(std::string dir) : dir_(std::move(dir)) {}
    ~MixerAudio() override {
        Mix_HaltChannel(-1);
        for (auto& [k, c] : chunks_) if (c) Mix_FreeChunk(c);
    }
    int play(const AudioClip& clip, float volume, bool loop) override {
        Mix_Chunk* c = chunk(clip.path);
        if (!c) return -1;
        int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        if (ch >= 0) Mix_Volume(ch, int(volume * MIX_MAX_VOLUME));
        return ch;
    }
    void stop(int voice) override {
        if (voice >= 0) Mix_HaltChannel(voice);
    }
    bool isPlaying(int voice) const override { return voice >= 0 && Mix_Playing(voice) != 0; }
    void setVolume(int voice, float v) override {
        if (voice >= 0) Mix_Volume(voice, int(v * MIX_MAX_VOLUME));
    }

private:
    Mix_Chunk* chunk(const std::string& path) {
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromFile((dir_ + "/" + path).c_str(), "rb"), 1);
        if (!c) Log::write("Sound missing: " + path);
        chunks_[path] = c;
        return c;
    }
    std::string dir_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
};
bool gOpen = false;
} // namespace

std::unique_ptr<AudioBackend> openMixerAudio(const std::string& assetsDir) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::write("No audio device: playing silently");
        return nullptr;
    }
    // Our clips are mono at 22050 Hz: opening the device the same way keeps every decoded clip
    // at its own size (the two music loops alone would otherwise take about 7 MiB).
    if (Mix_OpenAudioDevice(22050, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
        Log::write("No audio device: playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(16);
    gOpen = true;
    return std::make_unique<MixerAudio>(assetsDir);
}

void closeMixerAudio() {
    if (!gOpen) return;
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gOpen = false;
}

} // namespace engine
