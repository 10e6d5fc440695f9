/*
 * Builds the shoe of card codes and turns the codes into card nodes one at a time. createDeck()
 * fills mDeck and rewinds mDeckTopPtr; getCard() copies the template of the current theme, decodes
 * the next code onto it and wires its taps. Painting relies on the suit pictures that
 * setFourColour() stores and on the part names that buildCardTemplate() gives, which the lookups
 * here and in CardObject repeat as paths. codeOf() goes the other way, from a card record to a
 * code.
 */
#include "table/deck.h"

#include "platform/log.h"
#include "platform/ui.h"
#include "table/card_object.h"
#include "table/online_game_layout.h"

using namespace engine;
namespace L = table_layout;

namespace {

// Parts that a template lacks are skipped without a report, here and in paint().
void show(Node& card, const char* path, bool on) {
    if (Node* n = card.find(path)) n->setActive(on);
}

void paint(Node& card, const char* path, const Picture& picture) {
    if (Node* n = card.find(path))
        if (auto* img = n->get<Image>()) img->setPicture(picture);
}

Color cornerColor(const rules::Rgba& c) { return Color::rgba8(c.r, c.g, c.b, c.a); }

Node& part(Node& parent, const char* name, Vec3 pos, Vec2 size) {
    Node& n = parent.addChild(name);
    n.setLocalPosition(pos);
    n.setSize(size);
    return n;
}

} // namespace

void Deck::setFourColour(bool fourColour) {
    mFourColour = fourColour;
    // The suits' values 0 to 3 serve as indexes; None (4) gets no entry, which is why the readers
    // below test for it before indexing.
    for (CardSymbols symbol : {CardSymbols::Diamond, CardSymbols::Club, CardSymbols::Heart, CardSymbols::Spade}) {
        const rules::SuitArt art = rules::suitArt(symbol, fourColour);
        const auto i = std::size_t(symbol);
        mSuitLarge[i] = Picture::asset(std::string(art.large));
        mSuitSmall[i] = Picture::asset(std::string(art.small));
        mJack[i] = Picture::asset(std::string(art.jack));
        mQueen[i] = Picture::asset(std::string(art.queen));
        mKing[i] = Picture::asset(std::string(art.king));
        mCornerColour[i] = art.corner;
    }
}

void Deck::createDeck() {
    Log::write("createDeck");
    mDeck.clear();
    mDeckTopPtr = 0;
    if (!mStackedShoes.empty()) {
        // A stacked shoe is dealt in its given order without shuffling, and each one serves a
        // single createDeck() call. The move leaves the front entry spent, so it is popped at
        // once.
        mDeck = std::move(mStackedShoes.front());
        mStackedShoes.pop_front();
    } else {
        std::vector<std::string> codes = rules::buildShoeCodes(NUM_OF_DECK, mCardFaceValues, mCardSymbols);
        mDeck = ShuffleList(codes);
    }
    Log::write("Cards in Deck: " + std::to_string(mDeck.size()));
}

Node* Deck::getCard() {
    // Returns null when the shoe is used up or the theme has no template; neither case advances
    // mDeckTopPtr.
    if (mDeckTopPtr >= int(mDeck.size())) return nullptr;
    if (CARD_THEME < 0 || CARD_THEME >= int(mCardTemplates.size()) || !mCardTemplates[size_t(CARD_THEME)])
        return nullptr;
    const std::string code = mDeck[size_t(mDeckTopPtr)];
    Node& card = Node::instantiate(*mCardTemplates[size_t(CARD_THEME)], mDeckParent ? *mDeckParent : node());
    card.setLocalPosition({0, 0, 0});
    card.setLocalScale({1, 1, 1});
    setCardValues(card, code);
    if (auto* tap = card.get<TapHandler>()) {
        Node* self = &card;
        // The card's handler may outlive this deck, so it holds a weak token and tests it before
        // touching a member.
        std::weak_ptr<const void> alive = lifetime();
        tap->onTap = [this, self, alive] {
            if (!alive.expired() && onCardTapped) onCardTapped(*self);
        };
        if (Draggable* drag = card.get<Draggable>()) {
            tap->onDragBegin = [drag](Vec2) { drag->onBeginDrag(); };
            tap->onDragEnd = [drag](Vec2) { drag->onEndDrag(); };
        }
    }
    ++mDeckTopPtr;
    return &card;
}

void Deck::setCardValues(Node& cardObj, const std::string& cardType) {
    CardObject& obj = cardObj.get<CardObject>() ? *cardObj.get<CardObject>() : cardObj.add<CardObject>();
    // A record holder with no per-frame work: the frame loop need not visit it.
    obj.setEnabled(false);
    // Starts from a fresh record so that no flag from earlier use remains; setCardNumberValue()
    // then fills in the suit and values.
    obj.card = Card{};
    obj.card.mIsDeckCard = false;

    const CardSymbols symbol = rules::decodeSymbol(cardType);
    // Without a suit there is no corner colour to index, so the suit pictures and the colour are
    // left alone.
    if (symbol != CardSymbols::None) {
        paint(cardObj, "cardFace/letter_bottom_left", smallSymbol(symbol));
        paint(cardObj, "cardFace/char_normal", largeSymbol(symbol));
        paint(cardObj, "cardFace/letter_top_right", largeSymbol(symbol));
        if (Node* corner = cardObj.find("cardFace/letter_top_left"))
            if (auto* text = corner->get<Text>()) text->setColor(cornerColor(mCornerColour[std::size_t(symbol)]));
    }
    setCardNumberValue(cardObj, cardType, symbol);
}

void Deck::setCardNumberValue(Node& cardObj, const std::string& cardType, CardSymbols symbol) {
    CardObject* obj = cardObj.get<CardObject>();
    if (!obj) return;
    const rules::DecodedCard decoded = rules::decodeCard(cardType);
    Card& card = obj->card;
    // Copied field by field so that the record's flags stay as they are; the suit comes from the
    // caller.
    card.mSymbol = symbol;
    card.mFaceCard = decoded.card.mFaceCard;
    card.mDeck = decoded.card.mDeck;
    card.mValue = decoded.card.mValue;
    card.mFaceValue = decoded.card.mFaceValue;
    card.mRank = decoded.card.mRank;

    Text* corner = nullptr;
    if (Node* n = cardObj.find("cardFace/letter_top_left")) corner = n->get<Text>();
    switch (decoded.faceArt) {
    case rules::FaceArt::Number:
        show(cardObj, "cardFace/char_normal", true);
        show(cardObj, "cardFace/face_card", false);
        show(cardObj, "cardFace/joker_card", false);
        break;
    case rules::FaceArt::Court:
        show(cardObj, "cardFace/char_normal", false);
        show(cardObj, "cardFace/joker_card", false);
        // Also shows face_card, which is why this case does not.
        setCardCharacterSprite(cardObj, symbol, card.mFaceCard);
        break;
    case rules::FaceArt::Joker:
        show(cardObj, "cardFace/char_normal", false);
        show(cardObj, "cardFace/face_card", false);
        show(cardObj, "cardFace/joker_card", true);
        paint(cardObj, "cardFace/joker_card", mJoker);
        show(cardObj, "cardFace/jokerIconTop", true);
        show(cardObj, "cardFace/letter_top_left", false);
        show(cardObj, "cardFace/letter_bottom_left", false);
        paint(cardObj, "cardFace/letter_top_right", mJokerTop);
        break;
    case rules::FaceArt::Blank:
        // Nothing is shown or hidden, so the parts stay as they were.
        break;
    }
    // Empty corner text leaves the present text and font size alone.
    if (corner && !decoded.cornerText.empty()) {
        corner->setText(decoded.cornerText);
        corner->setFontSize(float(decoded.cornerFontSize));
        if (mFourColour) {
            const float s = L::FOUR_CORNER_RANK_SCALE;
            // Text of two characters, such as 10, gets its own width factor while the height stays
            // at s.
            const float w = decoded.cornerText.size() > 1 ? s * L::FOUR_CORNER_TEN_WIDTH : s;
            corner->node().setLocalPosition(L::FOUR_CORNER_RANK_POS);
            corner->node().setLocalScale({w, s, 1});
        }
    }
    // Only the back is hidden here; a card that must lie face down needs turnFaceDown()
    // afterwards.
    show(cardObj, "cardBack", false);
    cardObj.setName(card.toString());
}

void Deck::setCardCharacterSprite(Node& cardObj, CardSymbols symbol, FaceCards faceCard) {
    show(cardObj, "cardFace/face_card", true);
    // face_card is already shown by now; without a suit, or with a rank other than J, Q or K, it
    // keeps its present picture.
    if (symbol == CardSymbols::None) return;
    const auto i = std::size_t(symbol);
    const Picture* picture = nullptr;
    switch (faceCard) {
    case FaceCards::Jack: picture = &mJack[i]; break;
    case FaceCards::Queen: picture = &mQueen[i]; break;
    case FaceCards::King: picture = &mKing[i]; break;
    default: return;
    }
    paint(cardObj, "cardFace/face_card", *picture);
}

// Both parts are switched as a pair. CardObject::isFaceUp() reads cardFace, so hiding it matters
// as much as showing the back.
void Deck::turnFaceDown(Node& card) {
    show(card, "cardBack", true);
    show(card, "cardFace", false);
}

void Deck::turnFaceUp(Node& card) {
    show(card, "cardBack", false);
    show(card, "cardFace", true);
}

// None reads as spades.
const Picture& Deck::largeSymbol(CardSymbols symbol) const {
    return mSuitLarge[symbol == CardSymbols::None ? std::size_t(CardSymbols::Spade) : std::size_t(symbol)];
}

const Picture& Deck::smallSymbol(CardSymbols symbol) const {
    return mSuitSmall[symbol == CardSymbols::None ? std::size_t(CardSymbols::Spade) : std::size_t(symbol)];
}

// Builds a card node for getCard() to copy, with no CardObject on it: setCardValues() adds that
// when a card is dealt. Parts that only some cards need start switched off.
Node& Deck::buildCardTemplate(Node& parent, const std::string& name) {
    Node& card = parent.addChild(name);
    card.setSize(L::CARD_SIZE);
    card.add<TapHandler>();
    // Neither handler has per-frame work: switched off, the frame loop passes them by, and
    // the tap handler still calls them.
    card.add<Draggable>().setEnabled(false);
    card.add<DoubleClickHandler>().setEnabled(false);

    Node& back = part(card, "cardBack", {0, 0, 0}, L::CARD_SIZE);
    back.add<Image>(Picture::asset(std::string(L::CARD_BACK)));
    back.setActive(false);

    Node& face = part(card, "cardFace", {0, 0, 0}, L::CARD_SIZE);
    face.add<Image>(Picture::asset(std::string(L::CARD_FACE)));

    Node& rank = part(face, "letter_top_left", L::CORNER_RANK_POS, L::CORNER_RANK_SIZE);
    rank.setLocalScale({L::CORNER_RANK_SCALE, L::CORNER_RANK_SCALE, 1});
    // Empty until setCardNumberValue() writes the rank and its font size; black holds until the
    // suit's colour is set.
    rank.add<Text>("", 55.0f, Color::black(), Align::Center).bold = true;
    part(face, "letter_top_right", L::TOP_RIGHT_SUIT_POS, L::TOP_RIGHT_SUIT_SIZE).add<Image>().preserveAspect = true;
    part(face, "letter_bottom_left", L::CORNER_SUIT_POS, L::CORNER_SUIT_SIZE).add<Image>().preserveAspect = true;
    part(face, "char_normal", L::CENTRE_SUIT_POS, L::CENTRE_SUIT_SIZE).add<Image>().preserveAspect = true;
    Node& court = part(face, "face_card", L::COURT_POS, L::COURT_SIZE);
    court.add<Image>().preserveAspect = true;
    court.setActive(false);
    Node& joker = part(face, "joker_card", L::JOKER_POS, L::JOKER_SIZE);
    joker.add<Image>().preserveAspect = true;
    joker.setActive(false);
    Node& jokerTop = part(face, "jokerIconTop", L::JOKER_ICON_TOP_POS, L::JOKER_ICON_SIZE);
    jokerTop.add<Image>(Picture::asset("cards/joker_top.svg"));
    jokerTop.setActive(false);
    // CardObject::showJokerIcon() turns this on, while jokerIconTop above is turned on when a
    // joker is decoded.
    Node& jokerIcon = part(face, "jokerIcon", L::JOKER_ICON_POS, L::JOKER_ICON_SIZE);
    jokerIcon.add<Image>(Picture::asset("cards/joker_top.svg"));
    jokerIcon.setActive(false);
    // CardObject::setSelected() switches this on to dim the card.
    Node& tint = part(face, "colorTint", {0, 0, 0}, L::CARD_SIZE);
    tint.add<Image>(Picture::asset(std::string(L::CARD_TINT)), L::TINT_COLOR);
    tint.setActive(false);
    return card;
}

// Works from mRank, since mValue is 10 for ten, jack, queen and king alike. A queen of hearts
// (rank 12) from pack 1 gives the face q, the letter h and pack 1.
std::string Deck::codeOf(const Card& card) {
    std::string face;
    switch (card.mRank) {
    case 11: face = "j"; break;
    case 12: face = "q"; break;
    case 13: face = "k"; break;
    case 14: face = "a"; break;
    default: face = std::to_string(card.mRank); break;
    }
    // Spades take this default, and so does a card with no suit.
    const char* letter = "s";
    switch (card.mSymbol) {
    case CardSymbols::Club: letter = "c"; break;
    case CardSymbols::Heart: letter = "h"; break;
    case CardSymbols::Diamond: letter = "d"; break;
    default: break;
    }
    return rules::makeCardCode(face, letter, card.mDeck);
}
