/*
 * Shows the state of a run outside the cards themselves: the suits in play, the level and card
 * counters, the shake on a wrong answer, and achievements. The dealer drives the suit pictures
 * through its two callbacks, while the counters follow ResetLvlUp and direct calls to UpdateText.
 * AchievementManager listens to the run's events and lets the functions in highlow/rules.h choose
 * the names to unlock. HighLowManager puts random card pictures on a panel and takes no part in
 * the run.
 */
#include "highlow/feedback.h"

#include "highlow/dealer.h"
#include "highlow/game_prefs.h"
#include "highlow/rules.h"
#include "highlow/run_events.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/random.h"
#include "presentation/screen_shake.h"
#include "services/games_service.h"

using namespace engine;

void Feedback::awake() {
    if (instance && instance != this) {
        node().destroy();
        return;
    }
    instance = this;
    // Without pictures the component stays as the instance but follows no run events, so wrong
    // answers neither vibrate nor shake.
    if (_suitImages.empty() || _cardImages.empty()) {
        Log::write(kMissingImages);
        return;
    }
    subscribed_ = true;
    HighLowRun::PlayerWrongAnswer.add({this, "OnPlayerWrongAnswer"}, [this](void*) { OnPlayerWrongAnswer(); });
    HighLowRun::ResetLvlUp.add({this, "OnResetLvlUp"}, [this](void*) { UpdateText(); });
}

void Feedback::onDestroy() {
    HighLowRun::PlayerWrongAnswer.removeAll(this);
    HighLowRun::ResetLvlUp.removeAll(this);
    if (instance == this) instance = nullptr;
}

Feedback::~Feedback() { onDestroy(); }

void Feedback::ResetSuits() {
    for (size_t i = 0; i < _suitImages.size(); ++i) {
        if (_suitImages[i]) _suitImages[i]->node().setActive(false);
        if (i < _cardImages.size() && _cardImages[i]) _cardImages[i]->setPicture(_cardBack);
    }
}

void Feedback::SetActiveSuit(Suit suit) {
    // Suits count from 1 and the pictures from 0: Hearts, 2, uses index 1. Suit::None gives -1 and
    // is turned away before the cast to size_t.
    const int i = int(suit) - 1;
    if (i < 0) return;
    if (size_t(i) < _suitImages.size() && _suitImages[size_t(i)]) _suitImages[size_t(i)]->node().setActive(true);
    if (size_t(i) < _cardImages.size() && _cardImages[size_t(i)]) _cardImages[size_t(i)]->setPicture(_cardFront);
}

void Feedback::UpdateText() {
    if (_lvlValue && HighLowRun::current) _lvlValue->setText(std::to_string(HighLowRun::current->CurrentLvl()));
    if (_cardsValue && dealer) _cardsValue->setText(std::to_string(dealer->CardsLeft()));
    if (_skipButton) _skipButton->setActive(true);
}

// The vibration setting governs the haptics alone; the screen shakes either way.
void Feedback::OnPlayerWrongAnswer() {
    if (GamePrefs::instance && GamePrefs::instance->Vibration()) Haptics::vibrate();
    if (ScreenShake::instance) ScreenShake::instance->Shake();
}

// ---- Achievements ----

void AchievementManager::awake() {
    HighLowRun::LvlCompleted.add({this, "OnLvlCompleted"}, [](void*, int level) {
        // Read before the level end refills the lives.
        const int lives = GamePrefs::instance ? GamePrefs::instance->Lives() : highlow::kStartLives;
        for (const char* a : highlow::achievementsForLevel(level, lives)) unlock(a);
    });
    HighLowRun::OnRetryGame.add({this, "OnRetryGame"}, [](void*, int retries) {
        if (const char* a = highlow::achievementForRetry(retries)) unlock(a);
    });
    HighLowRun::PlayerCorrectAnswer.add({this, "OnPlayerCorrectAnswer"}, [this](void*, Result r) {
        // Without both cards the ranks cannot be looked at, so only the achievement that depends
        // on the result alone, an Equal, can still be given.
        if (!hand || !hand->_prevCard || !hand->_currentCard) {
            if (r == Result::Equal) unlock(GPGSConstants::achievement_dont_panic);
            return;
        }
        for (const char* a : highlow::achievementsForCorrectGuess(r, *hand->_prevCard, *hand->_currentCard)) unlock(a);
    });
}

void AchievementManager::onDestroy() {
    HighLowRun::LvlCompleted.removeAll(this);
    HighLowRun::OnRetryGame.removeAll(this);
    HighLowRun::PlayerCorrectAnswer.removeAll(this);
}

void AchievementManager::unlock(const char* name) {
    if (GameServicesManager::instance) GameServicesManager::instance->UnlockAchievement(name);
}

// ---- Card-picture panel ----

void HighLowManager::ChangeImg() {
    // The count is passed as the upper bound and the result is used as an index, so this relies on
    // range() leaving that bound out. An empty Card keeps the present picture.
    if (randomImage && !Card.empty()) randomImage->setPicture(Card[size_t(Random::range(0, int(Card.size())))]);
}

void HighLowManager::OpenImg() {
    if (Openimg && !Card.empty()) Openimg->setPicture(Card[size_t(Random::range(0, int(Card.size())))]);
}
