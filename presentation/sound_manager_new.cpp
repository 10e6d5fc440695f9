/*
 * Plays effects on whichever of three sources is idle, and undoes its event subscriptions when it
 * goes.
 */
#include "presentation/sound_manager_new.h"

// Only the clips are copied. Sources and subscriptions stay empty, since the subscriptions are
// bound to the original's address.
SoundManagerNew::SoundManagerNew(const SoundManagerNew& o)
    : ComponentOf<SoundManagerNew>(o), dealCard(o.dealCard), menuButtonPress(o.menuButtonPress),
      menuSwitch(o.menuSwitch), levelUp(o.levelUp), gameOver(o.gameOver), achievement(o.achievement),
      pointEarned(o.pointEarned) {}

void SoundManagerNew::awake() {
    if (instance && instance != this) {
        node().destroy();
        return;
    }
    instance = this;
}

void SoundManagerNew::unsubscribeAll() {
    // The list is emptied before the calls, so a second run from the destructor finds nothing to
    // do. Each entry refers to its event, which must therefore outlive this player.
    auto list = std::move(unsubscribe_);
    unsubscribe_.clear();
    for (auto& f : list) f();
}

void SoundManagerNew::onDestroy() {
    unsubscribeAll();
    if (instance == this) instance = nullptr;
}

SoundManagerNew::~SoundManagerNew() {
    unsubscribeAll();
    if (instance == this) instance = nullptr;
}

void SoundManagerNew::SetAndPlay(const engine::AudioClip& clip) {
    // The first source is the fallback when none is idle.
    engine::AudioSource* use = source;
    if (source && !source->isPlaying()) use = source;
    else if (source2 && !source2->isPlaying()) use = source2;
    else if (source3 && !source3->isPlaying()) use = source3;
    if (!use) return;
    use->play(clip);
}

void SoundManagerNew::SetAudioMute(bool isMuted) {
    for (engine::AudioSource* s : {source, source2, source3})
        if (s) s->setVolume(isMuted ? 0.f : 1.f);
}
