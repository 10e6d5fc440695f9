#pragma once
#include <memory>
#include <string>

#include "platform/audio.h"

namespace engine {

// Opens the audio device with a small mixer of the game's own WAV clips; returns null when
// there is none, and the game then carries on silently.
std::unique_ptr<AudioBackend> openMixerAudio(const std::string& assetsDir);
void closeMixerAudio();

} // namespace engine
