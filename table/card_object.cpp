/*
 * Switches a card between its face and back and reports the end of its movements to subscribers,
 * with a drag handler beside it. Parts are looked up by path on each call, and a missing part is
 * passed over. onRotate() swaps the picture midway through a turn; onRotationCompleted() sets the
 * face again, so the card ends face up even if no midway step caught it.
 */
#include "table/card_object.h"

#include <cmath>

#include "platform/log.h"
#include "platform/ui.h"

namespace {

void setShown(engine::Node* n, bool on) {
    if (n) n->setActive(on);
}

} // namespace

void CardObject::changeFace() {
    setShown(node().find("cardFace"), true);
    setShown(node().find("cardBack"), false);
}

void CardObject::showBack() {
    setShown(node().find("cardBack"), true);
    setShown(node().find("cardFace"), false);
}

bool CardObject::isFaceUp() const {
    engine::Node* face = node().find("cardFace");
    return face && face->activeSelf();
}

void CardObject::onRotate() {
    // mIsFaceUpdated makes the swap happen once; a card with mIsFaceVisible off is not turned up
    // here.
    if (card.mIsFaceUpdated || !card.mIsFaceVisible) return;
    // The sign is dropped, so a turn to -90 degrees passes just as one to 90 does.
    if (std::fabs(node().localEulerAngles().y) < 85.0f) return;
    changeFace();
    card.mIsFaceUpdated = true;
}

void CardObject::onRotationCompleted() {
    changeFace();
    onRotationComplete.raise(this, &node());
}

void CardObject::onMoveComplete() { onCardDealAnimComplete.raise(this, &node()); }

void CardObject::setSelected(bool state, bool /*isDiscard*/) {
    setShown(node().find("cardFace/colorTint"), state);
    card.mSelected = state;
}

bool CardObject::compare(const CardObject* otherCard) const {
    return otherCard != nullptr && card.compare(otherCard->card);
}

void CardObject::showJokerIcon() { setShown(node().find("cardFace/jokerIcon"), true); }

void Draggable::onBeginDrag() {
    const CardObject* c = node().get<CardObject>();
    engine::Log::write("onBeginDrag : " + (c ? c->toString() : node().name()));
}

void Draggable::onEndDrag() {
    const CardObject* c = node().get<CardObject>();
    engine::Log::write("OnEndDrag: " + (c ? c->toString() : node().name()) +
                       ", mDraggingBegun: " + (mDraggingBegun ? "True" : "False"));
}

bool Draggable::isInPlayerArea(engine::Vec2 pointer) const {
    return playerCardsTarget && playerCardsTarget->get<engine::BoxBounds>() &&
           playerCardsTarget->containsWorldPoint(pointer);
}

void Draggable::removePlaceHolder() {
    if (!placeholder) return;
    // The index is read before the placeholder is destroyed, and the pointer is cleared afterwards
    // so a second call does nothing.
    node().setSiblingIndex(placeholder->siblingIndex());
    if (auto* group = node().get<engine::CanvasGroup>()) group->blocksRaycasts = true;
    placeholder->destroy();
    placeholder = nullptr;
}
