#pragma once
#include <string>

#include "platform/event.h"
#include "platform/math.h"
#include "platform/node.h"
#include "table/card.h"

// The component on every card object of the Mindi table: it carries the card's record and
// shows the face or the back. The named parts it looks up are built by Deck.
class CardObject : public engine::ComponentOf<CardObject> {
public:
    Card card;

    // Raised when a card's flight into the human's hand ends (the table subscribes).
    static inline engine::Event<engine::Node*> onCardDealAnimComplete;
    // Raised when a card's flight to a computer seat ends: the card and the seat's target.
    static inline engine::Event<engine::Node*, engine::Node*> onOpponentCardComplete;
    // Raised when a card has turned half way and shows its face.
    static inline engine::Event<engine::Node*> onRotationComplete;

    // Shows the face and hides the back.
    void changeFace();
    void setFaceVisible() { changeFace(); }
    void onRotateComplete() { changeFace(); }
    void showBack();
    bool isFaceUp() const;

    // During a turn: once the card is edge-on (85 degrees or more about the vertical axis)
    // the face replaces the back.
    void onRotate();
    void onRotationCompleted();
    void onMoveComplete();
    // Dims the card with its tint while it may not be played.
    void setSelected(bool state, bool isDiscard);
    bool select() { return card.select(); }
    // Same face number, suit and value; the pack is ignored.
    bool compare(const CardObject* otherCard) const;
    std::string toString() const { return card.toString(); }
    void showJokerIcon();
    bool isJoker() const { return card.isJoker(); }
};

// The card's drag handler. Dragging plays nothing at this table: the handler only reports
// where a drag begins and ends; the placeholder helpers are kept for the card template.
class Draggable : public engine::ComponentOf<Draggable> {
public:
    engine::Node* parentToReturnTo = nullptr;
    engine::Node* placeholderParent = nullptr;
    engine::Node* playerCardsTarget = nullptr;  // its box is the player's area
    bool mDraggingBegun = false;
    engine::Node* placeholder = nullptr;

    void onBeginDrag();
    void onEndDrag();
    // Whether a canvas point lies inside the box of playerCardsTarget.
    bool isInPlayerArea(engine::Vec2 pointer) const;
    // The card takes the placeholder's place among its siblings; the placeholder goes.
    void removePlaceHolder();
    void handleDeckCard() {}
    void realignCards() {}
};

// Double taps mean nothing at this table.
class DoubleClickHandler : public engine::ComponentOf<DoubleClickHandler> {
public:
    void onClick() {}
};
