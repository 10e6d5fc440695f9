#pragma once
#include <memory>
#include <string>

#include "platform/audio.h"

namespace engine {

// Opens the audio device with a small mixer of the game's own WAV clips; returns null when
// there is none, and the game then carries on silently.
std::unique_ptr<AudioBackend> openMixerAudio(const std::string& assetsDir);
// The same in two steps, so the device opens (and the clips started so far are read) after the
// first picture: a backend that plays nothing until openMixerDevice() succeeds. When it fails,
// the caller swaps in the silent backend.
std::unique_ptr<AudioBackend> createMixerAudio(const std::string& assetsDir);
bool openMixerDevice();
// Every frame: once nothing has played for quietSeconds (of `now`, any steady clock in seconds)
// the device closes, and the next clip opens it again. True while it is closed so.
constexpr double kMixerQuietSeconds = 3;
bool restMixerDevice(double now, double quietSeconds = kMixerQuietSeconds);
void closeMixerAudio();

} // namespace engine
