/*
 * Three scene components that react to a run without steering it. The text, image and node
 * pointers are optional: a null one skips that display and the rest carries on. Feedback is also
 * reachable through its static instance, which is null until awake has run and again after the
 * owner is destroyed.
 */
#pragma once
// The level intro (suits, level, cards, skip) with the wrong-guess feedback; the achievement
// watcher; and a small card-picture panel that no screen opens.
#include <vector>

#include "highlow/cards.h"
#include "platform/node.h"
#include "platform/ui.h"

class DealerDecks;
struct DealerHand;

class Feedback : public engine::ComponentOf<Feedback> {
public:
    static inline Feedback* instance = nullptr;
    static constexpr const char* kMissingImages = "Feedback images array is missing references!";

    std::vector<engine::Image*> _suitImages;  // by suit value - 1
    // Parallel to _suitImages: the same index means the same suit. Shows _cardFront for a suit in
    // play and _cardBack for the others.
    std::vector<engine::Image*> _cardImages;
    engine::Picture _cardBack, _cardFront;
    engine::Text* _lvlValue = nullptr;
    engine::Text* _cardsValue = nullptr;
    engine::Node* _skipButton = nullptr;
    DealerDecks* dealer = nullptr;

    void ResetSuits();
    void SetActiveSuit(Suit suit);
    void UpdateText();

    Feedback() : ComponentOf(false) {}
    // Copies the base only, so pictures and pointers start empty in the copy and have to be set
    // again.
    Feedback(const Feedback& o) : ComponentOf<Feedback>(o) {}
    void awake() override;
    void onDestroy() override;
    ~Feedback() override;

private:
    void OnPlayerWrongAnswer();
    bool subscribed_ = false;
};

class AchievementManager : public engine::ComponentOf<AchievementManager> {
public:
    // Read at each correct guess, not when awake subscribes, so it can be set later.
    const DealerHand* hand = nullptr;

    AchievementManager() : ComponentOf(false) {}
    AchievementManager(const AchievementManager& o) : ComponentOf<AchievementManager>(o) {}
    void awake() override;
    void onDestroy() override;
    ~AchievementManager() override { onDestroy(); }

private:
    // Static, so the event handlers that capture nothing can call it.
    static void unlock(const char* name);
};

class HighLowManager : public engine::ComponentOf<HighLowManager> {
public:
    std::vector<engine::Picture> Card;
    engine::Text* winloss = nullptr;
    engine::Image* randomImage = nullptr;
    engine::Image* Openimg = nullptr;

    void ChangeImg();
    void OpenImg();
    void ResultWin() { if (winloss) winloss->setText("You Win"); }
    void ResulLoss() { if (winloss) winloss->setText("You Loss"); }

    HighLowManager() : ComponentOf(false) {}
};
