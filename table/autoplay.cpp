#include "table/autoplay.h"

#include "platform/engine.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "table/card_object.h"
#include "table/game_manager.h"

using namespace engine;

namespace {

Node* tapTarget(Node* n) {
    for (; n; n = n->parent())
        if (n->get<TapHandler>() || n->get<Button>()) return n;
    return nullptr;
}

// Whether a finger could reach the card: some point of it where the card is the topmost hit.
bool uncovered(Node& card) {
    const Rect r = card.localRect();
    const Affine m = card.worldMatrix();
    for (int gy = 1; gy <= 7; ++gy)
        for (int gx = 1; gx <= 7; ++gx) {
            const Vec2 p = m.apply({r.x + r.w * gx / 8.f, r.y + r.h * (8 - gy) / 8.f});
            if (tapTarget(Engine::instance().hitTest(p)) == &card) return true;
        }
    return false;
}

} // namespace

void Autoplay::update() {
    if (!GameManager::sAutoplay || !mGameManager || mPending) return;
    if (mGameManager->isAskingToHide() || mGameManager->isYourTurnSettled()) {
        mPending = true;
        routines.start(actAfterThinking());
    }
}

Routine Autoplay::actAfterThinking() {
    co_await wait(kThinkSeconds);
    mPending = false;
    GameManager& table = *mGameManager;
    if (!GameManager::sAutoplay) co_return;
    const std::vector<Node*>& hand = table.you().mCards;
    if (table.isAskingToHide()) {
        tapCard(table, *hand[size_t(Random::range(0, int(hand.size())))]);
        co_return;
    }
    if (!table.isYourTurnSettled()) co_return;
    for (Node* card : hand) {
        const CardObject* obj = card->get<CardObject>();
        if (obj && !obj->card.mSelected) {
            tapCard(table, *card);
            co_return;
        }
    }
}

void Autoplay::tapCard(GameManager& table, Node& card) {
    if (card.activeInHierarchy() && uncovered(card)) Engine::instance().tapNode(card);
    else table.onCardClicked(&card);
}
