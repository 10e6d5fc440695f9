/*
 * Deals cards one at a time on the dealer's turn and passes on the player's guesses. A DealersTurn
 * event leads to a deal at once, or to a pending flag that update() retries until the play screen
 * is open. The card goes into dealerHand for judging and then into the hand on screen, whose
 * DealtCards event comes back out as Dealer::Done. PlayerNew opens its guess buttons on
 * PlayersTurn and closes them on DealersTurn.
 */
#include "highlow/dealer.h"

#include <string>

#include "highlow/card_views.h"
#include "highlow/feedback.h"
#include "highlow/ui_manager.h"
#include "highlow/run_events.h"
#include "platform/log.h"
#include "presentation/sound_manager_new.h"

using namespace engine;

// After Five, Nine, Two the pair is Nine and Two. A hand's first card sets _prevCard alone and
// leaves an older _currentCard in place, so a guess can be judged from the second card on.
void DealerHand::AddCard(const CardNew& card) {
    cards.push_back(card);
    if (cards.size() == 1) {
        _prevCard = card;
    } else {
        _currentCard = card;
        _prevCard = cards[cards.size() - 2];
    }
}

void Dealer::awake() {
    onResetSuits = [this] { if (feedback) feedback->ResetSuits(); };
    onSuitAssembled = [this](Suit s) { if (feedback) feedback->SetActiveSuit(s); };
    HighLowRun::DealersTurn.add({this, "OnDealersTurn"}, [this](void*) { OnDealersTurn(); });
    HandUI::DealtCards.add({this, "HandUI_DealtCards"}, [this](void* sender) {
        if (sender == hand) Done.raise(this);
    });
}

void Dealer::onDestroy() {
    HighLowRun::DealersTurn.removeAll(this);
    HandUI::DealtCards.removeAll(this);
}

Dealer::~Dealer() {
    HighLowRun::DealersTurn.removeAll(this);
    HandUI::DealtCards.removeAll(this);
}

bool Dealer::mayDeal() const {
    const HighLowRun* gm = HighLowRun::current;
    if (!gm || gm->currentTurn != GameTurn::Dealer || gm->currentState == GameState::Inactive) return false;
    return ui && !ui->CheckIfBusy(AnimBool::MainMenu) && ui->CheckIfBusy(AnimBool::InGame);
}

void Dealer::OnDealersTurn() {
    if (mayDeal()) {
        _dealPending = false;
        routines.start(Deal());
        return;
    }
    // Refused only because the play screen is not open yet: dealt once it is.
    const HighLowRun* gm = HighLowRun::current;
    _dealPending = gm && gm->currentTurn == GameTurn::Dealer && gm->currentState == GameState::InGame;
}

// The wait is dropped once the turn or state moves on, so an old request cannot deal into a later
// turn. The flag is cleared before Deal() starts, so one request deals one card.
void Dealer::update() {
    if (!_dealPending) return;
    const HighLowRun* gm = HighLowRun::current;
    if (!gm || gm->currentTurn != GameTurn::Dealer || gm->currentState != GameState::InGame) {
        _dealPending = false;
        return;
    }
    if (mayDeal()) {
        _dealPending = false;
        routines.start(Deal());
    }
}

Routine Dealer::Deal() {
    std::optional<CardNew> card = DrawCard();
    if (!card) co_return;
    if (!HighLowRun::current || HighLowRun::current->currentTurn == GameTurn::None) co_return;
    Log::write("HighLow deal " + rankName(card->rank) + " " + suitName(card->suit) + ", cards left " +
               std::to_string(CardsLeft()));
    AddCardToHand(*card);
    if (SoundManagerNew::instance) SoundManagerNew::instance->SetAndPlay(SoundManagerNew::instance->dealCard);
    co_await endOfFrame();
}

// dealerHand is filled before the view, so the pair is ready to judge when the screen reports that
// the card has landed.
void Dealer::AddCardToHand(const CardNew& card) {
    dealerHand.AddCard(card);
    if (!pool || !hand) return;
    CardUI* view = pool->GetCardUI();
    if (!view) return;
    view->card = card;
    hand->AddCardToHand(*view);
}

void PlayerNew::awake() {
    HighLowRun::DealersTurn.add({this, "OnDealersTurn"}, [this](void*) { _allowInputs = false; });
    HighLowRun::PlayersTurn.add({this, "OnPlayersTurn"}, [this](void*) { _allowInputs = true; });
}

void PlayerNew::onDestroy() {
    HighLowRun::DealersTurn.removeAll(this);
    HighLowRun::PlayersTurn.removeAll(this);
}

PlayerNew::~PlayerNew() { onDestroy(); }

// Raises nothing while the buttons are closed, so a press during the dealer's turn is dropped, not
// queued.
void PlayerNew::Higher() {
    if (_allowInputs) Done.raise(this, PlayerInput{Result::Higher});
}

void PlayerNew::Lower() {
    if (_allowInputs) Done.raise(this, PlayerInput{Result::Lower});
}
