#include "rewards/spinner.h"

#include <string>

#include "platform/date_time.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/text_util.h"
#include "platform/time.h"
#include "platform/trusted_clock.h"
#include "platform/tween.h"
#include "presentation/particle_burst.h"
#include "state/diamond_manager.h"
#include "state/scene_values.h"
#include "state/shown_balance.h"
#include "state/wallet.h"

using engine::TrustedClock;

namespace {
constexpr float kPointerTick = 20;
constexpr double kPointerTickSeconds = 0.05;
// 39 rounds of two 0.05 s ticks make 3.9 s at normal speed; the time scale set in spin() starts at
// 2 and sinks to 0.4.
constexpr int kPointerLoops = 39;
constexpr double kFlashSeconds = 0.1;
} // namespace

void Spinner::awake() {
    if (!Instance) Instance = this;
    // The callback goes through Instance and not this, so a grant that comes after the wheel is
    // destroyed does nothing.
    grant_ = AdRewardManager::registerGrant(AdRewardManager::kSpinnerAd, [] {
        if (Instance) Instance->VideoSpin();
    });
}

void Spinner::onDestroy() {
    if (holdCounters_) shown_balance::held.reset();
    if (Instance == this) Instance = nullptr;
}

void Spinner::start() {
    if (!Instance) Instance = this;
    const auto stored = wallet::has(wallet::keys::Gift)
                            ? std::optional<std::string>(wallet::readText(wallet::keys::Gift))
                            : std::nullopt;
    const auto load = spinner::loadGift(stored, TrustedClock::nowUtcTicks(), TrustedClock::utcOffsetSeconds());
    gift_ = load.gift;
    if (load.wrong) wallet::reportUnusable(wallet::keys::Gift, load.wrong);
    if (load.rewrite) setGift(load.gift);
    loaded_ = true;
    if (videotxt) videotxt->setText(kVideoCaption);
    update();
}

void Spinner::setGift(int64_t ticks, bool flush) {
    gift_ = ticks;
    wallet::write(wallet::keys::Gift, engine::datetime::encodeLocal(ticks), flush);
}

void Spinner::showCounters() {
    if (!holdCounters_) {
        shownChips_ = wallet::readInt(wallet::keys::chips);
        shownDiamonds_ = wallet::readInt(wallet::keys::Daimond);
    }
    if (chips) chips->setText(engine::groupDigits(shownChips_));
    if (diamond) diamond->setText(engine::groupDigits(shownDiamonds_));
}

void Spinner::update() {
    if (!loaded_) return;
    showCounters();
    if (Rtime) Rtime->setText(spinner::formatRemaining(remainingTime));
    remainingTime = gift_ - TrustedClock::nowUtcTicks();
    const bool due = spinner::freeSpinDue(gift_, TrustedClock::nowUtcTicks());
    if (Spinbtn) Spinbtn->setActive(due);
    if (videospinbtn) videospinbtn->setActive(!due);
    if (Rtime) Rtime->node().setActive(!due);
    if (videotxt) videotxt->node().setActive(!due);

    // A video spin paid during a spin, or under the advert, starts once the wheel is idle.
    if (!pendingVideoSpins_.empty() && !spinning_ && !engine::Time::held()) {
        const spinner::Draw d = pendingVideoSpins_.front();
        pendingVideoSpins_.erase(pendingVideoSpins_.begin());
        animate(d);
    }
    if (!spinning_ && engine::Input::backDown()) Close();
}

void Spinner::Spin() { spin(true); }

void Spinner::WatchAdSpin() {
    if (spinning_) return;
    AdRewardManager::create().SpinnerAd();
}

void Spinner::VideoSpin() {
    // The wheel comes into view to show the spin the video paid for.
    if (!node().activeSelf()) node().setActive(true);
    // Paid at once, even under the advert: a game that ends before the wheel turns keeps it.
    const spinner::Draw d = award(false);
    if (spinning_ || engine::Time::held()) {
        pendingVideoSpins_.push_back(d);
        return;
    }
    animate(d);
}

void Spinner::Close() {
    if (spinning_) return;
    node().setActive(false);
}

void Spinner::setButtons(bool on) {
    if (s_btn) s_btn->interactable = on;
    if (v_s_btn) v_s_btn->interactable = on;
    if (btnback) btnback->interactable = on;
}

void Spinner::spin(bool free) {
    if (spinning_) return;
    animate(award(free));
}

spinner::Draw Spinner::award(bool free) {
    const spinner::Draw d = spinner::draw();
    const spinner::Prize& prize = spinner::kPrizes[size_t(d.index)];
    engine::Log::write("Spinner: prize " + std::to_string(d.index));
    // Paid now and flushed, together with the restarted clock of a free spin: a game closed
    // during the spin keeps both.
    if (prize.currency == spinner::Currency::Chips) wallet::creditChips(GameManagerValues::mChips, prize.amount);
    else wallet::creditDiamonds(Diamond_Manager::Daimond, prize.amount);
    if (free) setGift(TrustedClock::nowUtcTicks() + spinner::kFreeSpinTicks);
    engine::Store::instance().flush();
    return d;
}

void Spinner::animate(const spinner::Draw& d) {
    if (spinning_) return;
    spinning_ = true;
    if (audiosrc && !clips.empty()) audiosrc->play(clips[0]);
    if (btnback) btnback->interactable = false;

    // The counters keep what they showed before the prize until the award.
    if (!holdCounters_) {
        const spinner::Prize& prize = spinner::kPrizes[size_t(d.index)];
        showCounters();
        const bool chipsPrize = prize.currency == spinner::Currency::Chips;
        shownChips_ -= chipsPrize ? prize.amount : 0;
        shownDiamonds_ -= chipsPrize ? 0 : prize.amount;
    }
    holdCounters_ = true;
    shown_balance::held = shown_balance::Held{shownChips_, shownDiamonds_};
    draw_ = d;

    // The pointer ticks at double speed and slows with the wheel.
    if (decoration1) {
        engine::Tweens::kill("animation");
        auto ticks = engine::Tweens::sequence(decoration1);
        ticks->append(engine::Tweens::rotateLocal(*decoration1, {0, 0, -kPointerTick}, kPointerTickSeconds,
                                                  engine::RotateMode::LocalAxisAdd));
        ticks->append(engine::Tweens::rotateLocal(*decoration1, {0, 0, kPointerTick}, kPointerTickSeconds,
                                                  engine::RotateMode::LocalAxisAdd));
        ticks->setLoops(kPointerLoops, engine::LoopType::Restart).setId("animation");
        ticks->timeScale = 2;
        std::weak_ptr<engine::Tween> weak = ticks;
        engine::Tweens::to([weak] { auto t = weak.lock(); return t ? t->timeScale : 0.4f; },
                           [weak](float v) { if (auto t = weak.lock()) t->timeScale = v; }, 0.4f,
                           spinner::kSpinSeconds, decoration1)
            ->setEase(engine::Ease::OutSine);
    }
    if (background) {
        engine::Tweens::rotateLocal(*background, {0, 0, spinner::turnBy(draw_)}, spinner::kSpinSeconds,
                                    engine::RotateMode::LocalAxisAdd)
            ->setEase(engine::Ease::OutSine);
    }
    setButtons(false);
    routines.start(run(draw_));
}

engine::Routine Spinner::run(spinner::Draw d) {
    co_await engine::wait(spinner::kSpinSeconds);
    routines.start(highlight(d.index));
    co_await engine::wait(spinner::kAwardAfterStop);

    const spinner::Prize& prize = spinner::kPrizes[size_t(d.index)];
    if (cd) cd->setPicture(prize.currency == spinner::Currency::Chips ? coinimg : diamondimg);
    if (R_chips) R_chips->setText(std::string(prize.message));
    holdCounters_ = false;
    shown_balance::held.reset();
    showCounters();
    if (RewardPenal) RewardPenal->setActive(true);

    co_await engine::wait(spinner::kResetAfterStop - spinner::kAwardAfterStop);
    if (background) background->setLocalEulerAngles({0, 0, spinner::kRestAngle});
    if (audiosrc && clips.size() > 1) audiosrc->play(clips[1]);
}

engine::Routine Spinner::highlight(int index) {
    if (index < 0 || size_t(index) >= elements.size() || !elements[size_t(index)]) co_return;
    auto* img = elements[size_t(index)]->get<engine::Image>();
    if (!img) co_return;
    const engine::Color own = img->color();
    for (int i = 0; i < 3; ++i) {
        engine::Tweens::color(*img, engine::Color::white(), kFlashSeconds);
        co_await engine::wait(kFlashSeconds);
        engine::Tweens::color(*img, own, kFlashSeconds);
        co_await engine::wait(kFlashSeconds);
    }
    // Three rounds of 0.2 s take 0.6 s; setting the exact colour at the end does not depend on
    // where the last tween stopped.
    img->setColor(own);
}

void Spinner::buttonclicktrue() {
    spinning_ = false;
    setButtons(true);
}

// ---- reward panel ------------------------------------------------------------------------

void GiftPartical::onEnable() {
    routines.stopAll();
    routines.start(sequence());
}

engine::Routine GiftPartical::sequence() {
    if (Rewardtxt) Rewardtxt->setActive(false);
    co_await engine::wait(1.0);
    if (smoke)
        if (auto* b = smoke->get<ParticleBurst>()) b->Play();
    if (audioSource && !clip.empty()) audioSource->play(clip[0]);
    co_await engine::wait(0.6);
    if (Rewardtxt) Rewardtxt->setActive(true);
    if (coinps)
        if (auto* b = coinps->get<ParticleBurst>()) b->Play();
    if (audioSource && clip.size() > 1) audioSource->play(clip[1]);
    co_await engine::wait(1.8);
    // Comes 3.4 s after the sequence began (1.0 + 0.6 + 1.8) and before the container is hidden,
    // since this component sits on that very node.
    if (Spinner::Instance) Spinner::Instance->buttonclicktrue();
    if (Rewardtxt) Rewardtxt->setActive(false);
    if (Container) Container->setActive(false);
}
