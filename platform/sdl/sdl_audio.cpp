#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/log.h"

namespace engine {

namespace {

// The game's clips are 16-bit mono WAV at 22050 Hz and it plays nothing else, so SDL's own WAV
// reader and a small mixer do the whole job: a general mixer library maps some thirty codec,
// MIDI and sound-server libraries into the process for formats the game never plays.
constexpr int kRate = 22050;
constexpr int kVoices = 16;

struct Clip {
    const Sint16* data = nullptr;
    size_t count = 0;
    // A clip in the game's own format is mapped from its file: clean pages the system can drop
    // and read again, only those played so far resident. Any other is converted into `owned`.
    void* map = nullptr;
    size_t mapBytes = 0;
    // A long mapped clip (the music) gives its pages back once played past: they would
    // otherwise all stay resident, a megabyte a tune. Touched by the audio thread only.
    mutable size_t releasedTo = 0;  // samples from the start whose pages have been given back
    std::vector<Sint16> owned;
    bool loaded = false;  // read (or found unreadable); clips started before the device opened are read then

    Clip() = default;
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;
    ~Clip() {
        if (map) ::munmap(map, mapBytes);
    }
    bool empty() const { return count == 0; }
};

Uint32 le32(const Uint8* p) { return Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16 | Uint32(p[3]) << 24; }
Uint16 le16(const Uint8* p) { return Uint16(p[0] | p[1] << 8); }

// Maps a WAV file that holds 16-bit mono PCM at the mixer's rate; false for anything else.
bool mapOwnFormat(const std::string& path, Clip& clip) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    void* at = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && st.st_size >= 44) at = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (at == MAP_FAILED) return false;
    const auto* b = static_cast<const Uint8*>(at);
    const size_t size = size_t(st.st_size);
    bool format = false;
    size_t dataAt = 0, dataBytes = 0;
    if (std::memcmp(b, "RIFF", 4) == 0 && std::memcmp(b + 8, "WAVE", 4) == 0) {
        for (size_t p = 12; p + 8 <= size;) {
            const Uint32 len = le32(b + p + 4);
            if (std::memcmp(b + p, "fmt ", 4) == 0 && len >= 16 && p + 8 + 16 <= size) {
                const Uint8* f = b + p + 8;
                format = le16(f) == 1 && le16(f + 2) == 1 && le32(f + 4) == Uint32(kRate) && le16(f + 14) == 16;
            } else if (std::memcmp(b + p, "data", 4) == 0) {
                dataAt = p + 8;
                dataBytes = std::min<size_t>(len, size - dataAt);
                break;
            }
            p += 8 + size_t(len) + (len & 1);
        }
    }
    if (!format || dataAt == 0 || dataAt % 2 != 0 || dataBytes < 2) {
        ::munmap(at, size);
        return false;
    }
    clip.map = at;
    clip.mapBytes = size;
    clip.data = reinterpret_cast<const Sint16*>(b + dataAt);
    clip.count = dataBytes / 2;
    return true;
}

struct Voice {
    const Clip* clip = nullptr;
    size_t pos = 0;
    int gain = 256;  // volume in 1/256
    bool loop = false;
    int serial = 0;  // tells a voice's clips apart, so a stale id cannot stop a later clip
};

int gainOf(float volume) { return int(std::clamp(volume, 0.f, 1.f) * 256.f + 0.5f); }

class SdlMixer : public AudioBackend {
public:
    explicit SdlMixer(std::string dir) : dir_(std::move(dir)) {}
    ~SdlMixer() override;

    bool openDevice() {
        if (device_) return true;
        if (!resting_ && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        resting_ = false;
        SDL_AudioSpec want{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        want.callback = &SdlMixer::fill;
        want.userdata = this;
        // SDL converts to whatever the device takes; the callback always mixes our own format.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (!device_) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        mix_.assign(4096, 0);
        // Clips started before the device opened are read now; a missing one has ended.
        for (auto& [path, clip] : clips_)
            if (!clip.loaded) read(path, clip);
        for (auto& v : voices_)
            if (v.clip && v.clip->empty()) v.clip = nullptr;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }
    void closeDevice() {
        if (!device_ && !resting_) return;
        if (device_) SDL_CloseAudioDevice(device_);
        device_ = 0;
        resting_ = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Called every frame on the main thread. SDL's audio thread wakes for every buffer even
    // when it plays silence, so once nothing has played for `quietSeconds` the device closes;
    // the next clip opens it again.
    void rest(double now, double quietSeconds) {
        // Looking at the voices takes the device's lock: a few times a second is enough.
        if (!device_ || now < nextLook_) return;
        nextLook_ = now + kRestLookSeconds;
        bool playing = false;
        {
            Lock lock(device_);
            for (const auto& v : voices_) playing = playing || v.clip;
        }
        if (playing || quietSince_ < 0) {
            quietSince_ = playing ? -1 : now;
            return;
        }
        if (now - quietSince_ < quietSeconds) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        resting_ = true;
        quietSince_ = -1;
    }
    bool resting() const { return resting_; }

    int play(const AudioClip& clip, float volume, bool loop) override {
        if (resting_ && !openDevice()) {
            closeDevice();
            Log::warn("No audio device: playing silently");
        }
        const Clip* c = load(clip.path);
        if (!c) return -1;
        Lock lock(device_);
        for (int v = 0; v < kVoices; ++v) {
            Voice& voice = voices_[v];
            if (voice.clip) continue;
            voice.clip = c;
            voice.pos = 0;
            voice.gain = gainOf(volume);
            voice.loop = loop;
            voice.serial = (voice.serial + 1) & 0xFFFFF;
            return voice.serial * kVoices + v;
        }
        return -1;  // every voice busy
    }
    void stop(int id) override {
        Lock lock(device_);
        if (Voice* v = find(id)) v->clip = nullptr;
    }
    bool isPlaying(int id) const override {
        Lock lock(device_);
        return const_cast<SdlMixer*>(this)->find(id) != nullptr;
    }
    void setVolume(int id, float volume) override {
        Lock lock(device_);
        if (Voice* v = find(id)) v->gain = gainOf(volume);
    }

private:
    struct Lock {
        SDL_AudioDeviceID dev;
        explicit Lock(SDL_AudioDeviceID d) : dev(d) { if (dev) SDL_LockAudioDevice(dev); }
        ~Lock() { if (dev) SDL_UnlockAudioDevice(dev); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
    };

    // The voice an id names while its clip still plays; called with the device locked.
    Voice* find(int id) {
        if (id < 0) return nullptr;
        Voice& v = voices_[id % kVoices];
        return v.clip && v.serial == id / kVoices ? &v : nullptr;
    }

    // A clip to play: read at once while the device is open, else when it opens.
    const Clip* load(const std::string& path) {
        auto it = clips_.find(path);
        if (it != clips_.end()) return it->second.loaded && it->second.empty() ? nullptr : &it->second;
        Clip& clip = clips_[path];
        if (!device_) return &clip;
        return read(path, clip) ? &clip : nullptr;
    }

    bool read(const std::string& path, Clip& clip) {
        clip.loaded = true;
        if (mapOwnFormat(dir_ + "/" + path, clip)) return true;
        SDL_AudioSpec spec;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (!SDL_LoadWAV_RW(SDL_RWFromFile((dir_ + "/" + path).c_str(), "rb"), 1, &spec, &buf, &len)) {
            Log::warn("Sound missing: " + path);
            return false;
        }
        if (spec.format == AUDIO_S16SYS && spec.channels == 1 && spec.freq == kRate) {
            clip.owned.resize(len / 2);
            std::memcpy(clip.owned.data(), buf, clip.owned.size() * 2);
        } else {
            // Another layout: converted once, at load.
            SDL_AudioCVT cvt;
            if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 1, kRate) >= 0) {
                std::vector<Uint8> work(size_t(len) * size_t(std::max(1, cvt.len_mult)));
                std::memcpy(work.data(), buf, len);
                cvt.buf = work.data();
                cvt.len = int(len);
                if (SDL_ConvertAudio(&cvt) == 0) {
                    clip.owned.resize(size_t(cvt.len_cvt) / 2);
                    std::memcpy(clip.owned.data(), work.data(), clip.owned.size() * 2);
                }
            }
        }
        SDL_FreeWAV(buf);
        clip.data = clip.owned.data();
        clip.count = clip.owned.size();
        if (clip.empty()) {
            Log::warn("Sound unreadable: " + path);
            return false;
        }
        return true;
    }

    // On SDL's audio thread, with the device locked.
    static void fill(void* self, Uint8* stream, int len) {
        auto& m = *static_cast<SdlMixer*>(self);
        auto* out = reinterpret_cast<Sint16*>(stream);
        int left = len / 2;
        while (left > 0) {
            const int n = std::min(left, int(m.mix_.size()));
            m.mixInto(out, n);
            out += n;
            left -= n;
        }
    }
    void mixInto(Sint16* out, int n) {
        std::fill_n(mix_.begin(), n, 0);
        for (auto& v : voices_) {
            if (!v.clip) continue;
            const Sint16* s = v.clip->data;
            const size_t count = v.clip->count;
            if (count == 0) {
                v.clip = nullptr;
                continue;
            }
            // In runs up to the clip's end, so the inner loop is a plain multiply-add.
            const int gain = v.gain;
            for (int i = 0; i < n;) {
                if (v.pos >= count) {
                    if (!v.loop) {
                        v.clip = nullptr;
                        break;
                    }
                    v.pos = 0;
                }
                const int run = int(std::min<size_t>(size_t(n - i), count - v.pos));
                const Sint16* from = s + v.pos;
                int* to = mix_.data() + i;
                for (int k = 0; k < run; ++k) to[k] += from[k] * gain / 256;
                v.pos += size_t(run);
                i += run;
            }
            if (v.clip) releaseBehind(*v.clip, v.pos);
        }
        for (int i = 0; i < n; ++i) out[i] = Sint16(std::clamp(mix_[size_t(i)], -32768, 32767));
    }

    // Gives back the pages of a long mapped clip well behind `pos`. They are clean file pages:
    // another voice (or the next loop) reading them again finds them in the page cache.
    static void releaseBehind(const Clip& c, size_t pos) {
        constexpr size_t kLong = 128 * 1024, kBehind = 16 * 1024, kStep = 32 * 1024;  // samples
        if (!c.map || c.count < kLong) return;
        if (pos < c.releasedTo) c.releasedTo = 0;  // looped round
        if (pos < c.releasedTo + kBehind + kStep) return;
        static const auto page = uintptr_t(::sysconf(_SC_PAGESIZE));
        const auto from = (reinterpret_cast<uintptr_t>(c.data + c.releasedTo) + page - 1) & ~(page - 1);
        const auto to = reinterpret_cast<uintptr_t>(c.data + (pos - kBehind)) & ~(page - 1);
        if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
        c.releasedTo = pos - kBehind;
    }

    std::string dir_;
    SDL_AudioDeviceID device_ = 0;
    bool resting_ = false;     // closed while quiet; the audio subsystem stays up
    double quietSince_ = -1;   // when the last voice ended, while the device is open
    double nextLook_ = 0;      // rest() looks at the voices again from then
    static constexpr double kRestLookSeconds = 0.25;
    Voice voices_[kVoices];
    std::vector<int> mix_;
    std::unordered_map<std::string, Clip> clips_;
};

SdlMixer* gMixer = nullptr;

SdlMixer::~SdlMixer() {
    closeDevice();
    if (gMixer == this) gMixer = nullptr;
}

} // namespace

std::unique_ptr<AudioBackend> createMixerAudio(const std::string& assetsDir) {
    auto mixer = std::make_unique<SdlMixer>(assetsDir);
    gMixer = mixer.get();
    return mixer;
}

bool openMixerDevice() {
    if (gMixer && gMixer->openDevice()) return true;
    Log::warn("No audio device: playing silently");
    return false;
}

std::unique_ptr<AudioBackend> openMixerAudio(const std::string& assetsDir) {
    auto mixer = std::make_unique<SdlMixer>(assetsDir);
    if (!mixer->openDevice()) {
        Log::warn("No audio device: playing silently");
        return nullptr;
    }
    gMixer = mixer.get();
    return mixer;
}

bool restMixerDevice(double now, double quietSeconds) {
    if (!gMixer) return false;
    gMixer->rest(now, quietSeconds);
    return gMixer->resting();
}

void closeMixerAudio() {
    // A backend still held somewhere falls silent; it closes nothing twice when it goes.
    if (gMixer) gMixer->closeDevice();
}

} // namespace engine
