#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio.h"
#include "platform/sdl/sdl_audio.h"

using namespace engine;

namespace {

// SDL's disk driver writes what the device would play to a file, so a test can hear the mixer.
class DiskAudio {
public:
    explicit DiskAudio(const std::filesystem::path& out) : out_(out) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) saved_ = old;
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", out_.string().c_str(), 1);
        SDL_Init(0);
    }
    // A test that stopped early still leaves SDL and the environment as it found them.
    ~DiskAudio() {
        if (!done_) finish();
    }
    // Closes the device and counts the loud samples it wrote.
    size_t finish() {
        size_t loud = 0;
        for (int16_t v : finishSamples())
            if (v > 1000 || v < -1000) ++loud;
        return loud;
    }
    // Closes the device and gives back what it wrote.
    std::vector<int16_t> finishSamples() {
        done_ = true;
        closeMixerAudio();
        SDL_Quit();
        if (saved_.empty()) unsetenv("SDL_AUDIODRIVER");
        else setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
        std::ifstream in(out_, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<int16_t> samples;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            samples.push_back(int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
        std::filesystem::remove(out_);
        return samples;
    }

private:
    std::filesystem::path out_;
    std::string saved_;
    bool done_ = false;
};

std::filesystem::path scratchFile(const std::string& tag) {
    return std::filesystem::temp_directory_path() / ("mindi_audio_" + tag + "_" + std::to_string(::getpid()) + ".raw");
}

} // namespace

// SDL's disk driver writes what the device would play: a clip played through the mixer must
// come out as sound.
TEST(MixerAudio, AClipReallyPlaysThroughTheMixer) {
    DiskAudio disk(scratchFile("play"));
    auto backend = openMixerAudio(std::string(MINDI_SOURCE_DIR) + "/assets");
    ASSERT_NE(backend, nullptr);
    int first = backend->play(AudioClip::asset("sounds/win.wav"), 1.0f, false);
    EXPECT_GE(first, 0);
    EXPECT_TRUE(backend->isPlaying(first));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    backend->stop(first);
    EXPECT_FALSE(backend->isPlaying(first));
    EXPECT_EQ(backend->play(AudioClip::asset("sounds/no_such_clip.wav"), 1.0f, false), -1);
    backend.reset();
    EXPECT_GT(disk.finish(), 1000u) << "the clip was heard";
}

// The game opens the device after its first picture: clips started before that are heard
// once it opens, and one that cannot be read has ended by then.
TEST(MixerAudio, ClipsStartedBeforeTheDeviceOpensPlayOnceItDoes) {
    DiskAudio disk(scratchFile("late"));
    auto backend = createMixerAudio(std::string(MINDI_SOURCE_DIR) + "/assets");
    ASSERT_NE(backend, nullptr);
    const int music = backend->play(AudioClip::asset("sounds/win.wav"), 1.0f, true);
    const int missing = backend->play(AudioClip::asset("sounds/no_such_clip.wav"), 1.0f, false);
    EXPECT_TRUE(backend->isPlaying(music));
    ASSERT_TRUE(openMixerDevice());
    EXPECT_TRUE(backend->isPlaying(music));
    EXPECT_FALSE(backend->isPlaying(missing)) << "an unreadable clip ends when the device opens";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    backend->stop(music);
    backend.reset();
    EXPECT_GT(disk.finish(), 1000u) << "the clip was heard";
}

// A clip in another layout than the game's own (here 44.1 kHz stereo) is converted as it is read.
TEST(MixerAudio, AClipInAnotherLayoutIsConvertedAndHeard) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("mindi_audio_layout_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    {
        // 0.5 s of a loud 440 Hz tone, 16-bit stereo at 44100 Hz.
        const uint32_t rate = 44100, frames = rate / 2, bytes = frames * 4;
        std::ofstream wav(dir / "sounds" / "tone.wav", std::ios::binary);
        auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
        wav.write("RIFF", 4); u32(36 + bytes); wav.write("WAVEfmt ", 8); u32(16);
        u16(1); u16(2); u32(rate); u32(rate * 4); u16(4); u16(16);
        wav.write("data", 4); u32(bytes);
        for (uint32_t i = 0; i < frames; ++i) {
            const int16_t v = int16_t(20000 * std::sin(2 * 3.14159265 * 440 * i / rate));
            u16(uint16_t(v)); u16(uint16_t(v));
        }
    }
    DiskAudio disk(dir / "out.raw");
    auto backend = openMixerAudio(dir.string());
    ASSERT_NE(backend, nullptr);
    const int voice = backend->play(AudioClip::asset("sounds/tone.wav"), 1.0f, false);
    EXPECT_GE(voice, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    backend.reset();
    EXPECT_GT(disk.finish(), 1000u) << "the converted clip was heard";
    fs::remove_all(dir);
}

namespace {
struct RecordingAudio : AudioBackend {
    std::vector<std::string>* log;
    explicit RecordingAudio(std::vector<std::string>* l) : log(l) {}
    int next = 1;
    int play(const AudioClip& c, float, bool loop) override {
        log->push_back("play " + c.path + (loop ? " loop" : ""));
        return next++;
    }
    void stop(int v) override { log->push_back("stop " + std::to_string(v)); }
    bool isPlaying(int) const override { return true; }
    void setVolume(int, float) override {}
};
} // namespace

TEST(AudioSourceTest, PlayingAgainCutsTheSourcesOwnPreviousClip) {
    std::vector<std::string> log;
    Audio::setBackend(std::make_unique<RecordingAudio>(&log));
    {
        AudioSource effects, music;
        music.loop = true;
        music.play(AudioClip::asset("sounds/table_music.wav"));
        effects.play(AudioClip::asset("sounds/card_deal.wav"));
        effects.play(AudioClip::asset("sounds/card_drop.wav"));
        EXPECT_EQ(log, (std::vector<std::string>{"play sounds/table_music.wav loop", "play sounds/card_deal.wav",
                                                 "stop 2", "play sounds/card_drop.wav"}));
    }
    // A source that goes away stops its clip (the last declared goes first).
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[4], "stop 1");
    EXPECT_EQ(log[5], "stop 3");
    Audio::setBackend(nullptr);
}

// A long session plays clips and pulses for hours: nothing of that is kept unless a test asks.
TEST(AudioRecords, KeptOnlyWhileRecording) {
    Audio::setRecording(false);
    Haptics::setRecording(false);
    AudioSource source;
    source.clip = AudioClip::asset("sounds/win.wav");
    for (int i = 0; i < 10000; ++i) {
        source.play();
        Haptics::pulse("medium");
        Haptics::vibrate();
    }
    EXPECT_TRUE(Audio::history().empty());
    EXPECT_TRUE(Haptics::calls().empty());
    Audio::setRecording(true);
    Haptics::setRecording(true);
    source.play();
    Haptics::vibrate();
    EXPECT_EQ(Audio::history(), std::vector<std::string>{"sounds/win.wav"});
    EXPECT_EQ(Haptics::calls(), std::vector<std::string>{"vibrate"});
    Audio::clearHistory();
    Haptics::clear();
}

// A quiet device closes (SDL's audio thread would wake for every buffer of silence) and the next
// clip opens it again and is heard; a clip still playing keeps it open.
TEST(MixerAudio, AQuietDeviceRestsAndTheNextClipWakesIt) {
    DiskAudio disk(scratchFile("rest"));
    auto backend = openMixerAudio(std::string(MINDI_SOURCE_DIR) + "/assets");
    ASSERT_NE(backend, nullptr);
    const int looping = backend->play(AudioClip::asset("sounds/win.wav"), 1.0f, true);
    ASSERT_GE(looping, 0);
    EXPECT_FALSE(restMixerDevice(0));
    EXPECT_FALSE(restMixerDevice(100)) << "a clip plays";
    backend->stop(looping);
    EXPECT_FALSE(restMixerDevice(101)) << "quiet from now";
    EXPECT_FALSE(restMixerDevice(101 + kMixerQuietSeconds / 2));
    EXPECT_TRUE(restMixerDevice(101 + kMixerQuietSeconds));
    const int again = backend->play(AudioClip::asset("sounds/win.wav"), 1.0f, false);
    EXPECT_GE(again, 0);
    EXPECT_TRUE(backend->isPlaying(again));
    EXPECT_FALSE(restMixerDevice(200)) << "open again";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    backend.reset();
    EXPECT_GT(disk.finish(), 1000u) << "the clip after the rest was heard";
}

// The music gives back the pages it has played past; what comes out is still the tune, sample for
// sample, through and after the first pages given back (about two seconds in).
TEST(MixerAudio, ALongClipPlaysUnchangedAsItsPlayedPagesAreGivenBack) {
    const std::string dir = std::string(MINDI_SOURCE_DIR) + "/assets";
    std::ifstream file(dir + "/sounds/lobby_music.wav", std::ios::binary);
    std::vector<char> wav((std::istreambuf_iterator<char>(file)), {});
    ASSERT_GT(wav.size(), size_t(44 + 2 * 22050 * 3)) << "a tune of more than three seconds";
    DiskAudio disk(scratchFile("long"));
    auto backend = openMixerAudio(dir);
    ASSERT_NE(backend, nullptr);
    const int id = backend->play(AudioClip::asset("sounds/lobby_music.wav"), 1.0f, false);
    ASSERT_GE(id, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(3300));
    backend.reset();
    const std::vector<int16_t> out = disk.finishSamples();
    // The tune's samples, as the file holds them after its 44-byte header.
    std::vector<int16_t> tune;
    for (size_t i = 44; i + 1 < wav.size(); i += 2) tune.push_back(int16_t(uint8_t(wav[i]) | (uint8_t(wav[i + 1]) << 8)));
    // The device wrote some silence before the first buffer; the tune follows from its start.
    size_t at = 0;
    while (at < out.size() && out[at] == 0) ++at;
    size_t lead = 0;
    while (lead < tune.size() && tune[lead] == 0) ++lead;
    ASSERT_LT(at, out.size());
    const size_t heard = std::min(out.size() - at, tune.size() - lead);
    EXPECT_GT(heard, size_t(22050 * 25 / 10)) << "more than two and a half seconds came out";
    size_t differing = 0;
    for (size_t i = 0; i < heard; ++i) differing += out[at + i] != tune[lead + i];
    EXPECT_EQ(differing, 0u);
}

// A looped clip at half volume comes round again and again without a sample lost or doubled at
// the seam, each sample halved as the mixer scales it.
TEST(MixerAudio, ALoopedClipComesRoundSampleForSample) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("mindi_audio_loop_" + std::to_string(::getpid()));
    fs::create_directories(dir / "sounds");
    // 0.1 s of a ramp in the game's own format (16-bit mono, 22050 Hz), never silent: odd and
    // negative values show a rounding fault, and a seam fault shifts what follows.
    std::vector<int16_t> clip(2205);
    for (size_t i = 0; i < clip.size(); ++i) clip[i] = int16_t(int(i * 29 % 30001) - 15001 + (i % 2 ? 0 : 1));
    {
        const uint32_t bytes = uint32_t(clip.size() * 2);
        std::ofstream wav(dir / "sounds" / "ramp.wav", std::ios::binary);
        auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
        wav.write("RIFF", 4); u32(36 + bytes); wav.write("WAVEfmt ", 8); u32(16);
        u16(1); u16(1); u32(22050); u32(22050 * 2); u16(2); u16(16);
        wav.write("data", 4); u32(bytes);
        wav.write(reinterpret_cast<const char*>(clip.data()), std::streamsize(bytes));
    }
    DiskAudio disk(dir / "out.raw");
    auto backend = openMixerAudio(dir.string());
    ASSERT_NE(backend, nullptr);
    ASSERT_GE(backend->play(AudioClip::asset("sounds/ramp.wav"), 0.5f, true), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    backend.reset();
    const std::vector<int16_t> out = disk.finishSamples();
    size_t at = 0;
    while (at < out.size() && out[at] == 0) ++at;
    ASSERT_GT(out.size() - at, clip.size() * 3) << "the clip came round at least three times";
    size_t differing = 0;
    for (size_t i = at; i < out.size() && i < at + clip.size() * 3; ++i)
        differing += out[i] != int16_t(clip[(i - at) % clip.size()] * 128 / 256);
    EXPECT_EQ(differing, 0u);
    fs::remove_all(dir);
}
