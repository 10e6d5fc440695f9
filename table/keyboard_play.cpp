/*
 * Lets the player choose and play cards from the keyboard, and shows the previous trick while the
 * pile area or L is held. KeyboardPlay remembers one card and an active flag; an update reads the
 * keys, works out afresh which cards may be played, moves or plays, then lays the frame over the
 * card. LastTrickView turns a held input into opening or closing a view whose card copies are made
 * on first use. buildKeyboardPlay creates the nodes for both and must run after the seats and
 * discard spots exist, since it reads them from gm.scene.
 */
#include "table/keyboard_play.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "presentation/keyboard_focus.h"
#include "state/options.h"
#include "table/card_object.h"
#include "table/deck.h"
#include "table/game_manager.h"
#include "table/online_game_layout.h"

using namespace engine;
namespace L = table_layout;

namespace {

bool anyKey(std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (Input::keyDown(n)) return true;
    return false;
}

// Scale of a node on the canvas (its own and its parents').
float worldScale(const Node& n) {
    const Affine m = n.worldMatrix();
    // The length of the (a, b) pair does not change with rotation: at scale 0.8 and a quarter
    // turn, a is 0 and b is 0.8 in size, which still gives 0.8. One axis is measured, so x and y
    // are taken to be scaled alike.
    return std::sqrt(m.a * m.a + m.b * m.b);
}

} // namespace

// ---- Keyboard play ----

std::vector<Node*> KeyboardPlay::candidates() const {
    std::vector<Node*> out;
    if (!mGameManager || mGameManager->mPlayers.empty()) return out;
    GameManager& gm = *mGameManager;
    const bool hiding = gm.isAskingToHide();
    // A request to hide a card is answered whether or not it is the player's turn, so the turn
    // test is skipped for it.
    if (!hiding && !gm.isYourTurnSettled()) return out;
    for (Node* card : gm.you().mCards) {
        const CardObject* obj = card ? card->get<CardObject>() : nullptr;
        if (!obj || !card->activeInHierarchy()) continue;
        if (!hiding && obj->card.mSelected) continue;  // dimmed: not playable now
        out.push_back(card);
    }
    return out;  // the hand's order is its order on screen, left to right
}

void KeyboardPlay::update() {
    // Comes before the keys, so a key pressed in the same update as a click can still bring the
    // highlight back.
    if (Input::pointerDown()) mActive = false;
    const bool moveKey = anyKey({"Left", "Right", "Home", "End"});
    // A button Tab has focused takes Enter and Space.
    const bool playKey = anyKey({"Return", "Enter", "Space"}) && !Input::focusedField() && !KeyboardFocus::holdsFocus();
    if (moveKey || playKey) {
        // mHintShown is never reset here, so the hint appears once in this component's life, at
        // the first move or play key, even if no card can be played then.
        if (!mHintShown && mShowHints && mHint) {
            mHintShown = true;
            mHint->setActive(true);
            routines.start(hideHintLater());
        }
        const std::vector<Node*> cards = candidates();
        // The remembered card may have been played or dimmed since the last key. Enter then shows
        // a highlight first instead of playing a card the player no longer sees marked.
        const bool had = mActive && mCard && std::find(cards.begin(), cards.end(), mCard.get()) != cards.end();
        if (Input::keyDown("Left")) move(-1, false);
        else if (Input::keyDown("Right")) move(+1, false);
        else if (Input::keyDown("Home")) move(-1, true);
        else if (Input::keyDown("End")) move(+1, true);
        else if (playKey && had) {
            // The pointer is taken and the highlight dropped before the click is handled, so
            // follow() below hides the frame even if the card stays in the hand.
            Node* card = mCard.get();
            mActive = false;
            mGameManager->onCardClicked(card);  // the same checks and log lines as a tap
        } else if (playKey) {
            move(0, false);  // first show what Enter would play
        }
    }
    follow();
}

// The sign of step gives the direction, and toEnd turns a single step into a jump to that end. The
// card is remembered rather than its position, so the highlight stays on it when the hand gets
// shorter.
void KeyboardPlay::move(int step, bool toEnd) {
    const std::vector<Node*> cards = candidates();
    if (cards.empty()) {
        mActive = false;
        return;
    }
    // candidates() leaves out null nodes, so an empty mCard is not found and counts as no
    // position, -1.
    auto it = std::find(cards.begin(), cards.end(), mCard.get());
    int at = it == cards.end() ? -1 : int(it - cards.begin());
    if (!mActive || at < 0) {
        // The first key shows the highlight where the player would start.
        at = step < 0 && toEnd ? 0 : (step > 0 && toEnd ? int(cards.size()) - 1 : (step < 0 ? int(cards.size()) - 1 : 0));
    } else if (toEnd) {
        at = step < 0 ? 0 : int(cards.size()) - 1;
    } else {
        // Stops at the ends instead of wrapping: Right on index 4 of five gives clamp(5, 0, 4) =
        // 4. The early return for an empty list keeps the upper bound from falling below 0.
        at = std::clamp(at + step, 0, int(cards.size()) - 1);
    }
    mActive = true;
    mCard = cards[size_t(at)]->ref();
}

void KeyboardPlay::follow() {
    if (!mHighlight) return;
    Node* card = mActive ? mCard.get() : nullptr;
    if (card) {
        // Checked again without any key, because a card can stop being playable between keys. The
        // frame alone is hidden; mActive stays set, so it returns if the same card becomes
        // playable again.
        const std::vector<Node*> cards = candidates();
        if (std::find(cards.begin(), cards.end(), card) == cards.end()) card = nullptr;
    }
    mHighlight->setActive(card != nullptr);
    if (card) placeFrameOver(*mHighlight, *card);
}

void placeFrameOver(Node& frame, const Node& card) {
    frame.setPosition(card.position());
    // The frame's local scale is multiplied by its parent's, so that is divided out: a card at 0.8
    // under a frame parent at 0.5 needs 1.6. The floor of 0.001 avoids dividing by zero when the
    // parent is shrunk to nothing.
    const float s = worldScale(card) / std::max(1e-3f, frame.parent() ? worldScale(*frame.parent()) : 1.0f);
    frame.setLocalScale({s, s, 1});
    frame.setLocalEulerAngles({0, 0, card.localEulerAngles().z});
}

// Runs inside routines, which is declared last and so is destroyed before the other members.
Routine KeyboardPlay::hideHintLater() {
    co_await waitRealtime(kHintSeconds);
    if (mHint) mHint->setActive(false);
}

// ---- Last trick ----

namespace {
// A press on the felt or on a card, not on a button or a dialog over the pile.
bool pressOnTheTable(Vec2 p) {
    // Climbs from the node that was hit, and the nearest card, button or field decides. A card is
    // tested first, so a node that is both counts as a card; finding none of them counts as felt.
    for (Node* n = Engine::instance().hitTest(p); n; n = n->parent()) {
        if (n->get<CardObject>()) return true;
        if (n->get<Button>() || n->get<InputField>()) return false;
    }
    return true;
}
} // namespace

void LastTrickView::update() {
    if (!mGameManager) return;
    if (Input::pointerDown()) {
        const Vec2 p = Input::pointerPosition();
        bool inside = false;
        if (mArea) {
            const Rect r = mArea->localRect();
            const Vec3 c = mArea->position();
            // The rect is relative to the node's position, so that is added to both edges. If the
            // rect is centred on the node, the 440 by 320 area at (0, 25) covers x -220 to 220 and
            // y -135 to 185.
            inside = p.x >= c.x + r.x && p.x <= c.x + r.x + r.w && p.y >= c.y + r.y && p.y <= c.y + r.y + r.h;
        }
        // Decided at the press alone: sliding off the pile keeps the view open, and sliding onto
        // it does not open it.
        mPointerHeld = inside && pressOnTheTable(p);
    }
    if (!Input::pointerHeld()) mPointerHeld = false;
    const GameManager& gm = *mGameManager;
    const bool wanted = mEnabled && (mPointerHeld || Input::keyHeld("L")) && !gm.mGameOver && !gm.mLeaving &&
                        gm.mLastTrick.size() == 4 && gm.mLastTrickWinner >= 0;
    // Acts on changes only, so the cards are painted once per opening and not at each update.
    if (wanted && !showing()) show();
    else if (!wanted && showing()) hide();
}

void LastTrickView::show() {
    if (!mView || !mDeck) return;
    const GameManager& gm = *mGameManager;
    // Painted copies of the card template, made the first time (the template comes last in the scene).
    static const char* const kSeatNames[4] = {"You", "Left", "Top", "Right"};
    for (int seat = 0; seat < 4; ++seat) {
        if (mCards[seat] || mDeck->mCardTemplates.empty() || !mDeck->mCardTemplates.front()) continue;
        Node& card = Node::instantiate(*mDeck->mCardTemplates.front(), *mView);
        card.setName(std::string("Card") + kSeatNames[seat]);
        card.setActive(true);
        card.setLocalScale({L::LAST_TRICK_CARD_SCALE, L::LAST_TRICK_CARD_SCALE, 1});
        // The copies are for looking at; a tap on one must not act as a tap on a real card.
        if (auto* t = card.get<TapHandler>()) t->setEnabled(false);
        mCards[seat] = &card;
    }
    for (const Card& c : gm.mLastTrick) {
        // Cards go by who played them, not by the order of play. The value indexes the arrays
        // here, hence the range test.
        const int seat = c.mPlayerID;
        if (seat < 0 || seat > 3 || !mCards[seat]) continue;
        mDeck->setCardValues(*mCards[seat], Deck::codeOf(c));
        mCards[seat]->setName(std::string("Card") + kSeatNames[seat]);  // painting names it after the card
        Deck::turnFaceUp(*mCards[seat]);
        if (mSpots[seat]) mCards[seat]->setPosition(mSpots[seat]->position());
    }
    // Sets all four glows, which also clears the previous winner's.
    for (int seat = 0; seat < 4; ++seat)
        if (mGlows[seat]) mGlows[seat]->setActive(seat == gm.mLastTrickWinner);
    mView->setActive(true);
}

void LastTrickView::hide() {
    if (mView) mView->setActive(false);
}

// ---- Building ----

void buildKeyboardPlay(Node& table, GameManager& gm, Deck& deck) {
    const options::Options opts = options::load();

    // The last trick: an area over the pile to hold, and the view drawn over everything on the felt.
    Node& area = table.addChild("LastTrickArea");
    area.setLocalPosition(L::LAST_TRICK_AREA_POS);
    area.setSize(L::LAST_TRICK_AREA_SIZE);
    // No handler of its own: a tap there still reaches the cards (the draw's, for one).
    auto& view = table.add<LastTrickView>();
    view.mArea = &area;

    Node& root = table.addChild("LastTrick");
    Node& dim = root.addChild("Dim");
    dim.setSize(L::SCREEN);
    dim.add<Image>(Picture{}, L::LAST_TRICK_DIM);
    Node& edge = root.addChild("BackdropEdge");
    edge.setLocalPosition(L::LAST_TRICK_BACKDROP_POS);
    // Six units more each way leaves a rim of 3 on each side, and the corner radius grows by the
    // same 3, from 20 to 23.
    edge.setSize({L::LAST_TRICK_BACKDROP_SIZE.x + 6, L::LAST_TRICK_BACKDROP_SIZE.y + 6});
    edge.add<Image>(Picture{}, L::LAST_TRICK_BACKDROP_EDGE).cornerRadius = 23;
    Node& backdrop = root.addChild("Backdrop");
    backdrop.setLocalPosition(L::LAST_TRICK_BACKDROP_POS);
    backdrop.setSize(L::LAST_TRICK_BACKDROP_SIZE);
    backdrop.add<Image>(Picture{}, L::LAST_TRICK_BACKDROP).cornerRadius = 20;
    Node& caption = root.addChild("Caption");
    caption.setLocalPosition(L::LAST_TRICK_CAPTION_POS);
    caption.setSize(L::LAST_TRICK_CAPTION_SIZE);
    auto& captionText = caption.add<Text>("LAST TRICK", L::LAST_TRICK_CAPTION_FONT, L::GOLD);
    captionText.bold = true;
    captionText.setFit(TextFit::ShrinkThenEllipsis);
    // Both arrays follow the player numbers, You, Left, Top, Right, because show() indexes with
    // mPlayerID and mLastTrickWinner.
    Node* seats[4] = {gm.scene.mYourBase, gm.scene.mLeftPlayerTarget, gm.scene.mTopPlayerTarget, gm.scene.mRightPlayerTarget};
    Node* spots[4] = {gm.scene.mYourDiscard, gm.scene.mLeftDiscard, gm.scene.mTopDiscard, gm.scene.mRightDiscard};
    static const char* const kSeatNames[4] = {"You", "Left", "Top", "Right"};
    for (int seat = 0; seat < 4; ++seat) {
        Node& glow = root.addChild(std::string("Glow") + kSeatNames[seat]);
        glow.setSize(L::GLOW_SIZE);
        glow.add<Image>(Picture::asset(std::string(L::GLOW)), L::GLOW_COLOR);
        if (seats[seat]) glow.setPosition(seats[seat]->position());
        glow.setActive(false);
        view.mGlows[seat] = &glow;
        view.mSpots[seat] = spots[seat];
    }
    root.setActive(false);
    view.mView = &root;
    view.mGameManager = &gm;
    view.mDeck = &deck;
    view.mEnabled = opts.showLastTrick;

    // Keyboard play: the highlight frame and the hint line.
    auto& keys = table.add<KeyboardPlay>();
    keys.mGameManager = &gm;
    keys.mShowHints = opts.keyboardHints;
    Node& frame = table.addChild("KeyHighlight");
    // A margin of 8 on each side of the card. placeFrameOver scales the frame with the card, so at
    // 0.8 the margin becomes 6.4.
    frame.setSize({L::CARD_SIZE.x + 16, L::CARD_SIZE.y + 16});
    frame.add<Image>(Picture::asset(std::string(L::KEY_FRAME)));
    frame.setActive(false);
    keys.mHighlight = &frame;
    Node& hint = table.addChild("KeyHint");
    hint.setLocalPosition(L::KEY_HINT_POS);
    hint.setSize(L::KEY_HINT_SIZE);
    hint.add<Text>("\u2190 \u2192 choose a card   \u00b7   Enter play   \u00b7   hold L: last trick", L::KEY_HINT_FONT,
                   L::NAME_COLOR)
        .setFit(TextFit::ShrinkThenEllipsis);
    hint.setActive(false);
    keys.mHint = &hint;
}
