/*
 * Lights the card that an expert would play from the human's seat. Each frame it compares the
 * table's move count with the count the last question was asked for, and asks again only when they
 * differ and a hint is wanted. The answer is collected on a later frame once it is ready, and the
 * glow then follows the card. The move count thus serves as the name of a position for both the
 * question and the tapped request.
 */
#include "table/card_hint.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "presentation/dialogs.h"
#include "state/options.h"
#include "table/card_object.h"
#include "table/game_manager.h"
#include "table/keyboard_play.h"
#include "table/online_game_layout.h"

using namespace engine;
namespace L = table_layout;

namespace {

constexpr Vec3 kButtonPos{528, -238, 0};  // above the sound toggle, beside the hand's right end
constexpr Color kHintColor = Color::rgba8(120, 255, 160);

} // namespace

// Stores the current move count instead of a flag, so the request lapses by itself: tapped at 17
// moves, it no longer matches once the count is 18.
void CardHint::requestHint() {
    if (mEnabled && mGameManager && mGameManager->isYourTurnSettled())
        mLatchedAt = mGameManager->tableGame().moves().size();
}

Node* CardHint::litCard() const { return mGlow && mGlow->activeSelf() ? mCard.get() : nullptr; }

void CardHint::update() {
    if (mButton) mButton->setActive(mEnabled);
    if (!mEnabled || !mGameManager) return follow(nullptr);
    GameManager& gm = *mGameManager;
    const std::size_t at = gm.tableGame().moves().size();
    const bool wanted = gm.isYourTurnSettled() && (Input::keyHeld("H") || mLatchedAt == at);
    if (!wanted) return follow(nullptr);

    if (mAskedAt != at) {
        // An unfinished decision for an earlier position must be taken out before the next one
        // starts; until it is ready nothing is lit.
        if (mAdvisor.busy()) {
            if (!mAdvisor.ready()) return follow(nullptr);
            mAdvisor.take();  // for a position gone by
        }
        mAdvisor.configure(mGameManager->mExperts.partner(), mGameManager->mExperts.opponents());
        mAdvisor.start(gm.tableGame().view(GameManager::YOU));
        mAskedAt = at;
        // Drops the earlier answer, so the old card cannot light up while the new decision is
        // running.
        mCard = {};
    }
    if (mAdvisor.busy()) {
        if (!mAdvisor.ready()) return follow(nullptr);
        const std::optional<rules::Move> move = mAdvisor.take();
        // Only a play names a card to light; any other move, such as calling for the hidden card,
        // leaves the glow off.
        Node* card = move && move->kind == rules::MoveKind::Play ? gm.you().getCardObject(move->card) : nullptr;
        mCard = card ? card->ref() : NodeRef{};
        if (card) Log::write("hint: " + move->card.toString());
    }
    Node* card = mCard.get();
    // Set only once there is a card to light, so asking without getting one does not mark the
    // game.
    if (card) gm.mHintShownThisGame = true;
    follow(card);
}

void CardHint::follow(Node* card) {
    if (!mGlow) return;
    mGlow->setActive(card != nullptr);
    if (card) placeFrameOver(*mGlow, *card);
}

void buildCardHint(Node& table, GameManager& gm) {
    auto& hint = table.add<CardHint>();
    hint.mGameManager = &gm;
    hint.mEnabled = options::load().cardHint;
    CardHint* h = &hint;
    Node& button = dialog_art::makeButton(table, "HintButton", std::string(L::ROUND_BUTTON), "?", kButtonPos,
                                          L::ROUND_BUTTON_SIZE, [h] { h->requestHint(); });
    button.setActive(hint.mEnabled);
    hint.mButton = &button;
    Node& glow = table.addChild("HintGlow");
    glow.setSize({L::CARD_SIZE.x + 16, L::CARD_SIZE.y + 16});
    glow.add<Image>(Picture::asset(std::string(L::KEY_FRAME)), kHintColor);
    glow.setActive(false);
    hint.mGlow = &glow;
}
