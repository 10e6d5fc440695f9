#pragma once
#include <string>

#include "platform/event.h"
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
