#pragma once
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/ui.h"
#include "table/card.h"
#include "table/deck_codes.h"

// The table's shoe: the shuffled card codes of the current game, turned into card objects
// one at a time from the top, each painted from a card template.
class Deck : public engine::ComponentOf<Deck> {
public:
    // One template per card theme; each holds the named parts the painting looks up.
    std::vector<engine::Node*> mCardTemplates;
    engine::Node* mDeckParent = nullptr;
    int CARD_THEME = 0;
    int NUM_OF_DECK = rules::DEFAULT_NUM_OF_DECK;
    std::vector<std::string> mCardFaceValues{rules::CARD_FACE_VALUES.begin(), rules::CARD_FACE_VALUES.end()};
    std::vector<std::string> mCardSymbols{rules::CARD_SYMBOLS.begin(), rules::CARD_SYMBOLS.end()};
    std::vector<std::string> mDeck;
    int mDeckTopPtr = 0;
    int mCardDepth = 4;

    // The suits' pictures of the chosen card set, by CardSymbols (Diamond, Club, Heart, Spade).
    // Pictures load when first drawn, so only the chosen set is ever read.
    std::array<engine::Picture, 4> mSuitLarge, mSuitSmall, mJack, mQueen, mKing;
    std::array<rules::Rgba, 4> mCornerColour{};
    engine::Picture mJoker = engine::Picture::asset("cards/joker.svg");
    engine::Picture mJokerTop = engine::Picture::asset("cards/joker_top.svg");

    Deck() { setFourColour(false); }
    // The card set: four colours (the player's option, read when the table starts) or two.
    void setFourColour(bool fourColour);
    bool fourColour() const { return mFourColour; }

    // Where a tap on any card of this deck goes (the table's onCardClicked).
    std::function<void(engine::Node&)> onCardTapped;
    // Scripted shoes for demos and tests: the next createDeck takes the first one, top card
    // first, instead of shuffling.
    std::deque<std::vector<std::string>> mStackedShoes;

private:
    bool mFourColour = false;

public:

    // The table scene builds its first shoe when it starts.
    void start() override { createDeck(); }

    void createDeck();
    void destroyDeck() { mDeck.clear(); }
    // The items in random order; the given list is left empty.
    static std::vector<std::string> ShuffleList(std::vector<std::string>& list) { return rules::ShuffleList(list); }
    // The card object of the next code, or none once the shoe is used up.
    engine::Node* getCard();
    void setCardValues(engine::Node& cardObj, const std::string& cardType);
    void setCardNumberValue(engine::Node& cardObj, const std::string& cardType, CardSymbols symbol);
    void setCardCharacterSprite(engine::Node& cardObj, CardSymbols symbol, FaceCards faceCard);
    static void turnFaceDown(engine::Node& card);
    static void turnFaceUp(engine::Node& card);
    static void setCardBG(engine::Node&) {}

    int cardsLeft() const { return int(mDeck.size()) - mDeckTopPtr; }
    const engine::Picture& largeSymbol(CardSymbols symbol) const;
    const engine::Picture& smallSymbol(CardSymbols symbol) const;

    // A card template with every named part, under parent (kept inactive there by the scene).
    static engine::Node& buildCardTemplate(engine::Node& parent, const std::string& name);
    // Card code of a record: "10,h, 0". For stacking scripted shoes.
    static std::string codeOf(const Card& card);
};
