#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/ui.h"
#include "table/card.h"

class CardObject;

// One seat at the Mindi table: its hand of card objects in hand order and what the table
// shows of it. A plain record; the table owns the card objects it points to.
class Player {
public:
    std::vector<engine::Node*> mCards;
    bool mIsTurn = true;
    std::string mID;
    bool mIsAI = false;
    bool mCardPlayed = false;
    std::vector<engine::Node*> mGroupedCards;
    std::string mName;
    std::string mAvatarUrl;
    engine::Picture mProfileTexture;
    std::int32_t mGuestProfID = 1;
    std::int32_t mPlayerPosition = 0;
    engine::Node* mHiddenCardPosition = nullptr;
    engine::Node* mHiddenCard = nullptr;
    engine::Node* mProfile = nullptr;

    // Downloads the picture at `url` into mProfileTexture, then calls `callback` if given.
    // Nothing happens once `owner` (the table holding this seat) is gone.
    void loadImage(const std::string& url, std::function<void()> callback, std::weak_ptr<const void> owner);

    void reset() {
        mCards.clear();
        mGroupedCards.clear();
    }
    void addCard(engine::Node* card) { mCards.push_back(card); }
    void addCard(int index, engine::Node* card);
    // Removes the card from the hand; false when it was not there.
    bool removeCard(const engine::Node* card);
    bool holds(const engine::Node* card) const;

    // Records of card objects, in the same order.
    static std::vector<Card> getCardComponents(const std::vector<engine::Node*>& cards);
    static CardObject* getCardComponent(const engine::Node* card);
    std::vector<Card> handRecords() const { return getCardComponents(mCards); }
    // The objects of records in this hand (same suit, face number and pack), same order.
    std::vector<engine::Node*> getCardObjects(const std::vector<Card>& records) const;
    engine::Node* getCardObject(const Card& record) const;
    // Whether the hand holds a card of the same face number and suit.
    bool ifExists(const Card& record) const;
};
