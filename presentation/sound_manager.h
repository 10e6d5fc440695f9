#pragma once
// The lobby's background music. One player per run; it lives across scene loads so the music
// does not restart at every visit to the lobby.
#include "platform/audio.h"
#include "platform/node.h"

class SoundManager : public engine::ComponentOf<SoundManager> {
public:
    static inline SoundManager* myInstance = nullptr;
    static constexpr const char* kMusic = "sounds/lobby_music.wav";

    engine::AudioSource* mBGAudio = nullptr;

    void awake() override;
    void onDestroy() override;

    void playBGAudio();
    void stopAudio();

    // The run's player, made on the persistent root the first time it is asked for.
    static SoundManager& ensure();
};
