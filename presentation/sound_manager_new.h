#pragma once
// High-Low's effects: three sources, so up to three effects sound at once; a fourth cuts the
// first source's. The scene ties the clips to the game's events with playOn.
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/event.h"
#include "platform/node.h"
#include "platform/time.h"

class SoundManagerNew : public engine::ComponentOf<SoundManagerNew> {
public:
    static inline SoundManagerNew* instance = nullptr;

    engine::AudioSource* source = nullptr;
    engine::AudioSource* source2 = nullptr;
    engine::AudioSource* source3 = nullptr;
    engine::AudioClip dealCard, menuButtonPress, menuSwitch, levelUp, gameOver, achievement, pointEarned;

    void ButtonClick() { SetAndPlay(menuButtonPress); }
    void SetAndPlay(const engine::AudioClip& clip);
    void SetAudioMute(bool isMuted);

    // Plays `clip` (one of this player's clips) whenever `event` is raised, while this player
    // lives. oncePerFrame: a notification repeated in the same frame does not start it again.
    template <class... A>
    void playOn(engine::Event<A...>& event, const engine::AudioClip SoundManagerNew::*clip, bool oncePerFrame = false) {
        auto last = std::make_shared<int64_t>(-1);
        event.add({this, "playOn"}, [this, clip, oncePerFrame, last](void*, A...) {
            if (oncePerFrame && *last == engine::Time::frameCount()) return;
            *last = engine::Time::frameCount();
            SetAndPlay(this->*clip);
        });
        unsubscribe_.push_back([this, &event] { event.removeAll(this); });
    }

    SoundManagerNew() : ComponentOf(false) {}
    SoundManagerNew(const SoundManagerNew& o);
    void awake() override;
    void onDestroy() override;
    ~SoundManagerNew() override;

private:
    void unsubscribeAll();
    std::vector<std::function<void()>> unsubscribe_;
};
