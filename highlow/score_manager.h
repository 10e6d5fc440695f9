/*
 * Declares three components that are joined mainly by static events. ScoreManager holds the combo
 * and reaches the lives through a pointer, LivesManager works on the saved lives, and ComboUI only
 * listens to ScoreManager. Each subscribes in awake and unsubscribes in onDestroy, which its
 * destructor calls as well, because the handlers capture this and must not outlive the object.
 */
#pragma once
// What a run is worth: the combo and its multiplier, the lives, and the combo lamps.
#include <vector>

#include "highlow/cards.h"
#include "platform/animator.h"
#include "platform/event.h"
#include "platform/node.h"
#include "platform/ui.h"

class DealerDecks;
class LivesManager;

class ScoreManager : public engine::ComponentOf<ScoreManager> {
public:
    // Carries the new combo count, not the amount added.
    static inline engine::Event<int> PointIncrease;
    static inline engine::Event<> PointsReset;
    static inline engine::Event<int> ScoreMultiplierChange;
    static inline engine::Event<> IncreaseLife;

    DealerDecks* dealer = nullptr;
    LivesManager* lives = nullptr;

    int ComboPoints() const { return _comboPoints; }
    int ScoreMultiplier() const { return _scoreMultiplier; }
    void IncreaseComboPoints(int amount);
    void CheckForCombo();
    void SetScoreMultiplier(int i);
    void IncreaseLives();
    void Reset();

    ScoreManager() : ComponentOf(false) {}
    // Copies the base alone. The members start from their initialisers, so a copy has combo 0,
    // multiplier 1 and no dealer or lives until they are set.
    ScoreManager(const ScoreManager& o) : ComponentOf<ScoreManager>(o) {}
    void awake() override;
    void onDestroy() override;
    ~ScoreManager() override { onDestroy(); }

private:
    void OnPlayerCorrectAnswer(Result r);
    int _comboPoints = 0;
    int _scoreMultiplier = 1;
};

class LivesManager : public engine::ComponentOf<LivesManager> {
public:
    static inline engine::Event<> Dead;

    engine::Animator* _animator = nullptr;

    // Kept in the preferences; a write above the most is ignored.
    int Lives() const;
    void Lives(int v);
    // Goes through the checked write: at 3 lives, adding 1 asks for 4 and leaves 3.
    void IncreaseLives(int amount) { Lives(Lives() + amount); }
    void SetHPAnims(bool v);

    LivesManager() : ComponentOf(false) {}
    LivesManager(const LivesManager& o) : ComponentOf<LivesManager>(o) {}
    void awake() override;
    void onDestroy() override;
    ~LivesManager() override { onDestroy(); }

private:
    void OnPlayerWrongAnswer();
};

class ComboUI : public engine::ComponentOf<ComboUI> {
public:
    // Both are indexes into _popupSprites, so the pictures must be in this order.
    static constexpr int EXTRA_LIFE = 0;
    static constexpr int DOUBLE_SCORE = 1;

    engine::Animator* _animator = nullptr;
    engine::Image* _popupImage = nullptr;
    std::vector<engine::Picture> _popupSprites;
    engine::Node* _scorePointsParent = nullptr;
    std::vector<engine::Image*> _lifePoints;
    std::vector<engine::Image*> _scorePoints;
    engine::Picture _comboPointOn, _comboPointOff;
    // The number of life lamps. A score lamp's index is the combo minus 1 minus this: combo 7 with
    // five life lamps gives 1.
    int skipNumbers = 0;

    void ShowFeedback(int i);

    ComboUI() : ComponentOf(false) {}
    ComboUI(const ComboUI& o) : ComponentOf<ComboUI>(o) {}
    void awake() override;
    void onDestroy() override;
    ~ComboUI() override { onDestroy(); }

private:
    void OnPointIncrease(int c);
    void OnPointsReset();
    static void light(const std::vector<engine::Image*>& lamps, int index, const engine::Picture& p);
};
