/*
 * Runs a four-seat card table, from the draw for the first lead through the deal, each trick and
 * the final score. Two models run side by side: mTable, the rules game that accepts or refuses
 * moves, and the card nodes held by mPlayers, which show them. A turn starts in setYourTurn or
 * playAITurn, passes its move through applyMove, puts the card on the discard pile and ends in
 * decideTheWinner, which calls the next seat or gives the trick's winner the lead. The steps are
 * coroutines with waits between them, so flags such as mDealing, mHiding, mAwaitingEligibility and
 * mGameOver tell the others what may happen meanwhile. A move goes to mTable before the nodes
 * change, so a refused one leaves the screen as it was.
 */
#include "table/game_manager.h"

#include <algorithm>

#include "ads/ad_helper.h"
#include "table/loss_dialog.h"
#include "table/random_change_manager.h"
#include "state/options.h"
#include "state/wallet.h"
#include "table/win_dialog.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/text_util.h"
#include "platform/tween.h"
#include "presentation/turn_timer.h"
#include "table/bet_chips.h"
#include "table/card_object.h"
#include "table/computer_player.h"
#include "table/deck.h"
#include "presentation/dialogs.h"
#include "table/online_game_layout.h"

using namespace engine;
namespace L = table_layout;

namespace {

const char* const GENERAL_NAMES[3] = {"ERICA", "SOPHIA", "SHAWN"};

// Made for log lines: a null node, or a node without a CardObject, gives "none" instead of
// failing.
std::string nameOf(const Node* n) {
    if (const CardObject* c = n ? n->get<CardObject>() : nullptr) return c->toString();
    return "none";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

void GameManager::awake() {
    // initPlayers copies playerNames into the seats, so the names have to be complete before
    // start() runs it.
    playerNames[YOU] = wallet::playerName(wallet::kNameAtTable);
    // City tables pose as games against people: the opponent chooser names those seats.
    const std::string* chosen[3] = {&Random_Change_Manager::player1, &Random_Change_Manager::player2,
                                    &Random_Change_Manager::player3};
    // Index i is an opponent, seat i + 1 its place at the table. At level count 0 the three fixed
    // names fill seats 1 to 3; at any other level a seat falls back to its fixed name only when
    // its chosen name is empty, so with only player2 empty, seat 2 is SOPHIA and the other two
    // keep their chosen names.
    for (int i = 0; i < 3; ++i) {
        const bool general = Level_ManagerValues::lvlcount == 0 || chosen[i]->empty();
        playerNames[size_t(i + 1)] = general ? GENERAL_NAMES[i] : *chosen[i];
    }
    if (scene.mCardsDeck) scene.mCardsDeck->onCardTapped = [this](Node& card) { onCardClicked(&card); };
    coin500Grant_ = AdRewardManager::registerGrant(AdRewardManager::kFreeCoinlvlSuc, [this] {
        wallet::creditChips(mChips, kCoin500Chips, /*flush=*/true);
        if (scene.mCoinText) scene.mCoinText->setText(engine::groupDigits(mChips));
        Log::write("Coin500: " + std::to_string(mChips));
    });
}

// The events are static and shared by every card, so each handler is told by its argument which
// card it is about. The lambdas capture this, and the key starts with this so that onDisable can
// take them all off again; a handler added here needs its event listed there too.
void GameManager::onEnable() {
    CardObject::onCardDealAnimComplete.add({this, "onCardDealComplete"},
                                           [this](void*, Node* go) { onCardDealComplete(go); });
    CardObject::onOpponentCardComplete.add({this, "onOpponentCardDealComplete"},
                                           [this](void*, Node* go, Node* parent) { onOpponentCardDealComplete(go, parent); });
    CardObject::onRotationComplete.add({this, "onRotationComplete"},
                                       [this](void*, Node* go) { onRotationComplete(go); });
    AdHelper::onRewardAdComplete.add({this, "onRewardAdCompleted"}, [this](void*) { onRewardAdCompleted(); });
    AdHelper::onRewardAdClosed.add({this, kOnRewardAdClosed}, [this](void*) { onRewardAdClosed(); });
}

void GameManager::onDisable() {
    CardObject::onCardDealAnimComplete.removeAll(this);
    CardObject::onOpponentCardComplete.removeAll(this);
    CardObject::onRotationComplete.removeAll(this);
    AdHelper::onRewardAdComplete.removeAll(this);
    AdHelper::onRewardAdClosed.removeAll(this);
}

void GameManager::start() {
    // Only references still unset are looked up among the children, so one assigned beforehand is
    // kept. The tap handler is bound again afterwards because awake() can bind it only to a deck
    // it already has.
    if (!scene.mCardsDeck) scene.mCardsDeck = node().getInChildren<Deck>();
    if (!scene.mInfoDialog) scene.mInfoDialog = node().getInChildren<InfoDialog>();
    if (!scene.mMessageBox) scene.mMessageBox = node().getInChildren<MessageBox>();
    if (!scene.mProgressDialog) scene.mProgressDialog = node().getInChildren<ProgressDialog>();
    if (!scene.mQuitDialog) scene.mQuitDialog = node().getInChildren<QuitDialog>();
    if (!scene.mWinDialog) scene.mWinDialog = node().getInChildren<WinDialog>();
    if (!scene.mLossDialog) scene.mLossDialog = node().getInChildren<LossDialog>();
    if (scene.mCardsDeck) scene.mCardsDeck->onCardTapped = [this](Node& card) { onCardClicked(&card); };

    // Seats come before everything that deals or takes turns: the routines started below index
    // mPlayers by seat number.
    initPlayers();
    initDiscardAngles();
    mSpeed = options::load().speedFactor();
    {
        const options::Options opts = options::load();
        using rules::PlayerKind;
        // A launch option, when present, wins over the saved setting. configure() also drops the
        // expert players made so far, so it belongs before the first decision is started.
        mExperts.configure(ExpertSeats::sPartner.value_or(opts.expertPartner ? PlayerKind::Expert : PlayerKind::Standard),
                           ExpertSeats::sOpponents.value_or(opts.expertOpponents ? PlayerKind::Expert : PlayerKind::Standard));
    }
    loadTableStats();
    showOwnSocialPicture();
    getSoundSettings();
    showSoundIcon();
    if (mIsSoundEnabled) playBGAudio();

    // Offline and guest play begin at once. Otherwise only the profile request starts here, and
    // the table shows its seats as waiting; initiateGamePlay holds the same pair of routines for
    // beginning the game after that.
    if (!networkReachable() || ConstantsNew::IS_GUEST) {
        routines.start(placeYourChips());
        routines.start(dealACardToAllPlayers());
    } else {
        showProgress("Getting your info...");
        showSeatsWaiting();
        getFBUserInfo();
    }

    // In hide mode a tap means hiding a card until hideCard or hideTrumpCard switches to
    // PLAY_MODE. Cut mode has no such step, so taps are plays from the outset.
    if (mGameMode == CUT_MODE) {
        if (scene.mModeText) scene.mModeText->setText("CUT MODE");
        mCurrentMode = PLAY_MODE;
    } else if (mGameMode == HIDE_MODE) {
        if (scene.mModeText) scene.mModeText->setText("HIDE MODE");
        mCurrentMode = CHOOSE_MODE;
    }
}

void GameManager::update() {
    if (Input::backDown()) onBack();
    // This write wins: the counter shows the stored balance, and the other writes of mChips to it
    // last only until the next frame.
    if (scene.mCoinText) scene.mCoinText->setText(engine::groupDigits(wallet::readInt(wallet::keys::chips)));
}

// ---------------------------------------------------------------------------------------------
// Seats and turns

void GameManager::initPlayers() {
    mPlayers.clear();
    // mTurn, mFirstTurn and the Player pointers held by waiting routines point into this vector.
    // Growing or refilling it later would leave them dangling, which is why both members are
    // cleared below whenever the seats are rebuilt. The index in the vector must stay equal to
    // mPlayerPosition, as seats are looked up by either.
    mPlayers.reserve(NUM_OF_PLAYERS);
    for (int i = 0; i < NUM_OF_PLAYERS; ++i) {
        Player p;
        p.mPlayerPosition = i;
        p.mName = playerNames[size_t(i)];
        p.mHiddenCardPosition = scene.mHiddenCardPositions[size_t(i)];
        p.mHiddenCard = nullptr;
        p.mIsAI = i != YOU;
        p.mProfile = i == YOU ? scene.mYourBase : seatTarget(i);
        mPlayers.push_back(std::move(p));
    }
    mTurn = nullptr;
    mFirstTurn = nullptr;
    // The human's seat shows the player's name; the opponents' labels are the opponent
    // chooser's (at the General table the names of the pictures, not the seats' own names).
    if (Node* base = mPlayers[YOU].mProfile)
        if (Node* label = base->find("Name"))
            if (auto* t = label->get<Text>()) t->setText(mPlayers[YOU].mName);
}

// Restores the seats' per-game fields and keeps names and profiles. It only forgets the hidden
// card's pointer and does not destroy the node, so clearTable has to run first, as it does in
// createNewGame.
void GameManager::resetPlayers() {
    for (int i = 0; i < int(mPlayers.size()); ++i) {
        Player& p = mPlayers[size_t(i)];
        p.mPlayerPosition = i;
        p.mHiddenCardPosition = scene.mHiddenCardPositions[size_t(i)];
        p.mHiddenCard = nullptr;
        p.mIsAI = i != YOU;
    }
}

void GameManager::initDiscardAngles() {
    mYourAngle = L::YOUR_ANGLE;
    mLeftAngle = L::LEFT_ANGLE;
    mRightAngle = L::RIGHT_ANGLE;
    mTopAngle = L::TOP_ANGLE;
}

void GameManager::initiateGamePlay() {
    routines.start(placeYourChips());
    routines.start(dealACardToAllPlayers());
}

// The place where a seat's dealt card lands and the node it is then parented to. For the human
// this is the pick spot of the draw; the cards of the real deal go to mPlayerTarget in dealCard.
Node* GameManager::seatTarget(int seat) const {
    switch (seat) {
    case YOU: return scene.mYourPick;
    case LEFT: return scene.mLeftPlayerTarget;
    case TOP: return scene.mTopPlayerTarget;
    case RIGHT: return scene.mRightPlayerTarget;
    default: return nullptr;
    }
}

Node* GameManager::turnGlow(int seat) const {
    switch (seat) {
    case YOU: return scene.mYourTurnGlow;
    case LEFT: return scene.mLeftTurnGlow;
    case TOP: return scene.mTopTurnGlow;
    case RIGHT: return scene.mRightTurnGlow;
    default: return nullptr;
    }
}

void GameManager::showGlow(Node* glow, bool on) {
    if (!glow) return;
    // A glow already in the wanted state is left alone, so its pulse does not start over.
    if (on == glow->activeSelf()) return;
    // The looping fade would otherwise go on running on a hidden glow. It can be stopped halfway,
    // anywhere between 1 and 0.35, so the alpha is put back to 1 before the next pulse.
    Tweens::kill(*glow);
    glow->setActive(on);
    if (auto* img = glow->get<Image>()) {
        Color c = img->color();
        c.a = 1;
        img->setColor(c);
        // A slow breathing pulse while the seat holds the turn.
        if (on) Tweens::fade(*img, 0.35f, 0.7)->setEase(Ease::InOutSine).setLoops(-1, LoopType::Yoyo);
    }
}

void GameManager::clearAllGlows() {
    for (int seat = 0; seat < NUM_OF_PLAYERS; ++seat) showGlow(turnGlow(seat), false);
}

// Moves the turn marker and the glow, nothing more. A null player clears the glows but leaves
// mTurn as it was. With showGlowNow false the turn moves without a glow, as after the draw, when
// the hands are not dealt yet.
void GameManager::setTurn(Player* player, bool showGlowNow) {
    clearAllGlows();
    if (!player) return;
    if (showGlowNow) {
        showGlow(turnGlow(player->mPlayerPosition), true);
        if (player->mPlayerPosition == YOU) Haptics::pulse("medium");
    }
    mTurn = player;
}

// The human's turn needs more than setTurn gives: mCardPlayed must be cleared or discardCard
// refuses every tap, and the hand has to be checked for playable cards. With showGlowNow false
// neither the timer nor that check runs, which suits the moment after the draw, when there is no
// hand to check.
void GameManager::setYourTurn(bool showGlowNow) {
    clearAllGlows();
    Log::write("It is your turn");
    mTurn = &you();
    you().mCardPlayed = false;
    if (showGlowNow) {
        showGlow(scene.mYourTurnGlow, true);
        // Nothing is left to play for once the game is over: no count runs down.
        if (!mGameOver) showTurnTimer(true);
        selectEligibleCards();
    }
}

Routine GameManager::changeTurn() {
    co_await wait(0.1);
    if (mGameOver || !mTurn) co_return;
    // The next seat follows from mTurn, the seat that has just played. For the human both calls
    // below are needed: setTurn gives the haptic pulse, setYourTurn opens the hand for play.
    Player* next = &mPlayers[size_t(rules::nextSeat(mTurn->mPlayerPosition))];
    Log::write("changeTurn: " + next->mName);
    setTurn(next, true);
    if (next->mPlayerPosition == YOU) setYourTurn(true);
    else routines.start(playAITurn(1.0));
}

// One computer turn in stages: choose, reveal the trump if the choice asks for it, pause as if
// thinking, then play. The game can end or be dealt anew during each wait, so the conditions are
// tested again after it rather than carried over.
Routine GameManager::playAITurn(double delay) {
    Log::write("playAITurn");
    co_await wait(paced(delay));
    // A game that ended meanwhile gets no more cards.
    if (mGameOver || !mTurn || !mTurn->mIsAI) co_return;
    Player* seat = mTurn;
    const int position = seat->mPlayerPosition;
    // The turn on screen and the turn in the rules game have to agree; a routine started for a
    // turn that has passed stops here.
    if (mTable.toMove() != position) co_return;

    // What the seat may know is all it decides by.
    rules::SeatView view = mTable.view(position);
    // The fixed choice is worked out for an expert seat too: it decides whether the hidden card
    // must be asked for, and its card is the fallback should the expert give none that can be
    // used.
    const rules::ComputerChoice choice = rules::computerChoice(view);
    const bool expert = mExperts.plays(position);
    if (!expert) logComputerChoice(view, choice);
    // The choice is an index into the view's hand, not into the seat's node list, so the node is
    // found by its card.
    Node* card = choice.card ? seat->getCardObject(view.hand[*choice.card]) : nullptr;
    mTrumpSet = false;
    if (choice.requestHiddenCard) {
        // Cannot follow (or has nothing to lead) while the trump is hidden: bring it out.
        if (applyMove(rules::Move::reveal(position)).empty()) co_return;
        routines.start(requestForHiddenCard());
        // requestForHiddenCard moves the card for 0.45 s, returns it to its owner and waits
        // another 0.15 s, 0.6 s in all. A wait of 0.7 s outlasts that, so when the hider itself
        // asked, the second choice can find the returned card among its nodes.
        co_await wait(0.7);
        mTable.view(position, view);
        const rules::ComputerChoice after = rules::computerChoice(view);
        if (after.card) card = seat->getCardObject(view.hand[*after.card]);
    } else if (card && choice.setsTrump && !expert) {
        // An expert is left out because its card is not known yet; takeExpertCard makes the same
        // test on the card it brings.
        setTrumpSuite(card);
        mTrumpSet = true;
    }
    // The expert decides during the thinking pause.
    if (expert) mExperts.start(view);
    if (!card) {
        // Only an empty hand gets here, which the reveal above rules out.
        Log::write("playAITurn: no card for " + seat->mName);
        co_return;
    }

    const double pause = Level_ManagerValues::lvlcount == 0 ? 0.5 : double(Random::range(0, 5));
    co_await wait(paced(pause));
    // take() also empties the expert's single pending slot, and ExpertSeats::start does nothing
    // while that slot is filled. The decision is therefore collected before the checks below, even
    // if the game ended during the pause and the card is then dropped.
    if (expert) {
        while (!ExpertSeats::sWaitInPlace && !mExperts.ready()) co_await nextFrame();
        card = takeExpertCard(view, card);
    }
    if (mGameOver || mTurn != seat || !seat->holds(card)) co_return;
    // The rules game has to accept the play before the card moves. Its TrickWon and GameOver
    // events are kept by applyMove for decideTheWinner.
    if (applyMove(rules::Move::play(position, cardOf(card)->card)).empty()) {
        Log::write("playAITurn: no card for " + seat->mName);
        co_return;
    }

    // Uses mTurn for the seat and puts the card on the pile, so it must come before either branch
    // below, whose decideTheWinner counts the pile.
    throwAICard(card);
    resetTurnTimer();
    internetChack();

    // mTrumpSet is raised by a card that fixes the trump and also by a reveal earlier in this
    // turn. The animation starts decideTheWinner at its end, so each branch leads to it exactly
    // once; starting it here as well would advance the turn twice.
    if (mTrumpSet) {
        // The trump shown once is enough: the next seat's check must not see it again.
        mTrumpSet = false;
        routines.start(showTrumpSetAnimation(0, true));
    } else {
        routines.start(decideTheWinner());
    }
}

// Clears the old game and sets up the next. mCreatingNewGame stays up until dealCards has finished
// dealing, so a second request meanwhile is ignored. The order matters: old cards go before the
// new deck is made, and setFirstTurn comes before tableOptions reads the leader from mFirstTurn.
void GameManager::createNewGame() {
    Log::write("createNewGame");
    if (mLeaving || mCreatingNewGame) return;
    mCreatingNewGame = true;
    clearAllGlows();
    showTurnTimer(false);
    setShown(scene.Timeout, false);
    clearTable();

    setShown(scene.mBetPosition, false);
    setShown(scene.mOurMindiPanel, false);
    setShown(scene.mTheirMindiPanel, false);

    if (scene.mCardsDeck) scene.mCardsDeck->createDeck();
    // dealCards gives up while this flag is set, so a flag left from an earlier deal would stop
    // the new one.
    mDealing = false;
    mHukumSuite = CardSymbols::None;
    setShown(scene.mTrumpSuite, false);

    mNumOfHands = mOurScore = mTheirScore = mOurMindiScore = mTheirMindiScore = 0;
    mOurTrumpTens = 0;
    mHintShownThisGame = false;
    mLastTrick.clear();
    mLastTrickWinner = -1;
    saveTableStats();
    updateScores();
    setFirstTurn();
    resetPlayers();
    mTable = rules::TableGame(tableOptions(mFirstTurn->mPlayerPosition));
    mTrickWon.reset();
    mGameOverDue = false;

    if (refillEmptyPurse()) return;
    routines.start(placeYourChips());
    routines.start(dealCards(2.2));
}

void GameManager::clearTable() {
    // Hands, cards still hidden and every card played this game: none may pile up.
    for (Player& p : mPlayers) {
        for (Node* card : p.mCards) destroyCard(card);
        if (p.mHiddenCard) destroyCard(p.mHiddenCard);
        p.mHiddenCard = nullptr;
        p.reset();
    }
    mThrownCards.clear();
    mDiscardPile.clear();
    // Cards of finished tricks are in no list any more: they left the hand when played, and
    // clearDiscardPile only shrinks and deactivates them. They are still children of this node,
    // which is how they are found and destroyed.
    if (scene.mDiscardsParent)
        for (size_t i = 0; i < scene.mDiscardsParent->childCount(); ++i) destroyCard(scene.mDiscardsParent->child(i));
}

void GameManager::destroyCard(Node* card) {
    // One card can be reached twice in a single clean-up, through the pile's parent and through a
    // seat, so a node already marked for destruction is passed over. It is deactivated first so
    // that it disappears at once.
    if (!card || card->destroyPending()) return;
    card->setActive(false);
    card->destroy();
}

void GameManager::setFirstTurn() {
    // The lead of a new game moves on from the seat that led the last one, whoever won its tricks.
    // Without an earlier leader the human begins.
    const int seat = mFirstTurn ? rules::nextSeat(mFirstTurn->mPlayerPosition) : YOU;
    mFirstTurn = &mPlayers[size_t(seat)];
    Log::write("changeTurn: " + mFirstTurn->mName);
}

// ---------------------------------------------------------------------------------------------
// First-turn draw and deal

Routine GameManager::dealACardToAllPlayers() {
    co_await wait(0.8);
    std::vector<Card> picked;
    // Tested after the wait, since another deal may have begun in that time. From here the flag
    // stays set through the draw and its announcement, which also blocks taps; hideDialog clears
    // it.
    if (mDealing) co_return;
    mDealing = true;
    for (int seat = 0; seat < NUM_OF_PLAYERS; ++seat) {
        Node* card = getUniqueCard(picked);
        if (card) dealToPlayer(&mPlayers[size_t(seat)], card, 0.15, true);
        co_await wait(seat == YOU ? 0.2 : 0.25);
    }
    mDealing = true;
    setShown(scene.mDeckImage, false);
    setShown(scene.mDeck, false);
    co_await wait(0.25);
    decideWhoGetsTheFirstTurn(picked);
}

// Takes cards off the deck until a new face turns up, or returns null once the deck gives no more.
// The cards put aside are destroyed, which costs the game nothing because hideDialog builds a full
// deck before the deal.
Node* GameManager::getUniqueCard(std::vector<Card>& pickedCards) {
    Node* card = createCard();
    // A face already drawn is put aside: every seat's draw card shows another face.
    while (card && rules::repeatsDrawnFace(pickedCards, cardOf(card)->card)) {
        destroyCard(card);
        card = createCard();
    }
    if (card) pickedCards.push_back(cardOf(card)->card);
    return card;
}

void GameManager::decideWhoGetsTheFirstTurn(std::vector<Card> pickedCards) {
    // The draw cards are each seat's first hand card, in seat order.
    std::vector<Card> draws;
    for (const Player& p : mPlayers)
        if (!p.mCards.empty()) draws.push_back(cardOf(p.mCards.front())->card);
    // If a seat has no draw card, the list built from the hands is short and its indexes no longer
    // match the seats, so the cards recorded while drawing are used instead.
    if (draws.size() != mPlayers.size()) draws = pickedCards;
    // The leader is not known yet, hence NO_SEAT. The rules game works it out from the draw, and
    // the seat of its first event is taken as the winner.
    mTable = rules::TableGame(tableOptions(rules::NO_SEAT));
    const std::vector<rules::Event> drawn = mTable.apply(rules::Move::draw(draws));
    int seat = drawn.empty() ? YOU : drawn.front().seat;
    // No draw to go by (no deck): the human leads.
    if (drawn.empty()) mTable = rules::TableGame(tableOptions(seat));
    Player* winner = &mPlayers[size_t(seat)];
    // In capitals like the rest of the line, whether the seat's name came in capitals or not.
    showInfoDialog(engine::toUpperUnicode(winner->mName) + " WILL TAKE THE FIRST TURN");
    mFirstTurn = winner;
    setTurn(winner, false);
    if (seat == YOU) setYourTurn(false);
}

void GameManager::showInfoDialog(const std::string& message) {
    setShown(scene.mDialogBG, true);
    if (scene.mInfoDialog) scene.mInfoDialog->show("", message);
    routines.start(hideDialog(0));
}

// Leaves the announcement up for 4 s, then discards the draw cards, which are no part of the
// game's hands, and makes a fresh deck. mDealing has to be cleared before dealCards starts, as it
// returns at once while the flag is set.
Routine GameManager::hideDialog(int /*p*/) {
    co_await wait(4);
    for (Player& p : mPlayers) {
        for (Node* card : p.mCards) destroyCard(card);
        p.reset();
    }
    setShown(scene.mDialogBG, false);
    if (scene.mInfoDialog) scene.mInfoDialog->hide();
    if (scene.mCardsDeck) scene.mCardsDeck->createDeck();
    mDealing = false;
    setShown(scene.mDeckImage, true);
    setShown(scene.mDeck, false);
    routines.start(dealCards(0));
}

Routine GameManager::dealCards(double delay) {
    // The first deal follows the draw at once; a zero wait would still give up a frame.
    if (delay > 0) co_await wait(delay);
    setShown(scene.mDeckImage, true);
    setShown(scene.mDeck, true);
    if (mDealing) co_return;
    mDealing = true;

    // One card to each seat per pass, a quarter of a second apart. Cards enter mCards as soon as
    // they are sent, so the hands are complete after the last pass even while cards are still in
    // flight.
    for (int pass = 0; pass < NUM_OF_CARDS; ++pass) {
        for (Player& p : mPlayers) dealCard(&p, createCard());
        co_await wait(0.25);
    }
    co_await wait(0.3);

    // The rules game learns the hands here, before any turn is set: setYourTurn goes on to
    // selectEligibleCards, which asks mTable for the legal moves. Sorting afterwards only
    // rearranges the human's nodes.
    applyDeal();
    sort();
    if (!you().mCards.empty()) routines.start(sortAndSwapCardPositions());
    setShown(scene.mDeckImage, false);
    setShown(scene.mDeck, false);
    co_await wait(0.2);

    mCreatingNewGame = false;
    mPlacedAlready = false;
    mGameOver = false;
    mAwaitingEligibility = false;
    mHiding = false;
    setTurn(mFirstTurn, true);
    mDealing = false;
    const bool youFirst = mFirstTurn && mFirstTurn->mPlayerPosition == YOU;
    if (youFirst) setYourTurn(true);

    if (mGameMode == CUT_MODE) {
        updateScores();
        if (youFirst) co_return;
        routines.start(playAITurn(2.0));
        co_return;
    }
    mCurrentMode = CHOOSE_MODE;
    if (youFirst) {
        if (scene.mMessageBox)
            scene.mMessageBox->show("", "Hide one card which will decide the hukum/trump suit. \n Tap on a card to hide card.");
        co_return;
    }
    // The hide is started first because the opening lead has to be chosen from the hand left after
    // it.
    routines.start(hideTrumpCard());
    routines.start(playAITurn(2.0));
}

Node* GameManager::createCard() {
    if (!scene.mCardsDeck) return nullptr;
    Node* card = scene.mCardsDeck->getCard();
    if (!card) return nullptr;
    if (scene.mDeck) {
        card->setParent(scene.mDeck, false);
        card->setLocalPosition({0, 0, 0});
    }
    card->setLocalScale({1, 1, 1});
    card->setAsLastSibling();
    card->setActive(true);
    Deck::turnFaceDown(*card);
    return card;
}

void GameManager::dealCard(Player* player, Node* card) {
    if (!card) card = createCard();
    if (!card || !player) return;
    CardObject* obj = cardOf(card);
    if (player->mPlayerPosition == YOU) {
        if (scene.mPlayerTarget) card->setParent(scene.mPlayerTarget, true);
        obj->card.mIsDraggable = false;
        obj->card.mIsPlayerCard = true;
        // The count is taken before the card is added, so it serves as the slot number: the first
        // card gets 0, the fourth gets 3.
        const int n = int(player->mCards.size());
        player->addCard(card);
        const Vec3 target = scene.mPlayerTarget ? scene.mPlayerTarget->localPosition() : Vec3{};
        const rules::HandPosition pos = rules::dealCardPosition(n, target.y);
        Tweens::moveLocal(*card, {pos.x, pos.y, target.z}, 0.3)->onComplete([obj] { obj->onMoveComplete(); });
        playSound(CARD_DEAL);
        return;
    }
    dealToPlayer(player, card, 0.3, false);
}

// Sends a card to a seat and ends in one of two ways. With showCard, used for the draw, it is
// turned over on arrival for everyone to see. Without it the completion event is raised, whose
// handler parents the card to the seat and deactivates it, so an opponent's hand stays out of
// sight.
void GameManager::dealToPlayer(Player* player, Node* cardObj, double duration, bool showCard) {
    if (!player || !cardObj) return;
    CardObject* obj = cardOf(cardObj);
    obj->card.mIsDraggable = false;
    obj->card.mIsPlayerCard = false;
    Node* target = seatTarget(player->mPlayerPosition);
    if (player->mPlayerPosition == YOU) {
        cardObj->setLocalScale({1, 1, 1});
        obj->card.mIsPlayerCard = true;
    }
    Vec3 destination = target ? target->position() : Vec3{};
    // An opponent's draw card stops 100 units below the seat's target: with the target at y = 300
    // it lands at 200.
    if (showCard && player->mPlayerPosition != YOU) destination.y -= 100;

    // Added before the flight, not on landing, so code that reads the hand next does not depend on
    // the animation.
    player->addCard(cardObj);
    Node* parent = target;
    Tweens::move(*cardObj, destination, duration)->onComplete([this, cardObj, parent, showCard, obj] {
        if (showCard) onOpponentCardThrow(cardObj, parent);
        else CardObject::onOpponentCardComplete.raise(obj, cardObj, parent);
    });
    playSound(CARD_DEAL);
}

void GameManager::onCardDealComplete(Node* go) {
    CardObject* obj = cardOf(go);
    if (!obj) return;
    if (scene.mPlayerTarget) go->setParent(scene.mPlayerTarget, true);
    // Hide mode with the human first: the hand stays face down until a card is hidden.
    const bool keepDown = mGameMode == HIDE_MODE && mFirstTurn && mFirstTurn->mPlayerPosition == YOU;
    if (keepDown || obj->card.mIsDiscardCard) return;
    rotateCard(go);
}

void GameManager::rotateCard(Node* go) {
    CardObject* obj = cardOf(go);
    if (!obj) return;
    // Turns edge-on about the vertical axis; the face replaces the back once it is edge-on.
    Tweens::to([go] { return go->localEulerAngles().y; },
               [go, obj](float y) {
                   Vec3 e = go->localEulerAngles();
                   e.y = y;
                   go->setLocalEulerAngles(e);
                   obj->onRotate();
               },
               90.0f, 0.2, go)
        ->onComplete([obj] { obj->onRotationCompleted(); });
}

void GameManager::onRotationComplete(Node* go) {
    CardObject* obj = cardOf(go);
    if (!obj) return;
    // The second half of the turn begun in rotateCard. The card swings back from 90 to 0 instead
    // of on to 180, which would mirror the face. With the first 0.2 s, turning a card takes 0.6 s.
    obj->changeFace();
    Tweens::rotateLocal(*go, {0, 0, 0}, 0.4);
}

void GameManager::onOpponentCardThrow(Node* go, Node* parent) {
    if (!go) return;
    if (parent) go->setParent(parent, true);
    rotateCard(go);
}

void GameManager::onOpponentCardDealComplete(Node* go, Node* parent) {
    if (!go) return;
    if (parent) go->setParent(parent, true);
    go->setActive(false);  // computer hands are not shown
}

// ---------------------------------------------------------------------------------------------
// Tricks

void GameManager::addToDiscardPile(Node* cardObj) {
    Log::write("cardObj: " + nameOf(cardObj));
    // The two lists run in parallel, the node in one and a copy of its card in the other. Because
    // it is a copy, mPlayerID has to be set on the card before this call; decideTheWinner finds
    // the winning card by that field.
    mDiscardPile.push_back(cardObj);
    mThrownCards.push_back(cardOf(cardObj)->card);
}

// Runs after every card played. With fewer than four cards down it only passes the turn on. With
// four it settles the trick, using the event that applyMove stored, and lets the winner lead.
Routine GameManager::decideTheWinner() {
    if (mThrownCards.size() != size_t(NUM_OF_PLAYERS)) {
        co_await wait(paced(0.6));
        routines.start(changeTurn());
        co_return;
    }
    co_await wait(paced(0.5));
    // The pile or the stored result may have been cleared during the wait, by a new game for
    // instance.
    if (mThrownCards.size() != size_t(NUM_OF_PLAYERS) || !mTrickWon) co_return;

    // The table game decided the trick when its fourth card went down.
    const rules::Event won = *mTrickWon;
    // Taken out at once so that one trick cannot be scored twice.
    mTrickWon.reset();
    const int mindiCount = won.mindiCount;
    Player* winner = playerAt(won.seat);
    const auto winningAt = std::find_if(mThrownCards.begin(), mThrownCards.end(),
                                        [&](const Card& c) { return c.mPlayerID == won.seat; });
    if (!winner || winningAt == mThrownCards.end()) co_return;
    const Card winning = *winningAt;
    Log::write("Winning Card: " + winning.toString() + ", winner: " + winner->mName);

    // Copied now because clearDiscardPile empties mThrownCards.
    mLastTrick = mThrownCards;
    mLastTrickWinner = winner->mPlayerPosition;
    routines.start(clearDiscardPile(winner, mindiCount));
    routines.start(showMindiWonAnimation(mindiCount, winner));
    // Counts only mindis that our side won by trumping in. With hearts as trump, a trick led in
    // clubs and taken by our heart adds its mindiCount; the same heart winning a trick led in
    // hearts adds nothing.
    if (rules::isOurTeam(winner->mPlayerPosition) && mHukumSuite != CardSymbols::None &&
        winning.mSymbol == mHukumSuite && mThrownCards.front().mSymbol != mHukumSuite)
        mOurTrumpTens += mindiCount;
    setScore(won.score);

    // The winner takes the lead with its glow even when the game is over; the game-over flag,
    // set first, is what keeps a finished game from taking another card.
    const bool over = mGameOverDue;
    // applyMove raised this flag when the last card was accepted. Turning it into mGameOver only
    // now lets the final trick be shown and scored first.
    mGameOverDue = false;
    if (over) mGameOver = true;
    if (winner->mPlayerPosition == YOU) setYourTurn(true);
    else setTurn(winner, true);
    if (over) {
        if (onGameOver) onGameOver();
        co_await wait(1.5);
        showScoreCard();
        co_return;
    }
    if (winner->mPlayerPosition != YOU) routines.start(playAITurn(1.5));
}

// Sends the trick to the side that won it: ours flies to the human's base, the other side's to the
// right-hand seat, whichever partner took it. Each card moves, shrinks to nothing and is then
// deactivated.
Routine GameManager::clearDiscardPile(Player* player, int mindiCount) {
    Log::write("mindi Count: " + std::to_string(mindiCount));
    const bool ours = rules::isOurTeam(player->mPlayerPosition);
    Node* dest = ours ? scene.mYourBase : scene.mRightPlayerTarget;
    const Vec3 destination = dest ? dest->position() : Vec3{};
    const size_t count = std::min(mThrownCards.size(), mDiscardPile.size());
    for (size_t i = 0; i < count; ++i) {
        Node* card = mDiscardPile[i];
        const double shrink = paced(0.2);
        Tweens::move(*card, destination, paced(0.4))->onComplete([card, shrink] {
            Tweens::scale(*card, 0.0f, shrink)->onComplete([card] { card->setActive(false); });
        });
    }
    // Cleared while the cards are still flying, as the tweens hold the nodes themselves. A card
    // led to the next trick must find the pile empty, or decideTheWinner would count it along with
    // the old four.
    mThrownCards.clear();
    mDiscardPile.clear();
    co_await wait(paced(0.85));
}

Routine GameManager::showMindiWonAnimation(int mindiCount, Player* player) {
    // The routine is started before setScore runs, so this wait also lets the new totals arrive;
    // the choice between the ordinary and the all-mindis clip below reads them.
    co_await wait(0.45);
    if (mindiCount == 0) co_return;
    playSound(MINDI_SOUND);
    const bool ours = rules::isOurTeam(player->mPlayerPosition);
    Node* panel = ours ? scene.mOurMindiPanel : scene.mTheirMindiPanel;
    if (panel) {
        panel->setActive(true);
        panel->setLocalScale({1, 1, 1});
        Tweens::punchScale(*panel, {0.5f, 0.5f, 0.5f}, 0.6);
    }
    if (ours) {
        playClip(scene.mOurMindiAnimation);
        playClip(rules::holdsAllMindis(mOurMindiScore) ? scene.mOurMindiCotAnimation : scene.mMindiAnimation);
    } else {
        playClip(scene.mTheirMindiAnimation);
        playClip(rules::holdsAllMindis(mTheirMindiScore) ? scene.mTheirMindiCotAnimation : scene.mTheirMindiTextAnimation);
    }
}

void GameManager::playClip(ClipPlayer* clip) {
    if (!clip) return;
    clip->node().setActive(true);
    clip->play(0);
    routines.start(keepDrawing(clip));
}

Routine GameManager::keepDrawing(ClipPlayer* clip) {
    // A per-frame wait keeps the window drawing while the clip plays.
    co_await waitUntil([clip] { return !clip->isPlaying(); });
}

void GameManager::setScore(const rules::GameScore& score) {
    // The event carries running totals, so the members are overwritten, not added to.
    mOurScore = score.mOurScore;
    mTheirScore = score.mTheirScore;
    mOurMindiScore = score.mOurMindiScore;
    mTheirMindiScore = score.mTheirMindiScore;
    mNumOfHands = score.mNumOfHands;
    Log::write("setScore: mOurScore: " + std::to_string(mOurScore) + ", mTheirScore: " + std::to_string(mTheirScore) +
               ", mOurMindiScore: " + std::to_string(mOurMindiScore) +
               ", mTheirMindiScore: " + std::to_string(mTheirMindiScore));
    updateScores();
}

void GameManager::updateScores() {
    setShown(scene.mOurHandsPanel, true);
    setShown(scene.mTheirHandsPanel, true);
    if (scene.mOurHandScoreLbl) scene.mOurHandScoreLbl->setText("Hands: " + std::to_string(mOurScore));
    if (scene.mTheirHandScoreLbl) scene.mTheirHandScoreLbl->setText("Hands: " + std::to_string(mTheirScore));
    // A zero total leaves the label's old text in place. createNewGame hides the mindi panels, and
    // showMindiWonAnimation shows one again when its side wins a mindi.
    if (mOurMindiScore > 0 && scene.mOurMindiScoreLbl) scene.mOurMindiScoreLbl->setText(std::to_string(mOurMindiScore));
    if (mTheirMindiScore > 0 && scene.mTheirMindiScoreLbl) scene.mTheirMindiScoreLbl->setText(std::to_string(mTheirMindiScore));
}

// ---------------------------------------------------------------------------------------------
// The human's play

void GameManager::onCardClicked(Node* card) {
    Log::write("onCardClicked: " + nameOf(card));
    onCardCliked(card);
}

void GameManager::onCardCliked(Node* cardObj) {
    Log::write("onCardClicked: " + nameOf(cardObj) + " mCurrentMode : " + std::to_string(mCurrentMode));
    // The flag is set during both the draw and the deal, when a tapped card may still be moving or
    // about to be thrown away.
    if (mDealing || mPlayers.empty()) return;
    if (mCurrentMode == CHOOSE_MODE) {
        // Only the human who leads in hide mode hides, and only a card of the hand.
        if (!isAskingToHide() || !you().holds(cardObj)) return;
        if (applyMove(rules::Move::hide(YOU, cardOf(cardObj)->card)).empty()) return;
        routines.start(hideCard(cardObj));
        if (scene.mMessageBox) scene.mMessageBox->close();
        return;
    }
    discardCard(cardObj);
}

void GameManager::discardCard(Node* cardObj) {
    CardObject* obj = cardOf(cardObj);
    if (!obj || mPlayers.empty()) return;
    Player& human = you();
    // mSelected works in reverse of what it suggests: selectEligibleCards calls setSelected(true)
    // on the cards that may not be played, and leaves the playable ones unselected.
    if (obj->card.mSelected || !isYourTurn() || human.mCardPlayed || !obj->card.mIsPlayerCard) return;
    // Only the current hand plays, and only once the turn has settled.
    if (!human.holds(cardObj) || mGameOver || mAwaitingEligibility || mHiding) return;
    // No events means the move was refused. Returning here keeps the hand, the timer and the pile
    // unchanged, so the player can tap another card.
    const std::vector<rules::Event> events = applyMove(rules::Move::play(YOU, obj->card));
    if (events.empty()) return;

    // Blocks a second tap while this card is in flight; setYourTurn clears it for the next turn.
    human.mCardPlayed = true;
    showTurnTimer(false);
    obj->card.mPlayerID = YOU;
    notifyCardPlayed(human, cardObj);

    if (scene.mDiscardsParent) cardObj->setParent(scene.mDiscardsParent, true);
    cardObj->setLocalScale({0.8f, 0.8f, 0.8f});
    if (scene.mYourDiscard) Tweens::move(*cardObj, scene.mYourDiscard->position(), paced(0.4));
    Tweens::rotateLocal(*cardObj, mYourAngle, paced(0.4));

    human.removeCard(cardObj);
    obj->card.mIsPlayerCard = false;
    addToDiscardPile(cardObj);
    playSound(CARD_DROP_SOUND);
    if (!human.mCards.empty()) routines.start(sortAndSwapCardPositions());

    const bool fixesTrump = std::any_of(events.begin(), events.end(),
                                        [](const rules::Event& e) { return e.kind == rules::EventKind::TrumpFixed; });
    // A card that fixes the trump shows the suit first, and that animation then starts
    // decideTheWinner. The other branch starts it directly, so it runs once either way.
    if (fixesTrump) {
        setTrumpSuite(cardObj);
        routines.start(showTrumpSetAnimation(0.1, true));
    } else {
        routines.start(decideTheWinner());
    }
    deselectAllCards();
}

void GameManager::selectEligibleCards() {
    if (mPlayers.empty()) return;
    Player& human = you();
    // Every check starts from a bright hand.
    for (Node* card : human.mCards) cardOf(card)->setSelected(false, false);
    const rules::SeatView view = mTable.view(YOU);
    if (!view.current.empty()) {
        const CardSymbols led = view.current.cards[0].mSymbol;
        const auto others =
            std::count_if(view.hand.begin(), view.hand.end(), [led](const Card& c) { return c.mSymbol != led; });
        Log::write("select eligible cards: " + std::to_string(others));
    }
    // Not the human's move in the table game (the game is over): the hand stays bright.
    if (view.toMove != YOU) return;
    const std::vector<rules::Move> moves = mTable.legalMoves(YOU);
    // When revealing is the only legal move, it is made for the player without a tap.
    // requestForHiddenCard shows the card and then calls this method again, which marks the hand
    // from a fresh list of moves.
    if (moves.size() == 1 && moves.front().kind == rules::MoveKind::Reveal) {
        // Nothing may be played until the revealed trump is known to the check.
        mAwaitingEligibility = true;
        applyMove(moves.front());
        routines.start(requestForHiddenCard());
        return;
    }
    for (Node* card : human.mCards) {
        CardObject* obj = cardOf(card);
        const bool playable = std::any_of(moves.begin(), moves.end(),
                                          [&](const rules::Move& m) { return rules::sameCard(m.card, obj->card); });
        if (!playable) obj->setSelected(true, false);
    }
    // The trump fixed this turn has been shown to the check.
    mTrumpSet = false;
}

void GameManager::deselectAllCards() {
    if (mPlayers.empty()) return;
    for (Node* card : you().mCards) cardOf(card)->setSelected(false, false);
    showGlow(scene.mYourTurnGlow, false);
}

void GameManager::sort() {
    if (mPlayers.empty()) return;
    Player& human = you();
    // Each entry is an index into the old hand: an order of 2, 0, 1 puts the old third card first.
    // Only the list changes here; sortAndSwapCardPositions moves the nodes to match.
    const std::vector<size_t> order = rules::sortOrder(human.handRecords());
    std::vector<Node*> sorted;
    sorted.reserve(order.size());
    std::string names;
    for (size_t from : order) {
        sorted.push_back(human.mCards[from]);
        if (!names.empty()) names += ", ";
        names += nameOf(human.mCards[from]);
    }
    Log::write("sortedCards: " + names);
    human.mCards = std::move(sorted);
}

Routine GameManager::sortAndSwapCardPositions() {
    const std::vector<Node*> hand = you().mCards;
    const int n = int(hand.size());
    const Vec3 anchor = scene.mPlayerTarget ? scene.mPlayerTarget->localPosition() : Vec3{};
    for (int i = 0; i < n; ++i) {
        Node* card = hand[size_t(i)];
        // A trump card given back after the reveal arrives at 0.7 scale, so every card is put back
        // to full size and upright. The sibling index follows the hand's order, which makes later
        // cards draw over earlier ones.
        card->setLocalScale({1, 1, 1});
        card->setLocalEulerAngles({0, 0, 0});
        card->setSiblingIndex(i);
        const rules::HandPosition pos = rules::handCardPosition(n, i, anchor.y);
        Tweens::moveLocal(*card, {pos.x, pos.y, anchor.z}, 0.55);
    }
    co_await nextFrame();
}

// True only when a tap on a card could count as a play. The tests follow the refusals in
// onCardCliked and discardCard, so a new reason to refuse a tap there belongs here as well.
bool GameManager::isYourTurnSettled() const {
    if (mPlayers.empty() || !isYourTurn() || mDealing || mGameOver || mAwaitingEligibility || mHiding) return false;
    if (mCurrentMode == CHOOSE_MODE || mPlayers[YOU].mCardPlayed || mPlayers[YOU].mCards.empty()) return false;
    return true;
}

bool GameManager::isAskingToHide() const {
    // The test for an empty hand matters between draw and deal: mDealing is already cleared and
    // the leader known, yet there is no card to hide.
    return !mPlayers.empty() && !mDealing && !mGameOver && mCurrentMode == CHOOSE_MODE && mFirstTurn &&
           mFirstTurn->mPlayerPosition == YOU && !mPlayers[YOU].mCards.empty();
}

// ---------------------------------------------------------------------------------------------
// Computer players

void GameManager::logComputerChoice(const rules::SeatView& view, const rules::ComputerChoice& choice) const {
    if (view.current.empty()) Log::write("pickLeadinCard: " + mPlayers[size_t(view.seat)].mName);
    if (!choice.fromBestProbable || !choice.card) return;
    const std::string name = view.hand[*choice.card].toString();
    if (!view.current.empty()) Log::write("pickFollowingCard: " + name);
    Log::write("pickBestProbableCard: " + name);
}

Node* GameManager::takeExpertCard(const rules::SeatView& view, Node* fallback) {
    const std::optional<rules::Move> move = mExperts.take();
    Player& seat = mPlayers[size_t(view.seat)];
    // The expert's answer is used only if it is a play and the seat has a node for that card. In
    // every other case the fallback, which the caller has checked for null, is played.
    Node* card = move && move->kind == rules::MoveKind::Play ? seat.getCardObject(move->card) : nullptr;
    if (!card) card = fallback;
    if (!card) return nullptr;
    // The same log lines as the fixed choice's, naming the expert's card.
    rules::ComputerChoice told;
    const Card& chosen = cardOf(card)->card;
    for (size_t i = 0; i < view.hand.size(); ++i)
        if (rules::sameCard(view.hand[i], chosen)) told.card = i;
    const std::span<const Card> onTable = view.current.played();
    // True for a lead or a card of the suit led. A spade on a led heart gives false, and
    // logComputerChoice then writes no card.
    told.fromBestProbable = onTable.empty() || chosen.mSymbol == onTable.front().mSymbol;
    logComputerChoice(view, told);
    // Asked before playAITurn applies the move, so mTable.trump() still tells the state before
    // this card.
    if (!onTable.empty() && rules::fixesTrump(mGameMode, mTable.trump(), chosen, onTable.front())) {
        setTrumpSuite(card);
        mTrumpSet = true;
    }
    return card;
}

void GameManager::throwAICard(Node* cardObj) {
    CardObject* obj = cardOf(cardObj);
    if (!obj || !mTurn) return;
    Player& seat = *mTurn;
    Log::write("throwAICard: " + nameOf(cardObj) + " mTurn.mPlayerPosition: " + std::to_string(seat.mPlayerPosition));
    // Listeners are told while the card is still in the seat's hand, as in discardCard; it is
    // removed at the end.
    notifyCardPlayed(seat, cardObj);

    Node* spot = nullptr;
    Vec3 angle{};
    switch (seat.mPlayerPosition) {
    case LEFT: spot = scene.mLeftDiscard; angle = mLeftAngle; break;
    case TOP:
        spot = scene.mTopDiscard;
        angle = mTopAngle;
        cardObj->setLocalEulerAngles({0, 0, -90});
        break;
    case RIGHT: spot = scene.mRightDiscard; angle = mRightAngle; break;
    default: break;
    }
    obj->card.mPlayerID = seat.mPlayerPosition;
    obj->card.mIsPlayerCard = false;
    // Dealt opponent cards lie face down and inactive, so the card has to be turned and activated
    // before its flight can be seen.
    obj->changeFace();
    cardObj->setActive(true);
    if (scene.mDiscardsParent) cardObj->setParent(scene.mDiscardsParent, true);
    cardObj->setLocalScale({0.8f, 0.8f, 0.8f});
    if (spot) Tweens::move(*cardObj, spot->position(), paced(0.4));
    Tweens::rotateLocal(*cardObj, angle, paced(0.4));

    addToDiscardPile(cardObj);
    playSound(CARD_DROP_SOUND);
    seat.removeCard(cardObj);
}

// ---------------------------------------------------------------------------------------------
// Trump

void GameManager::setTrumpSuite(Node* chosenCard) {
    CardObject* obj = cardOf(chosenCard);
    if (!obj) return;
    // Keeps the scene's own two records of the trump in step. The rules game is not touched, as it
    // fixes its trump from the moves it is given.
    mindi.setTrumpSuite(obj->card.mSymbol);
    mHukumSuite = obj->card.mSymbol;
}

Routine GameManager::hideCard(Node* cardObj) {
    Log::write("hideCard");
    Player& human = you();
    CardObject* obj = cardOf(cardObj);
    // Taps are refused until the card has arrived: the flight takes 0.4 s and the flag falls after
    // 0.41 s.
    mHiding = true;
    cardObj->setLocalScale({0.3f, 0.3f, 0.3f});
    cardObj->setLocalEulerAngles({0, 0, 20});
    if (scene.mYourChosenCardPosition) Tweens::move(*cardObj, scene.mYourChosenCardPosition->position(), 0.4);
    Deck::turnFaceDown(*cardObj);

    // The card leaves the hand before the rest is turned up, so that it alone stays face down.
    human.removeCard(cardObj);
    // The hidden card has left the hand: it can no longer be played by a tap.
    obj->card.mIsPlayerCard = false;
    for (Node* card : human.mCards) Deck::turnFaceUp(*card);
    if (!human.mCards.empty()) routines.start(sortAndSwapCardPositions());

    mCurrentMode = PLAY_MODE;
    human.mHiddenCard = cardObj;
    co_await wait(0.41);
    mHiding = false;
}

Routine GameManager::hideTrumpCard() {
    if (!mFirstTurn) co_return;
    Player& hider = *mFirstTurn;
    if (mTable.phase() != rules::Phase::Hide || mTable.toMove() != hider.mPlayerPosition) co_return;
    const rules::Move move = rules::computerMove(mTable.view(hider.mPlayerPosition));
    Node* card = hider.getCardObject(move.card);
    // The node is looked up first, and without one the move is never applied. The rules game
    // therefore cannot hold a hidden card that the table fails to show.
    if (!card || applyMove(move).empty()) co_return;
    Log::write("random card: " + nameOf(card));
    card->setActive(true);
    hider.mHiddenCard = card;
    hider.removeCard(card);
    Deck::turnFaceDown(*card);
    card->setLocalEulerAngles({0, 0, 20});
    card->setLocalScale({0.3f, 0.3f, 0.3f});
    mCurrentMode = PLAY_MODE;
    if (hider.mHiddenCardPosition) Tweens::move(*card, hider.mHiddenCardPosition->position(), 0.2);
    co_await wait(0.5);
}

Routine GameManager::requestForHiddenCard() {
    // The table game has given the card back to its owner, the hider.
    const int seat = mTable.hider();
    if (!playerAt(seat) || !mPlayers[size_t(seat)].mHiddenCard) {
        // Nothing is hidden (any more): the check need not wait for a reveal.
        if (mAwaitingEligibility && isYourTurn()) {
            mAwaitingEligibility = false;
            mTrumpSet = false;
        }
        co_return;
    }
    Player* owner = &mPlayers[size_t(seat)];
    Node* card = owner->mHiddenCard;
    // Revealed once per game: the card is its owner's again.
    owner->mHiddenCard = nullptr;
    CardObject* obj = cardOf(card);
    Log::write("requestForHiddenCard: " + nameOf(card) + ", owner: " + owner->mName);

    Deck::turnFaceUp(*card);
    mHukumSuite = obj->card.mSymbol;
    setTrumpSuite(card);

    Node* parent = card->parent();
    if (parent && parent->parent()) card->setParent(parent->parent(), true);  // drawn above the table
    card->setActive(true);
    card->setLocalEulerAngles({0, 0, 0});
    card->setLocalScale({0.7f, 0.7f, 0.7f});
    if (scene.mTrumpOrigin) Tweens::move(*card, scene.mTrumpOrigin->position(), 0.45);
    co_await wait(0.45);

    // Arrived: back to its owner.
    Tweens::kill(*card, true);
    if (parent) card->setParent(parent, true);
    if (owner->mPlayerPosition == YOU) {
        owner->addCard(card);
        obj->card.mIsPlayerCard = true;
        sort();
        routines.start(sortAndSwapCardPositions());
    } else {
        dealToPlayer(owner, card, 0.2, false);
    }
    // A reveal puts no card on the pile, so the trick must not be looked at here. The card played
    // after it starts decideTheWinner.
    routines.start(showTrumpSetAnimation(0.2, false));
    mTrumpSet = true;
    co_await wait(0.15);

    // The flag is up only when the human's own check asked for the reveal; after a computer's
    // reveal, playAITurn carries on by itself. It is lowered before the check because discardCard
    // refuses cards while it is set.
    if (isYourTurn() && mAwaitingEligibility) {
        Log::write("requestForHiddenCard calling selectEligibleCards");
        mAwaitingEligibility = false;
        selectEligibleCards();
    }
}

Routine GameManager::showTrumpSetAnimation(double delay, bool decideWinner) {
    Picture picture = sprite;
    // Without a deck or a trump suit the picture used last is kept.
    if (scene.mCardsDeck && mHukumSuite != CardSymbols::None) picture = scene.mCardsDeck->largeSymbol(mHukumSuite);
    sprite = picture;
    if (scene.mTrumpSuiteImg) scene.mTrumpSuiteImg->setPicture(sprite);
    if (scene.mTrumpSuite) {
        Tweens::kill(*scene.mTrumpSuite);
        if (scene.mTrumpOrigin) scene.mTrumpSuite->setPosition(scene.mTrumpOrigin->position());
        scene.mTrumpSuite->setLocalScale({0, 0, 0});
    }
    if (delay > 0) co_await wait(delay);

    if (scene.mTrumpSuite) {
        scene.mTrumpSuite->setActive(true);
        Tweens::scale(*scene.mTrumpSuite, 1.0f, 0.3);
    }
    // Just longer than the 0.3 s growth, so the symbol is full size before it moves to its corner.
    // With the 0.1 s below, decideTheWinner starts 0.41 s after the delay, or 0.51 s after a trump
    // fixed by the human.
    co_await wait(0.31);
    if (scene.mTrumpSuite && scene.mTrumpDest) Tweens::move(*scene.mTrumpSuite, scene.mTrumpDest->position(), 0.5)->setEase(Ease::OutSine);
    playSound(TRUMP_SET_SOUND);
    co_await wait(0.1);
    if (decideWinner) routines.start(decideTheWinner());
}

// ---------------------------------------------------------------------------------------------
// Sound

void GameManager::playSound(int whichSound) {
    // The sound number is also the index into mAudioClips, with COIN_JIGGLE the highest accepted.
    // The clip list may be shorter than that, so its size is tested separately.
    if (!mIsSoundEnabled || whichSound < 0 || whichSound > COIN_JIGGLE) return;
    if (size_t(whichSound) >= scene.mAudioClips.size() || !scene.mAudioSource) return;
    const AudioClip& clip = scene.mAudioClips[size_t(whichSound)];
    if (!clip.valid()) return;
    scene.mAudioSource->play(clip);
}

void GameManager::getSoundSettings() { mIsSoundEnabled = wallet::soundEnabled(); }

void GameManager::playBGAudio() {
    if (!mIsSoundEnabled || !scene.mBGAudio) return;
    scene.mBGAudio->loop = true;
    scene.mBGAudio->play();
}

void GameManager::onSoundSettingChanged() {
    // The table's music is left as it is; the setting reaches the music at the next start.
    mIsSoundEnabled = !mIsSoundEnabled;
    saveSoundPreferences();
    showSoundIcon();
}

void GameManager::saveSoundPreferences() { wallet::saveSound(mIsSoundEnabled); }

void GameManager::showSoundIcon() {
    setShown(scene.mSoundOnIcon, mIsSoundEnabled);
    setShown(scene.mSoundOffIcon, !mIsSoundEnabled);
}

// ---------------------------------------------------------------------------------------------
// Chips on the table

Routine GameManager::placeYourChips() {
    // The coins go over as NodeRefs instead of raw pointers. mPlacedAlready is passed by address,
    // so this object has to outlive the routine; dealCards lowers the flag once a deal is done.
    std::array<NodeRef, 4> coins;
    for (size_t i = 0; i < coins.size(); ++i)
        if (scene.mCoinObjects[i]) coins[i] = scene.mCoinObjects[i]->ref();
    return bet_chips::placeYourChips(coins, scene.mBetPosition ? scene.mBetPosition->ref() : NodeRef{}, &mPlacedAlready,
                                     [this] { playSound(COIN_JIGGLE); }, [] { return mChips; });
}

// ---------------------------------------------------------------------------------------------
// Other scenes' hooks

void GameManager::resetTurnTimer() { On_Eneble::resetStage(scene.Timeout); }

void GameManager::internetChack() {
    if (scene.mRandomChangeManager) scene.mRandomChangeManager->InternetChack();
}

void GameManager::showTurnTimer(bool on) { setShown(scene.mTurnTimer, on); }

// ---------------------------------------------------------------------------------------------
// The game in play

rules::TableGame::Options GameManager::tableOptions(int firstTurn) const {
    return {mGameMode, scene.mCardsDeck ? scene.mCardsDeck->NUM_OF_DECK : 1, firstTurn};
}

// Hides, plays and reveals go through here, while the draw and the deal go to mTable directly. An
// empty result means a refusal. A won trick and the end of the game are stored rather than acted
// on, because the cards still have to reach the table before decideTheWinner handles them.
std::vector<rules::Event> GameManager::applyMove(const rules::Move& move) {
    std::vector<rules::Event> events = mTable.apply(move);
    for (const rules::Event& e : events) {
        if (e.kind == rules::EventKind::TrickWon) mTrickWon = e;
        if (e.kind == rules::EventKind::GameOver) mGameOverDue = true;
    }
    return events;
}

void GameManager::applyDeal() {
    std::array<std::vector<Card>, NUM_OF_PLAYERS> hands;
    for (size_t seat = 0; seat < hands.size() && seat < mPlayers.size(); ++seat) hands[seat] = mPlayers[seat].handRecords();
    // The deck's packs may have been set since the game began: the same moves with its count.
    const rules::TableGame::Options options =
        tableOptions(mFirstTurn ? mFirstTurn->mPlayerPosition : mTable.firstTurn());
    // After a draw the rules game waits in its Deal phase with that draw among its moves, so it is
    // kept. In any other phase it is made anew.
    if (mTable.phase() != rules::Phase::Deal) {
        mTable = rules::TableGame(options);
    } else if (options.numOfDeck != mTable.options().numOfDeck) {
        // Replaying keeps the draw under the new pack count: a game begun with one pack and now
        // dealt from two is rebuilt with numOfDeck 2 from the same moves.
        rules::TableGame::Options same = mTable.options();
        same.numOfDeck = options.numOfDeck;
        mTable = rules::replayMoves(same, mTable.moves());
    }
    mTrickWon.reset();
    mGameOverDue = false;
    if (mTable.apply(rules::Move::deal(hands)).empty()) Log::write("dealCards: the deal was refused");
}

// ---------------------------------------------------------------------------------------------
// Helpers

void GameManager::setShown(Node* n, bool on) {
    if (n) n->setActive(on);
}

CardObject* GameManager::cardOf(const Node* n) { return n ? n->get<CardObject>() : nullptr; }

void GameManager::notifyCardPlayed(const Player& seat, Node* card) {
    if (onCardPlayed) onCardPlayed(seat, cardOf(card)->card);
}

bool GameManager::networkReachable() const { return ConstantsNew::isNetworkReachable(); }
