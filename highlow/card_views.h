#pragma once
// Card views on the play screen: the pictures by name, one card view, the pool of reusable
// views, the hand that flies dealt cards in, and the "+N" popup over the newest card.
#include <cstdint>
#include <string>
#include <vector>

#include "highlow/cards.h"
#include "platform/animator.h"
#include "platform/event.h"
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/tween.h"
#include "platform/ui.h"

class CardSpriteManager : public engine::ComponentOf<CardSpriteManager> {
public:
    static inline CardSpriteManager* instance = nullptr;
    std::vector<engine::Picture> sprites;

    // The first picture whose file name (without folder and extension) matches, ignoring case.
    std::optional<engine::Picture> GetSprite(const std::string& spriteName) const;
    static std::string assetName(const engine::Picture& p);

    CardSpriteManager() : ComponentOf(false) {}
    void awake() override;
    void onDestroy() override;
};

class CardUI : public engine::ComponentOf<CardUI> {
public:
    // Where a view is: exactly one place at a time.
    enum class Where { Pool, Flight, Hand, Fading };

    engine::Image* suitImage = nullptr;
    engine::Image* rankImage = nullptr;
    engine::Image* cardImage = nullptr;
    engine::Node* scorePopupPos = nullptr;
    CardNew card;
    bool isSet = false;
    Where where = Where::Pool;

    static constexpr engine::Color kRed = engine::Color::rgba8(160, 38, 33);
    static constexpr engine::Color kBlack = engine::Color::rgba8(35, 31, 32);

    void SetCardUI(const CardNew& c);
    void SetCardUI(Rank rank, Suit suit);
    void SetCardUI() { SetCardUI(card); }
    void SetCard() { SetCardUI(card); }
    void SetCardUI(const CardUI& other) { SetCardUI(other.card.rank, other.card.suit); }
    void Fold();
    // Fades the view out, then gives it back to the pool.
    void FadeOut(double time);
    // Ends a running fade without returning the view.
    void stopFade() { routines.stopAll(); }
    float alpha() const;
    void setAlpha(float a);

    CardUI() : ComponentOf(false) {}
    CardUI(const CardUI& o) : ComponentOf<CardUI>(o), card(o.card) {}
    void awake() override;

private:
    engine::Routine fade(double time);
    engine::Routines routines;  // last
};

class HandUI;

class CardPool : public engine::ComponentOf<CardPool> {
public:
    static inline CardPool* instance = nullptr;
    // Below this many spare views every deal retires the hand's oldest card.
    static constexpr size_t kReserve = 4;

    double _cardFadeTime = 0.25;
    std::vector<CardUI*> cardPool;
    // Every view of the scene, spare or not.
    std::vector<CardUI*> allViews;
    engine::Node* cardUITemplate = nullptr;
    // Holds the spare views out of sight (the pool's own node when unset).
    engine::Node* poolParent = nullptr;
    HandUI* hand = nullptr;
    // Views made since the scene started (beyond the stock placed with it).
    int created = 0;

    CardUI* GetCardUI();
    void ReturnCardUI(CardUI& view);
    CardUI* CreateNewCardUI();
    bool inPool(const CardUI& view) const;

    CardPool() : ComponentOf(false) {}
    void awake() override;
    void onDestroy() override;

private:
    void retireOldest();
};

class HandUI : public engine::ComponentOf<HandUI> {
public:
    static inline HandUI* instance = nullptr;
    // A card view has finished its flight and shows its face.
    static inline engine::Event<> DealtCards;

    std::vector<CardUI*> cards;
    engine::Vec3 _startPos{}, _endPos{};
    float _rotationOffset = 12;
    float _minRotationOffset = 4;
    float _positionOffset = 20;
    engine::Vec3 startScale{1, 1, 1}, _targetScale{1, 1, 1};
    double _lerpDuration = 0.3;
    engine::Ease _animcurve = engine::Ease::OutSine;
    engine::Node* _cardPile = nullptr;
    CardPool* pool = nullptr;
    // The C-key aid that flies an empty view in (development only).
    bool devKeys = false;

    // Working values of the flight.
    CardUI* _cardTrans = nullptr;
    float _startRotation = 0, _targetRotation = 0;
    engine::Vec3 _targetPos{};
    float _normalizedDist = 0;
    double _timeSpent = 0;

    void AddCardToHand(CardUI& view, double duration = -1);
    void Reset(bool instant);
    CardUI* GrabCard();
    void CalcPosOffset();
    void CalcRotOffset();
    CardUI* newest() const { return cards.empty() ? nullptr : cards.back(); }

    HandUI() = default;
    HandUI(const HandUI& o) : ComponentOf<HandUI>(o) {}
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    engine::Routine AddCardUIToHand(CardUI* view);
    engine::Routine RemoveCard(CardUI* view);
    std::vector<uint64_t> flights_, removals_;
    engine::Routines routines;  // last
};

class ScoreUI : public engine::ComponentOf<ScoreUI> {
public:
    engine::Animator* _animator = nullptr;
    engine::Text* _popupText_1 = nullptr;
    engine::Text* _popupText_2 = nullptr;
    engine::Color color_1{1, 1, 1}, color_2{1, 1, 1}, color_3{1, 1, 1};
    HandUI* hand = nullptr;
    double showLength = 0.8;

    ScoreUI() : ComponentOf(false) {}
    ScoreUI(const ScoreUI& o) : ComponentOf<ScoreUI>(o) {}
    void awake() override;
    void onDestroy() override;
    ~ScoreUI() override { onDestroy(); }

private:
    int choosePopup() const;
    void OnPointIncrease();
    void OnScoreMultiplierChange(int m);
    // The popup of the guess being scored: the multiplier that follows writes into it.
    int _current = -1;
    double _firstBusyUntil = -1;
};
