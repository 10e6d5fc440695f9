/*
 * Runs a High-Low game as a loop between two turns. SetTurn raises DealersTurn, the dealer reports
 * a landed card through Dealer::Done, and Dealer_Done_Routine judges the waiting guess before it
 * opens the player's turn or completes the level. Player_Done only stores the guess and hands the
 * turn back, so a guess is judged when the next card lands. Winnings gather in coinhighcount and
 * move to the wallet at game over or on leaving. The flags _runScored and _runOver keep scoring
 * and the game-over bookkeeping to once a run, and ResetOnInit must rearm them before each new
 * one.
 */
#include "highlow/game_manager_new.h"
#include "platform/text_util.h"

#include <string>
#include <utility>

#include "highlow/card_views.h"
#include "highlow/dealer.h"
#include "highlow/feedback.h"
#include "highlow/game_prefs.h"
#include "highlow/rules.h"
#include "highlow/score_manager.h"
#include "highlow/ui_manager.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "services/games_service.h"
#include "state/scene_values.h"
#include "state/wallet.h"

using namespace engine;

void GameManagerNew::awake() {
    coinhighcount = 0;
    lastRunWinnings = 0;
    if (instance && instance != this) {
        node().destroy();
        return;
    }
    instance = this;
    current = this;
    _registered = true;
    Engine::instance().keepScreenAwake(true);
    if (currentState != GameState::Inactive) {
        _previousState = currentState;
        currentState = GameState::Inactive;
    }
    currentTurn = GameTurn::None;
    Dealer::Done.add({this, "Dealer_Done"}, [this](void* sender) { routines.start(Dealer_Done_Routine(sender)); });
    PlayerNew::Done.add({this, "Player_Done"}, [this](void*, PlayerInput in) { Player_Done(in); });
    DealerDecks::DecksFinished.add({this, "DecksFinished"}, [this](void* sender) {
        // Both sides are compared as plain addresses. Dealer has two bases, so the address of its
        // DealerDecks part can differ from that of the Dealer; the match holds because Dealer
        // overrides eventSender() to give its own address.
        if (sender == dealer) _deckRanOut = true;
    });
    UIManager::MenuOpened.add({this, "MenuOpened"}, [](void*) {});
    LivesManager::Dead.add({this, "Dead"}, [this](void*) { routines.start(GameOverRoutine()); });
}

void GameManagerNew::unsubscribe() {
    Dealer::Done.removeAll(this);
    PlayerNew::Done.removeAll(this);
    DealerDecks::DecksFinished.removeAll(this);
    UIManager::MenuOpened.removeAll(this);
    LivesManager::Dead.removeAll(this);
}

void GameManagerNew::onDestroy() {
    unsubscribe();
    // A duplicate turned away in awake() never registered, so its end must not score the run or
    // pay out winnings that belong to the live controller.
    if (!_registered) return;
    // The scene goes as a whole: its labels may already be gone, so the score is kept, not shown.
    ui = nullptr;
    // The screens may be gone before the controller (children go first): scored, not shown.
    if (currentState == GameState::InGame) ScoreRun(/*show=*/false);
    // Announced winnings are not lost by leaving without collecting them.
    creditPendingWinnings();
    if (instance == this) instance = nullptr;
    if (current == this) current = nullptr;
}

GameManagerNew::~GameManagerNew() {
    unsubscribe();
    if (instance == this) instance = nullptr;
    if (current == this) current = nullptr;
}

void GameManagerNew::start() {
    CheckSavedSettings();
    if (ui) ui->EnableUpsellLoading();
    if (ui && dealer) ui->UpdateCardsLeftUI(dealer->CardsLeft());
}

void GameManagerNew::update() {
    if (Input::backDown() && ui) ui->OnBackButtonPress();
}

void GameManagerNew::CheckSavedSettings() {
    if (!GamePrefs::instance) return;
    GamePrefs::instance->LoadFromPP();
    if (ui) {
        ui->SetUIButtons();
        ui->UpdateHighscoreUI(GamePrefs::instance->HighScore());
    }
}

// With lastRunWinnings at 300 and times at 2, more is 300 * 1 = 300, on top of the 300 already
// paid at game over; times 1 adds nothing. The product is taken in 64 bits so that a large win
// does not overflow int before addSaturating caps it. lastRunWinnings keeps its value here, so the
// extra is to be asked for once a run.
bool GameManagerNew::collectWinnings(int times) {
    const int won = lastRunWinnings;
    if (times > 1 && won > 0) {
        const int more = wallet::addSaturating(0, 1LL * won * (times - 1));
        wallet::creditChips(GameManagerValues::mChips, more);
        Log::write("HighLow double " + std::to_string(more) + " chips, balance " +
                   std::to_string(GameManagerValues::mChips));
        wallet::saveHighLow();
    }
    creditPendingWinnings();
    return won != 0;
}

// The pending sum is cleared before it is paid, so the later calls from the game-over screen,
// quitting or scene teardown find 0 and pay nothing more.
void GameManagerNew::creditPendingWinnings() {
    if (coinhighcount <= 0) return;
    const int amount = coinhighcount;
    coinhighcount = 0;
    wallet::creditChips(GameManagerValues::mChips, amount);
    Log::write("HighLow collect " + std::to_string(amount) + " chips, balance " +
               std::to_string(GameManagerValues::mChips));
    wallet::saveHighLow();
}

void GameManagerNew::ScoreRun(bool show) {
    // The exchange marks the run as scored on the first call, even when prefs is null, so a second
    // ending of the same run stops here. The leaderboard gets the score whether or not it is a new
    // best.
    if (std::exchange(_runScored, true) || !prefs) return;
    if (prefs->CheckForHighscore() && show && ui) ui->UpdateHighscoreUI(prefs->HighScore());
    if (services) services->SubmitToLeaderboard(prefs->Score(), GPGSConstants::leaderboard_highscores);
}

// Setting the present state again does nothing. GameOverRoutine depends on that: it calls
// SetState(GameOver) itself, and without the early return each routine would start another.
void GameManagerNew::SetState(GameState state) {
    if (state == currentState) return;
    // Play left for the menu ends the run as surely as a game over does.
    if (currentState == GameState::InGame && state == GameState::Inactive) ScoreRun();
    _previousState = currentState;
    currentState = state;
    if (state == GameState::GameOver) {
        currentTurn = GameTurn::None;
        routines.start(GameOverRoutine());
    } else if (state == GameState::InGame) {
        // DealersTurn is raised only if the turn is not already Dealer, which is why the resets
        // put it to None first.
        SetTurn(GameTurn::Dealer);
    }
}

void GameManagerNew::SetTurn(GameTurn turn) {
    if (turn == currentTurn) return;
    // The turn is stored before the event goes out because listeners read it: Dealer::mayDeal()
    // refuses to deal unless currentTurn is already Dealer. None is stored without raising
    // anything.
    currentTurn = turn;
    if (turn == GameTurn::Player) PlayersTurn.raise(nullptr);
    else if (turn == GameTurn::Dealer) DealersTurn.raise(nullptr);
}

// Writes a line such as "HighLow level 2: Hearts,Clubs 26 cards".
void GameManagerNew::logLevel() const {
    if (!dealer) return;
    std::string suits;
    for (Suit s : dealer->usedSuits) suits += (suits.empty() ? "" : ",") + std::string(suitName(s));
    Log::write("HighLow level " + std::to_string(_currentLvl) + ": " + suits + " " +
               std::to_string(dealer->CardsLeft()) + " cards");
}

void GameManagerNew::ResetOnInit() {
    currentTurn = GameTurn::None;
    _playerInput = Result::None;
    _currentLvl = 1;
    _runOver = false;
    _runScored = false;
    lastRunWinnings = 0;
    GamePrefs* prefs = GamePrefs::instance;
    if (prefs) {
        prefs->Score(0);
        prefs->Lives(highlow::kStartLives);
    }
    if (dealer) {
        // The suit count goes back to 1 before AssembleDecks() builds from it. The card counters
        // are refreshed further down, after the new decks exist, or they would show the old run's
        // cards.
        dealer->ResetDealer();
        dealer->ResetDecks();
        dealer->ResetHand();
        dealer->AssembleDecks();
        logLevel();
    }
    _deckRanOut = false;
    if (feedback) feedback->UpdateText();
    if (hand) hand->Reset(true);
    if (ui) {
        if (dealer) ui->UpdateCardsLeftUI(dealer->CardsLeft());
        ui->UpdateScoreUI(prefs ? prefs->Score() : 0);
    }
    ResetGameOnInit.raise(this);
    if (lives && prefs) lives->Lives(prefs->Lives());
}

void GameManagerNew::ResetOnExit() {
    if (hand) hand->Reset(true);
    currentTurn = GameTurn::None;
}

// Only counts and announces the retry; the run itself is set up again by ResetOnRetry().
void GameManagerNew::RetryGame() {
    if (!GamePrefs::instance) return;
    GamePrefs::instance->Retries(GamePrefs::instance->Retries() + 1);
    Log::write("HighLow retry " + std::to_string(GamePrefs::instance->Retries()));
    OnRetryGame.raise(nullptr, GamePrefs::instance->Retries());
}

void GameManagerNew::QuitGame() {
    if (GamePrefs::instance) GamePrefs::instance->SaveAllToPP();
    creditPendingWinnings();
    Engine::instance().quit(0);
}

void GameManagerNew::Player_Done(const PlayerInput& input) {
    if (currentTurn != GameTurn::Player || currentState != GameState::InGame) return;
    // A guess made while the UI is busy is dropped and the turn stays with the player, who can
    // press again.
    if (ui && ui->isBusy) return;
    _playerInput = input.playerInput;
    SetTurn(GameTurn::Dealer);
}

Routine GameManagerNew::Dealer_Done_Routine(void* sender) {
    if (currentTurn != GameTurn::Dealer || currentState != GameState::InGame) co_return;
    Dealer* d = static_cast<Dealer*>(sender);
    if (d != dealer) co_return;
    if (ui) ui->UpdateCardsLeftUI(d->CardsLeft());
    // The first card of a run or level arrives with no guess stored, so it is shown without being
    // judged.
    if (_playerInput != Result::None) CheckAnswer(_playerInput);
    // Checked again because a wrong answer can end the run inside CheckAnswer.
    if (currentTurn == GameTurn::Dealer && currentState == GameState::InGame) {
        // The decks run out when the last card is drawn, before it lands. The flag holds the level
        // end back until that card's guess has been judged.
        if (_deckRanOut) {
            LevelComplete();
        } else {
            co_await wait(0.1);
            // The run may have been left meanwhile.
            if (currentState == GameState::InGame && currentTurn == GameTurn::Dealer) SetTurn(GameTurn::Player);
        }
    }
}

void GameManagerNew::CheckAnswer(Result playerInput) {
    if (!dealer) return;
    const Result r = dealer->dealerHand.CheckResult();
    const bool correct = highlow::isCorrectGuess(playerInput, r, devCheats);
    // A missing card is logged as -1, the same number as Rank::None. A guess from a Five to a Nine
    // reads "HighLow guess Higher 5 -> 9".
    auto rankOf = [](const std::optional<CardNew>& c) { return c ? int(c->rank) : -1; };
    const std::string what = "HighLow guess " + std::string(resultName(playerInput)) + " " +
                             std::to_string(rankOf(dealer->dealerHand._prevCard)) + " -> " +
                             std::to_string(rankOf(dealer->dealerHand._currentCard)) + ": " + resultName(r);
    auto logGuess = [&](const char* verdict) {
        const int score = GamePrefs::instance ? GamePrefs::instance->Score() : 0;
        Log::write(what + " " + verdict + ", score " + std::to_string(score) + ", winnings " +
                   std::to_string(coinhighcount));
    };
    if (correct) {
        PlayerCorrectAnswer.raise(nullptr, r);
        coinhighcount = wallet::addSaturating(coinhighcount, highlow::kChipsPerCorrectGuess);
        if (counttxt) counttxt->setText(engine::groupDigits(coinhighcount));
        logGuess("correct");
    } else {
        // Logged first: the wrong answer ends the run inside the event.
        logGuess("wrong");
        const highlow::WinningsMessage m = highlow::winningsMessage(coinhighcount);
        if (recivetxt) recivetxt->setText(m.recive);
        if (counttxtnew) counttxtnew->setText(m.count);
        if (btntryagain) btntryagain->setActive(m.tryAgain);
        if (btncollect) btncollect->setActive(m.collect);
        if (btndubblecollect) btndubblecollect->setActive(m.collect);
        PlayerWrongAnswer.raise(this);
    }
    // Cleared after each judgement, or the next level's opening card would be judged against the
    // old guess.
    _playerInput = Result::None;
}

void GameManagerNew::LevelComplete() {
    currentTurn = GameTurn::None;
    Log::write("HighLow level " + std::to_string(_currentLvl) + " completed");
    // Listeners get the level just finished, before the count moves on: finishing level 1 raises
    // 1, then sets _currentLvl and the number of suits to 2. Past kMostSuits the level still
    // climbs while the suits stay as they are. The turn is left at None, so a later
    // SetTurn(GameTurn::Dealer) counts as a change and starts the deal.
    LvlCompleted.raise(nullptr, _currentLvl);
    _currentLvl += 1;
    if (_currentLvl <= highlow::kMostSuits && dealer) dealer->_numberOfSuits = _currentLvl;
    ResetOnLvlUp();
}

void GameManagerNew::ResetOnLvlUp() {
    if (GamePrefs::instance) GamePrefs::instance->SaveAllToPP();
    if (dealer) {
        dealer->ResetDecks();
        dealer->ResetHand();
        dealer->AssembleDecks();
        logLevel();
    }
    _deckRanOut = false;
    if (ui && dealer) ui->UpdateCardsLeftUI(dealer->CardsLeft());
    if (lives) lives->Lives(highlow::kStartLives);
    _playerInput = Result::None;
    // Raised last because Feedback answers by reading the level and the cards left, which must
    // already be those of the new level.
    ResetLvlUp.raise(nullptr);
}

Routine GameManagerNew::GameOverRoutine() {
    SetState(GameState::GameOver);
    // A Dead event starts this routine, and its SetState call starts a second one. The flag lets
    // one of them do the scoring and paying.
    if (!_runOver) {
        _runOver = true;
        const int score = GamePrefs::instance ? GamePrefs::instance->Score() : 0;
        Log::write("HighLow game over: level " + std::to_string(_currentLvl) + ", score " + std::to_string(score) +
                   ", winnings " + std::to_string(coinhighcount));
        ScoreRun();
        // Paid and saved now: a game that dies on the game-over screen keeps them.
        lastRunWinnings = coinhighcount;
        // Sets coinhighcount to 0, so lastRunWinnings has to be copied before this call for
        // collectWinnings() to have a sum to double.
        creditPendingWinnings();
    }
    GameOver.raise(this);
    co_await nextFrame();
}
