/*
 * Drives the human seat by polling the table each frame. An update starts at most one countdown
 * for an open dialog and one for a turn or a hide request, each kept single by its own pending
 * flag. When a countdown ends, its routine clears the flag and looks at the table again, since the
 * state may have changed during the wait. Taps go through the engine's hit testing where possible
 * and fall back to calling the table's handler directly.
 */
#include "table/autoplay.h"

#include <vector>

#include "table/loss_dialog.h"
#include "table/win_dialog.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "table/card_object.h"
#include "presentation/dialogs.h"
#include "table/game_manager.h"

using namespace engine;

namespace {

// Climbs from the hit node to the nearest ancestor that takes taps, so a hit on a picture inside a
// card counts as the card.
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
            // Samples a 7 by 7 grid at eighths of the card, leaving out its edges: a card 80 wide
            // is tried at 10, 20 and so on to 70 from its left side.
            const Vec2 p = m.apply({r.x + r.w * gx / 8.f, r.y + r.h * (8 - gy) / 8.f});
            if (tapTarget(Engine::instance().hitTest(p)) == &card) return true;
        }
    return false;
}

} // namespace

void Autoplay::update() {
    if (!GameManager::sAutoplay || !mGameManager) return;
    if (!mDialogPending) {
        if (const Dialog open = openDialog(); open != Dialog::None) {
            mDialogPending = true;
            routines.start(closeDialogLater(open));
        }
    }
    if (mPending) return;
    if (mGameManager->isAskingToHide() || mGameManager->isYourTurnSettled()) {
        mPending = true;
        routines.start(actAfterThinking());
    }
}

Autoplay::Dialog Autoplay::openDialog() const {
    const GameManager& table = *mGameManager;
    if (table.mLeaving) return Dialog::None;
    if (table.scene.mWinDialog && table.scene.mWinDialog->isShowing) return Dialog::Win;
    if (table.scene.mLossDialog && table.scene.mLossDialog->isShowing) return Dialog::Loss;
    // Only the refill message carries an OK button.
    const MessageBox* box = table.scene.mMessageBox;
    if (box && box->isShowing && box->mOkButton && box->mOkButton->activeSelf()) return Dialog::Refill;
    return Dialog::None;
}

Routine Autoplay::closeDialogLater(Dialog dialog) {
    co_await wait(kDialogSeconds);
    // Cleared before the check below, so a dialog that is still open, or a different one, gets a
    // fresh countdown from a later update.
    mDialogPending = false;
    if (!GameManager::sAutoplay || openDialog() != dialog) co_return;
    GameManager& table = *mGameManager;
    Node* button = nullptr;
    switch (dialog) {
    case Dialog::Win: button = table.scene.mWinDialog->mSingleRow; break;
    case Dialog::Loss: button = table.scene.mLossDialog->mSingleRow; break;
    case Dialog::Refill: button = table.scene.mMessageBox->mOkButton; break;
    case Dialog::None: co_return;
    }
    // For results the pointer holds the row, and the button is its child; the refill message gave
    // the button itself.
    if (button && dialog != Dialog::Refill) button = button->find("ContinueButton");
    // As a finger would; something drawn over the button (the quit dialog) gets the tap instead.
    if (button && button->activeInHierarchy() && Engine::instance().tapNode(*button)) co_return;
    // Reached when the button is absent, inactive or its tap was not taken; the table's own
    // handler then closes the dialog.
    switch (dialog) {
    case Dialog::Win: table.closeWinDialog(); break;
    case Dialog::Loss: table.closeLoseDialog(); break;
    case Dialog::Refill: table.onCloseMessageBox(); break;
    case Dialog::None: break;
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
    std::vector<Node*> bright;
    for (Node* card : hand) {
        const CardObject* obj = card->get<CardObject>();
        if (obj && !obj->card.mSelected) bright.push_back(card);
    }
    if (bright.empty()) co_return;
    size_t pick = 0;
    // The distribution includes both ends, hence size() - 1; the empty check above keeps that from
    // wrapping round.
    if (sBrightCardStream) pick = std::uniform_int_distribution<size_t>(0, bright.size() - 1)(*sBrightCardStream);
    tapCard(table, *bright[pick]);
}

void Autoplay::tapCard(GameManager& table, Node& card) {
    if (card.activeInHierarchy() && uncovered(card)) Engine::instance().tapNode(card);
    else table.onCardClicked(&card);
}
