/*
 * Moves card views round a cycle: the pool hands one out, the hand flies it in and turns it face
 * up on landing, and when spares run low the oldest landed view fades and returns to the pool. A
 * view's place is tracked in its where field, which the pool, the hand and the fade all update.
 * Views are reused, so ReturnCardUI resets their transform, alpha and face. The score popup
 * listens to the score events and places itself over the newest card.
 */
#include "highlow/card_views.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "highlow/score_manager.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/time.h"

using namespace engine;

namespace {
std::string lower(std::string s) {
    // The cast matters because std::tolower is undefined for negative char values.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

// ---- Pictures by name ----

void CardSpriteManager::awake() {
    // A second copy removes its own node. Its onDestroy then leaves the instance alone, since that
    // pointer names the first one.
    if (instance && instance != this) {
        node().destroy();
        return;
    }
    instance = this;
}

void CardSpriteManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

// Turns "cards/Card_Back.png" into "Card_Back". The folder is cut first, so a dot in a folder name
// can't be taken for the extension.
std::string CardSpriteManager::assetName(const Picture& p) {
    std::string name = p.path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

std::optional<Picture> CardSpriteManager::GetSprite(const std::string& spriteName) const {
    const std::string want = lower(spriteName);
    for (const Picture& p : sprites)
        if (lower(assetName(p)) == want) return p;
    return std::nullopt;
}

// ---- One card view ----

void CardUI::awake() {
    // The pool folds its views at scene start; a view made later starts folded too.
    Fold();
}

void CardUI::SetCardUI(const CardNew& c) {
    card = c;
    SetCardUI(c.rank, c.suit);
}

void CardUI::SetCardUI(Rank rank, Suit suit) {
    // A card without rank or suit shows its back, and the stored card is left as it was.
    if (rank == Rank::None || suit == Suit::None) {
        Fold();
        return;
    }
    const CardSpriteManager* sprites = CardSpriteManager::instance;
    auto show = [&](Image* img, const std::string& name) {
        if (!img) return;
        img->node().setActive(true);
        auto p = sprites ? sprites->GetSprite(name) : std::nullopt;
        // A name with no picture sets an empty one, so a reused view doesn't keep showing its
        // previous card.
        img->setPicture(p ? *p : Picture{});
    };
    show(cardImage, "card_front");
    show(suitImage, suitName(suit));
    if (suitImage) suitImage->preserveAspect = true;
    show(rankImage, rankName(rank));
    const bool red = suit == Suit::Hearts || suit == Suit::Diamonds;
    if (rankImage) rankImage->setColor(red ? kRed : kBlack);
    card = CardNew(suit, rank);
    isSet = true;
}

// Only the looks change: card keeps its value, which is how a view can fly face down and still
// know what to show on landing.
void CardUI::Fold() {
    if (suitImage) suitImage->node().setActive(false);
    if (rankImage) rankImage->node().setActive(false);
    isSet = false;
    if (cardImage) {
        auto p = CardSpriteManager::instance ? CardSpriteManager::instance->GetSprite("card_back") : std::nullopt;
        cardImage->setPicture(p ? *p : Picture{});
    }
}

float CardUI::alpha() const {
    auto* g = node().get<CanvasGroup>();
    return g ? g->alpha() : 1.f;
}

void CardUI::setAlpha(float a) {
    if (auto* g = node().get<CanvasGroup>()) g->setAlpha(a);
}

void CardUI::FadeOut(double time) {
    // A fade already running is dropped first, so calling this twice restarts the fade and the
    // view is returned once.
    routines.stopAll();
    where = Where::Fading;
    routines.start(fade(time));
}

Routine CardUI::fade(double time) {
    double elapsed = 0;
    while (elapsed < time) {
        // Alpha falls in a straight line: with time 0.25 it is 0.5 after 0.125 seconds. The loop
        // can end short of zero, hence the explicit 0 below; a time of 0 skips straight to it.
        setAlpha(float(1 - elapsed / time));
        elapsed += Time::deltaTime();
        co_await nextFrame();
    }
    setAlpha(0);
    if (CardPool::instance) CardPool::instance->ReturnCardUI(*this);
}

// ---- Pool ----

void CardPool::awake() {
    if (instance && instance != this) {
        node().destroy();
        return;
    }
    instance = this;
    // cardPool shrinks and grows as views are dealt, while allViews keeps them all, so
    // HandUI::Reset can find those that are out.
    allViews = cardPool;
    for (CardUI* v : cardPool) {
        v->Fold();
        v->where = CardUI::Where::Pool;
    }
}

void CardPool::onDestroy() {
    if (instance == this) instance = nullptr;
}

bool CardPool::inPool(const CardUI& view) const {
    return std::find(cardPool.begin(), cardPool.end(), &view) != cardPool.end();
}

void CardPool::retireOldest() {
    if (!hand) return;
    // GrabCard leaves the view's state alone; FadeOut marks it Fading, and that keeps the next
    // call from picking the same card.
    if (CardUI* old = hand->GrabCard()) old->FadeOut(_cardFadeTime);
}

CardUI* CardPool::GetCardUI() {
    // The retired card needs its fade time before it is spare again, so an empty pool also makes a
    // new view right away. The result is null when there is no template.
    if (cardPool.empty()) {
        retireOldest();
        return CreateNewCardUI();
    }
    CardUI* view = cardPool.front();
    // The size is tested before the view is taken out: with 4 spares nothing is retired, with 3
    // the oldest card goes and 2 spares remain until it comes back.
    if (cardPool.size() < kReserve) retireOldest();
    cardPool.erase(cardPool.begin());
    return view;
}

CardUI* CardPool::CreateNewCardUI() {
    if (!cardUITemplate) return nullptr;
    Node& n = Node::instantiate(*cardUITemplate, poolParent ? *poolParent : node());
    n.setActive(true);
    ++created;
    CardUI* view = n.getInChildren<CardUI>();
    if (view) {
        view->where = CardUI::Where::Flight;
        allViews.push_back(view);
    }
    return view;
}

void CardPool::ReturnCardUI(CardUI& view) {
    if (hand) std::erase(hand->cards, &view);
    // A view that is already spare is left alone, so returning it twice can't put it in the pool
    // twice.
    if (inPool(view)) return;
    view.node().setParent(poolParent ? poolParent : &node(), false);
    view.node().setLocalScale(hand ? hand->startScale : Vec3{1, 1, 1});
    view.node().setLocalPosition({0, 0, 0});
    view.node().setLocalEulerAngles({0, 0, 0});
    view.setAlpha(1);
    view.Fold();
    view.where = CardUI::Where::Pool;
    cardPool.push_back(&view);
}

// ---- Hand ----

void HandUI::awake() {
    if (instance && instance != this) {
        node().destroy();
        return;
    }
    instance = this;
}

void HandUI::onDestroy() {
    if (instance == this) instance = nullptr;
}

void HandUI::update() {
    if (!devKeys || !Input::keyDown("C") || !pool) return;
    // Flies a spare view in without a new card: a check of the flight alone.
    if (CardUI* v = pool->GetCardUI()) AddCardToHand(*v);
}

void HandUI::AddCardToHand(CardUI& view, double duration) {
    // A duration given here is stored, so later calls without one use it too.
    if (duration >= 0) _lerpDuration = duration;
    flights_.push_back(routines.start(AddCardUIToHand(&view)));
}

Routine HandUI::AddCardUIToHand(CardUI* view) {
    // Added before the offsets are worked out, because CalcRotOffset looks for the card below at
    // the second place from the end.
    cards.push_back(view);
    view->where = CardUI::Where::Flight;
    _cardTrans = view;
    Node& n = view->node();
    n.setParent(&node(), true);
    n.setLocalPosition(_startPos);
    // Flights can overlap and share the member working values, so this flight keeps its own start,
    // target and angles in locals.
    const Vec3 start = _startPos;
    _targetPos = _endPos;
    _startRotation = n.localEulerAngles().z;
    CalcRotOffset();
    CalcPosOffset();
    const Vec3 target = _targetPos;
    const float rot0 = _startRotation, rot1 = _targetRotation;
    double elapsed = 0;
    _timeSpent = 0;
    // With a duration of 0.3 the flight runs until at least 0.35, by which time t is clamped to 1
    // and the card sits exactly on its target. The whole-number x test holds the loop until then.
    while (elapsed < _lerpDuration + 0.05 || std::floor(n.localPosition().x) != std::floor(target.x)) {
        const float t = _lerpDuration > 0 ? float(std::min(1.0, elapsed / _lerpDuration)) : 1.f;
        const float p = t >= 1 ? 1.f : evaluate(_animcurve, t);
        _normalizedDist = p;
        n.setLocalPosition(p >= 1 ? target : lerp(start, target, p));
        n.setLocalEulerAngles({0, 0, lerp(rot0, rot1, p)});
        n.setLocalScale(lerp(startScale, _targetScale, p));
        co_await endOfFrame();
        elapsed += Time::deltaTime();
        _timeSpent = elapsed;
        co_await nextFrame();
    }
    if (_cardPile) n.setParent(_cardPile, true);
    view->where = CardUI::Where::Hand;
    view->SetCardUI(view->card);
    co_await endOfFrame();
    DealtCards.raise(this);
    co_await nextFrame();
}

// Rolls again until the tilt differs enough from the card below: with a minimum of 4 and that card
// at 5, a roll of 2 is rejected and -1 is kept. The cap ends the search when the range is too
// narrow, keeping the 66th roll whatever it is.
void HandUI::CalcRotOffset() {
    for (int tries = 0;; ++tries) {
        _targetRotation = Random::range(-_rotationOffset, _rotationOffset);
        if (cards.size() <= 1 || tries > 64) return;
        const CardUI* below = cards[cards.size() - 2];
        if (std::fabs(below->node().eulerAngles().z - _targetRotation) >= _minRotationOffset) return;
    }
}

// The sideways spread is half the vertical one: an offset of 20 gives x up to 10 and y up to 20
// either way.
void HandUI::CalcPosOffset() {
    _targetPos = _endPos + Vec3{Random::range(-_positionOffset / 2, _positionOffset / 2),
                                Random::range(-_positionOffset, _positionOffset), 0};
}

void HandUI::Reset(bool instant) {
    if (!instant) return;
    // Flights, waits to leave the hand and fades all end here; each view goes back once.
    for (uint64_t id : flights_) routines.stop(id);
    for (uint64_t id : removals_) routines.stop(id);
    flights_.clear();
    removals_.clear();
    _cardTrans = nullptr;
    // Works on a copy because ReturnCardUI erases from the hand's cards, which would upset a loop
    // over them.
    std::vector<CardUI*> views = cards;
    cards.clear();
    for (CardUI* v : views) {
        v->stopFade();
        if (pool) pool->ReturnCardUI(*v);
    }
    // Catches views no longer in cards but not yet spare: RemoveCard drops a retired card after
    // 0.1 seconds, while its default fade lasts 0.25.
    if (pool)
        for (CardUI* v : pool->allViews)
            if (!pool->inPool(*v)) {
                v->stopFade();
                pool->ReturnCardUI(*v);
            }
}

// Cards are stored in deal order, so the first one that has landed is the oldest. Null means none
// can be retired yet.
CardUI* HandUI::GrabCard() {
    for (CardUI* v : cards) {
        if (v->where != CardUI::Where::Hand) continue;  // already retiring, or still flying
        removals_.push_back(routines.start(RemoveCard(v)));
        return v;
    }
    return nullptr;
}

Routine HandUI::RemoveCard(CardUI* view) {
    co_await wait(0.1);
    std::erase(cards, view);
    co_await nextFrame();
}

// ---- Score popup ----

void ScoreUI::awake() {
    if (_popupText_1) _popupText_1->setColor(color_1);
    if (_popupText_2) _popupText_2->setColor(color_1);
    ScoreManager::PointIncrease.add({this, "OnPointIncrease"}, [this](void*, int) { OnPointIncrease(); });
    ScoreManager::ScoreMultiplierChange.add({this, "OnScoreMultiplierChange"},
                                            [this](void*, int m) { OnScoreMultiplierChange(m); });
}

void ScoreUI::onDestroy() {
    ScoreManager::PointIncrease.removeAll(this);
    ScoreManager::ScoreMultiplierChange.removeAll(this);
}

int ScoreUI::choosePopup() const { return Time::time() < _firstBusyUntil ? 1 : 0; }

// With showLength 0.8, a guess at 10.0 takes the first popup until 10.8, one at 10.5 takes the
// second, and one at 11.0 the first again. The choice is kept in _current for the multiplier
// event, which has to come after this one.
void ScoreUI::OnPointIncrease() {
    _current = choosePopup();
    Text* text = _current == 0 ? _popupText_1 : _popupText_2;
    if (!text) return;
    const CardUI* top = hand ? hand->newest() : nullptr;
    if (Node* parent = text->node().parent(); parent && top && top->scorePopupPos)
        parent->setPosition(top->scorePopupPos->position());
    if (_animator) _animator->play("Show", _current);
    if (_current == 0) _firstBusyUntil = Time::time() + showLength;
}

void ScoreUI::OnScoreMultiplierChange(int m) {
    // Raised right after the combo grew, and on every reset: only a guess's own popup shows it.
    const int which = std::exchange(_current, -1);
    if (which < 0) return;
    Text* text = which == 0 ? _popupText_1 : _popupText_2;
    if (!text) return;
    // 1 and 2 have their own colors; any other multiplier, such as 3, gets color_3.
    text->setColor(m == 2 ? color_2 : (m == 1 ? color_1 : color_3));
    text->setText("+" + std::to_string(m));
}
