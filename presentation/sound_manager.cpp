/*
 * Keeps one looping music source on the persistent root. ensure() builds the node on demand, and
 * awake() is what registers the instance and turns away duplicates.
 */
#include "presentation/sound_manager.h"

#include "platform/engine.h"

void SoundManager::awake() {
    if (myInstance && myInstance != this) {
        node().destroy();
        return;
    }
    myInstance = this;
    if (!mBGAudio) mBGAudio = node().get<engine::AudioSource>();
}

void SoundManager::onDestroy() {
    // A duplicate destroyed by awake() was never registered, so this test keeps the first player
    // in place.
    if (myInstance == this) myInstance = nullptr;
}

void SoundManager::playBGAudio() {
    if (!mBGAudio) return;
    mBGAudio->loop = true;
    // Already looping: a second start would restart the tune from its beginning.
    if (mBGAudio->isPlaying()) return;
    mBGAudio->play();
}

void SoundManager::stopAudio() {
    if (mBGAudio) mBGAudio->stop();
}

SoundManager& SoundManager::ensure() {
    if (myInstance) return *myInstance;
    auto& n = engine::Engine::instance().persistentRoot().addChild("SoundManager");
    // The source is added before the manager, so awake() can already find it on the node.
    auto& src = n.add<engine::AudioSource>();
    src.clip = engine::AudioClip::asset(kMusic);
    src.loop = true;
    auto& sm = n.add<SoundManager>();
    sm.mBGAudio = &src;
    return sm;
}
