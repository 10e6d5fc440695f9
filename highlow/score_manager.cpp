/*
 * Keeps the combo, the score and the lives of a run, and lights the lamps that show the combo. A
 * correct answer reaches ScoreManager, which counts it, may give back a life and then adds points
 * to GamePrefs. A wrong answer goes to both ScoreManager, which clears the combo, and
 * LivesManager, which takes a life and raises Dead when too few are left. ComboUI follows
 * ScoreManager's events and holds no count of its own.
 */
#include "highlow/score_manager.h"

#include "highlow/game_prefs.h"
#include "highlow/rules.h"
#include "highlow/run_events.h"

using namespace engine;

void ScoreManager::awake() {
    HighLowRun::PlayerCorrectAnswer.add({this, "OnPlayerCorrectAnswer"},
                                            [this](void*, Result r) { OnPlayerCorrectAnswer(r); });
    HighLowRun::PlayerWrongAnswer.add({this, "OnPlayerWrongAnswer"}, [this](void*) { Reset(); });
    HighLowRun::ResetGameOnInit.add({this, "OnGameResetInit"}, [this](void*) { Reset(); });
}

void ScoreManager::onDestroy() {
    HighLowRun::PlayerCorrectAnswer.removeAll(this);
    HighLowRun::PlayerWrongAnswer.removeAll(this);
    HighLowRun::ResetGameOnInit.removeAll(this);
}

// The order matters: the combo is counted first and the multiplier worked out from it, so the
// eleventh correct guess in a row is itself the first to score the higher rate.
void ScoreManager::OnPlayerCorrectAnswer(Result) {
    IncreaseComboPoints(1);
    CheckForCombo();
    if (GamePrefs::instance) GamePrefs::instance->Score(GamePrefs::instance->Score() + _scoreMultiplier);
}

void ScoreManager::IncreaseComboPoints(int amount) {
    _comboPoints += amount;
    PointIncrease.raise(nullptr, _comboPoints);
}

void ScoreManager::CheckForCombo() {
    // The fallbacks refuse the extra life: without a lives component the set counts as full, and
    // without a dealer no cards remain.
    const int livesNow = lives ? lives->Lives() : highlow::kMostLives;
    const int cardsLeft = dealer ? dealer->CardsLeft() : 0;
    if (highlow::earnsExtraLife(_comboPoints, livesNow, cardsLeft)) IncreaseLives();
    const int level = HighLowRun::current ? HighLowRun::current->CurrentLvl() : 1;
    SetScoreMultiplier(highlow::scoreMultiplier(_comboPoints, level));
}

void ScoreManager::SetScoreMultiplier(int i) {
    _scoreMultiplier = i;
    ScoreMultiplierChange.raise(nullptr, i);
}

void ScoreManager::IncreaseLives() {
    if (lives) lives->IncreaseLives(1);
    IncreaseLife.raise(this);
}

void ScoreManager::Reset() {
    _comboPoints = 0;
    SetScoreMultiplier(1);
    PointsReset.raise(nullptr);
}

// ---- Lives ----

void LivesManager::awake() {
    if (!_animator) _animator = node().get<Animator>();
    HighLowRun::PlayerWrongAnswer.add({this, "OnPlayerWrongAnswer"}, [this](void*) { OnPlayerWrongAnswer(); });
}

void LivesManager::onDestroy() { HighLowRun::PlayerWrongAnswer.removeAll(this); }

int LivesManager::Lives() const { return GamePrefs::instance ? GamePrefs::instance->Lives() : highlow::kStartLives; }

// A write above the most is dropped, so a life gained at 3 leaves 3.
void LivesManager::Lives(int v) {
    if (!GamePrefs::instance) return;
    GamePrefs::instance->Lives(highlow::livesAfterWrite(GamePrefs::instance->Lives(), v));
}

void LivesManager::SetHPAnims(bool v) {
    if (_animator) _animator->setBool("Popup", v);
}

void LivesManager::OnPlayerWrongAnswer() {
    Lives(Lives() - 1);
    // The lives are read back after the write, so the test sees the stored value: a wrong guess at
    // 3 stores 2 and raises Dead at once.
    if (highlow::outOfLives(Lives())) Dead.raise(this);
}

// ---- Combo lamps ----

void ComboUI::awake() {
    // The first lamps belong to the extra life; their number tells OnPointIncrease where the score
    // lamps begin.
    skipNumbers = int(_lifePoints.size());
    ScoreManager::PointIncrease.add({this, "OnPointIncrease"}, [this](void*, int c) { OnPointIncrease(c); });
    ScoreManager::PointsReset.add({this, "OnPointsReset"}, [this](void*) { OnPointsReset(); });
    ScoreManager::IncreaseLife.add({this, "OnIncreaseLife"}, [this](void*) { ShowFeedback(EXTRA_LIFE); });
}

void ComboUI::onDestroy() {
    ScoreManager::PointIncrease.removeAll(this);
    ScoreManager::PointsReset.removeAll(this);
    ScoreManager::IncreaseLife.removeAll(this);
}

void ComboUI::light(const std::vector<Image*>& lamps, int index, const Picture& p) {
    // An index outside the row or an empty slot is ignored, so callers need not check how many
    // lamps are wired.
    if (index >= 0 && size_t(index) < lamps.size() && lamps[size_t(index)]) lamps[size_t(index)]->setPicture(p);
}

void ComboUI::OnPointIncrease(int c) {
    if (c <= skipNumbers) {
        light(_lifePoints, c - 1, _comboPointOn);
        return;
    }
    if (_scorePointsParent) _scorePointsParent->setActive(true);
    if (c > 10) return;
    // The combo counts from 1 and the lamps from 0. With five life lamps, combo 6 lights score
    // lamp 0 and combo 10 lights score lamp 4.
    light(_scorePoints, c - 1 - skipNumbers, _comboPointOn);
    // Shown one guess early: the multiplier rises at combo 11, so the popup announces the next
    // guess.
    if (c == 10) ShowFeedback(DOUBLE_SCORE);
}

void ComboUI::ShowFeedback(int i) {
    if (i < 0 || size_t(i) >= _popupSprites.size()) return;
    if (_popupImage) _popupImage->setPicture(_popupSprites[size_t(i)]);
    if (_animator) _animator->play("Show", 0);
}

void ComboUI::OnPointsReset() {
    for (Image* lamp : _lifePoints) if (lamp) lamp->setPicture(_comboPointOff);
    for (Image* lamp : _scorePoints) if (lamp) lamp->setPicture(_comboPointOff);
    if (_scorePointsParent) _scorePointsParent->setActive(false);
}
