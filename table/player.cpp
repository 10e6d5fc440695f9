/*
 * Keeps one seat's hand as an ordered list of card nodes and converts between those nodes and
 * plain Card records. The rules take records, so a record chosen there is mapped back to its node
 * by suit, face number and pack. Adding or removing a card changes the list and leaves the node
 * itself alone.
 */
#include "table/player.h"

#include "platform/picture_download.h"
#include "services/net_text.h"

#include <algorithm>

#include "table/card_object.h"

using engine::Node;

// An index outside the hand is pulled to the nearer end: with 5 cards, -2 inserts at the front and
// 9 appends.
void Player::addCard(int index, Node* card) {
    const auto at = std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(mCards.size()));
    mCards.insert(mCards.begin() + at, card);
}

bool Player::removeCard(const Node* card) {
    auto it = std::find(mCards.begin(), mCards.end(), card);
    if (it == mCards.end()) return false;
    mCards.erase(it);
    return true;
}

bool Player::holds(const Node* card) const {
    return card && std::find(mCards.begin(), mCards.end(), card) != mCards.end();
}

std::vector<Card> Player::getCardComponents(const std::vector<Node*>& cards) {
    std::vector<Card> records;
    records.reserve(cards.size());
    // Null nodes and nodes without a CardObject are skipped, so the result can be shorter than the
    // input and positions then no longer match.
    for (Node* n : cards)
        if (CardObject* c = getCardComponent(n)) records.push_back(c->card);
    return records;
}

CardObject* Player::getCardComponent(const Node* card) { return card ? card->get<CardObject>() : nullptr; }

std::vector<Node*> Player::getCardObjects(const std::vector<Card>& records) const {
    std::vector<Node*> objects;
    objects.reserve(records.size());
    for (const Card& r : records)
        if (Node* n = getCardObject(r)) objects.push_back(n);
    return objects;
}

// The pack counts here, so equal cards from two packs stay apart; ifExists() ignores it.
Node* Player::getCardObject(const Card& record) const {
    for (Node* n : mCards) {
        const CardObject* c = getCardComponent(n);
        if (c && c->card.mSymbol == record.mSymbol && c->card.mFaceValue == record.mFaceValue &&
            c->card.mDeck == record.mDeck)
            return n;
    }
    return nullptr;
}

bool Player::ifExists(const Card& record) const {
    return std::any_of(mCards.begin(), mCards.end(), [&](const Node* n) {
        const CardObject* c = getCardComponent(n);
        return c && c->card.mFaceValue == record.mFaceValue && c->card.mSymbol == record.mSymbol;
    });
}

// A refused address returns at once and the callback is not called.
void Player::loadImage(const std::string& url, std::function<void()> callback, std::weak_ptr<const void> owner) {
    if (!net::isAllowedServiceAddress(url)) return;
    // The same bounds as the seats' pictures: a megabyte and 1024 px a side.
    engine::downloadPicture(url, engine::PictureLimits{size_t{1024} * 1024, 1024},
                            [this, callback = std::move(callback)](const engine::Picture& p) {
                                // A failed download keeps the earlier picture but still runs the
                                // callback.
                                if (p.valid()) mProfileTexture = p;
                                if (callback) callback();
                            },
                            std::move(owner));
}
