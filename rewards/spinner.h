#pragma once
// The spin wheel: a free spin every 12 hours, or a spin for a rewarded video; eight prizes of
// chips or diamonds. The prize is paid when the spin starts, so closing the game mid-spin
// loses nothing; the wheel's own counters show it at the award.
#include <cstdint>
#include <vector>

#include "ads/ad_reward_manager.h"
#include "platform/audio.h"
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/ui.h"
#include "rewards/spinner_rules.h"

class Spinner : public engine::ComponentOf<Spinner> {
public:
    // The registered wheel; a new one registers when none is, or the registered one is gone.
    static inline Spinner* Instance = nullptr;
    // Gift minus now, in date-time ticks, recomputed every frame.
    static inline int64_t remainingTime = 0;

    engine::Node* background = nullptr;        // the wheel
    std::vector<engine::Node*> elements;       // the eight segments, in prize order
    engine::Node* decoration1 = nullptr;       // the pointer
    engine::AudioSource* audiosrc = nullptr;
    std::vector<engine::AudioClip> clips;      // 0: the spin starts; 1: two seconds after the stop
    engine::Text* chips = nullptr;
    engine::Text* diamond = nullptr;
    engine::Text* Rtime = nullptr;             // time to the next free spin
    engine::Text* videotxt = nullptr;          // caption of the video spin
    engine::Node* Spinbtn = nullptr;
    engine::Node* videospinbtn = nullptr;
    engine::Button* s_btn = nullptr;
    engine::Button* v_s_btn = nullptr;
    engine::Button* btnback = nullptr;
    engine::Node* RewardPenal = nullptr;
    engine::Text* R_chips = nullptr;
    engine::Image* cd = nullptr;               // the prize icon on the reward panel
    engine::Picture coinimg, diamondimg;

    static constexpr const char* kVideoCaption = "WATCH A VIDEO FOR A SPIN";

    // The instant of the next free spin (date-time ticks); setting it also writes "Gift".
    int64_t Gift() const { return gift_; }
    void setGift(int64_t ticks, bool flush = false);

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // A spin that restarts the 12-hour free-spin clock.
    void Spin();
    void SpinFor50() { Spin(); }
    void OnAds() { Spin(); }
    void OnAdsTest(bool success) {
        if (success) Spin();
    }
    // Asks for the "SpinnerAd" video; its reward calls VideoSpin.
    void WatchAdSpin();
    // A spin that leaves the free-spin clock alone; one that arrives during a spin waits.
    void VideoSpin();
    // End of the reward panel's sequence: the buttons work again.
    void buttonclicktrue();
    // The back button (and the back key): closes the wheel, except during a spin.
    void Close();

    bool spinning() const { return spinning_; }
    // The last spin's draw.
    const spinner::Draw& lastDraw() const { return draw_; }

private:
    void spin(bool free);
    // Draws the prize, credits it and flushes (with the restarted clock of a free spin).
    spinner::Draw award(bool free);
    // Turns the wheel to a prize already paid.
    void animate(const spinner::Draw& d);
    void setButtons(bool on);
    void showCounters();
    engine::Routine run(spinner::Draw d);
    engine::Routine highlight(int index);

    int64_t gift_ = 0;
    bool loaded_ = false;
    bool spinning_ = false;
    std::vector<spinner::Draw> pendingVideoSpins_;  // paid at the grant, shown once the wheel is idle
    spinner::Draw draw_;
    // While a spin runs, the wheel's counters keep the balances of its start.
    bool holdCounters_ = false;
    int shownChips_ = 0, shownDiamonds_ = 0;
    AdRewardManager::GrantHandle grant_;
    engine::Routines routines;
};

// The reward panel's sequence, each time the panel shows: smoke and a clip, the prize text
// with coins and a second clip, then the wheel's buttons come back and the panel closes.
class GiftPartical : public engine::ComponentOf<GiftPartical> {
public:
    engine::Node* Container = nullptr;  // the panel to close
    engine::Node* Rewardtxt = nullptr;
    engine::AudioSource* audioSource = nullptr;
    std::vector<engine::AudioClip> clip;  // two clips
    engine::Node* smoke = nullptr;        // carries a ParticleBurst
    engine::Node* coinps = nullptr;       // carries a ParticleBurst

    void onEnable() override;

private:
    engine::Routine sequence();
    engine::Routines routines;
};
