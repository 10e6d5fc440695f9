/*
 * Moves the HighLow scene between menu, intro, play, pause, offer and game over, charges for a
 * start and pays out winnings. Requests go through ActivateUIAnim, whose coroutine drops most of
 * them while isBusy and otherwise runs that screen's routine. The animator's bools are also the
 * record of what is open, so routines read them through CheckIfBusy to decide what to close first.
 * Two counters keep play in order: session_ lets an old intro notice that its run is gone, and
 * sweeps_ holds back the dealer until the card sweep has reset the hand.
 */
#include "highlow/ui_manager.h"
#include "platform/text_util.h"

#include <algorithm>

#include "ads/iron_inter.h"
#include "highlow/game_manager_new.h"
#include "highlow/game_prefs.h"
#include "highlow/rules.h"
#include "highlow/score_manager.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "presentation/sound_manager_new.h"
#include "services/games_service.h"
#include "services/share_manager.h"
#include "state/diamond_manager.h"
#include "state/scene_values.h"
#include "state/wallet.h"

using namespace engine;

namespace {
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kRed = Color::rgba8(235, 60, 50);
} // namespace

// The name serves twice: as the animator's bool and, with Open or Close added by setFlag, as the
// state to play. Both must exist in the animator under this spelling.
const char* animBoolName(AnimBool f) {
    switch (f) {
    case AnimBool::Upsell: return "Upsell";
    case AnimBool::MainMenu: return "MainMenu";
    case AnimBool::InGame: return "InGame";
    case AnimBool::GameOver: return "GameOver";
    case AnimBool::Feedback: return "Feedback";
    case AnimBool::MenuBar: return "MenuBar";
    case AnimBool::Popup: return "Popup";
    case AnimBool::BackButton: return "BackButton";
    case AnimBool::MoveCardpile: return "MoveCardpile";
    case AnimBool::UpsellLoading: return "UpsellLoading";
    }
    return "";
}

int animLayer(AnimBool f) {
    switch (f) {
    case AnimBool::Upsell:
    case AnimBool::UpsellLoading: return int(AnimLayer::Upsell);
    case AnimBool::MainMenu: return int(AnimLayer::MainMenu);
    case AnimBool::InGame: return int(AnimLayer::InGame);
    case AnimBool::GameOver: return int(AnimLayer::GameOver);
    case AnimBool::Feedback: return int(AnimLayer::Feedback);
    case AnimBool::MenuBar: return int(AnimLayer::MenuBar);
    case AnimBool::Popup: return int(AnimLayer::Popup);
    case AnimBool::BackButton: return 7;
    case AnimBool::MoveCardpile: return int(AnimLayer::Cardpile);
    }
    return 0;
}

// ---- Lifecycle ----

void UIManager::awake() {
    // A second manager destroys its own node before it subscribes, so the run's events are not
    // handled twice and instance keeps pointing at the first.
    if (instance && instance != this) {
        node().destroy();
        return;
    }
    instance = this;
    registered_ = true;
    HighLowRun::PlayerCorrectAnswer.add({this, "PlayerCorrectAnswer"},
                                            [this](void*, Result) { routines.start(scoreLater()); });
    // The panel opens half a second later, but its contents are set now: an old refusal is hidden,
    // the note shows only for a run that won something, and the video retry follows the ordinary
    // retry button.
    HighLowRun::GameOver.add({this, "GameOver"}, [this](void*) {
        TurnUI(AnimBool::GameOver, true, 0.5, 1);
        if (_tryAgainRefusal) _tryAgainRefusal->node().setActive(false);
        if (_winningsNote) _winningsNote->setActive(HighLowRun::lastRunWinnings > 0);
        if (_videoTryAgain && gm && gm->btntryagain) _videoTryAgain->setActive(gm->btntryagain->activeSelf());
    });
    // The sweep starts a second later while the intro opens at once. ActivateUIAnim counts the
    // sweep straight away, so even an intro skipped within that second waits for it in handOver.
    HighLowRun::LvlCompleted.add({this, "LvlCompleted"}, [this](void*, int) {
        TurnUI(AnimBool::MoveCardpile, true, 1, 1);
        ActivateUIAnim(AnimBool::Feedback, 0, 1);
    });
    HighLowRun::PlayerWrongAnswer.add({this, "PlayerWrongAnswer"}, [](void*) {});
    ShowPrice();
}

void UIManager::ShowPrice() {
    if (!Diamond_dis_txt) return;
    // Never an empty line: without the diamonds it says how else to play.
    Diamond_dis_txt->setText(wallet::covers(Diamond_Manager::Daimond, highlow::kDiamondsPerGame) ? kPriceText
                                                                                                  : kNoDiamondsText);
    // Clears the red that a refused start leaves on this line.
    Diamond_dis_txt->setColor(kWhite);
}

void UIManager::unsubscribe() {
    HighLowRun::PlayerCorrectAnswer.removeAll(this);
    HighLowRun::GameOver.removeAll(this);
    HighLowRun::LvlCompleted.removeAll(this);
    HighLowRun::PlayerWrongAnswer.removeAll(this);
}

void UIManager::onDestroy() {
    unsubscribe();
    if (instance == this) instance = nullptr;
}

// Repeats onDestroy, because the handlers capture this and must not outlive the object. Doing it
// twice changes nothing.
UIManager::~UIManager() {
    unsubscribe();
    if (instance == this) instance = nullptr;
}

void UIManager::start() {
    // A device that cannot vibrate has the switch off.
    if (!Haptics::canVibrate() && GamePrefs::instance) GamePrefs::instance->Vibration(false);
    if (_vibrationMuteIcon && GamePrefs::instance) _vibrationMuteIcon->setActive(!GamePrefs::instance->Vibration());
}

void UIManager::update() {
    // A watched video starts its game as soon as a screen that can start one is up.
    if (!videoPending_ || isBusy || !gm) return;
    // With the offer open the menu comes first. videoPending_ stays set, so a later frame starts
    // the game once the menu is up and isBusy is clear.
    if (CheckIfBusy(AnimBool::Upsell) && gm->currentState != GameState::InGame) {
        ActivateUIAnim(AnimBool::MainMenu);
        return;
    }
    const bool fromMenu = CheckIfBusy(AnimBool::MainMenu) && !CheckIfBusy(AnimBool::Upsell);
    if (fromMenu || CheckIfBusy(AnimBool::GameOver)) {
        // Cleared before the request, so one video starts one game.
        videoPending_ = false;
        ActivateUIAnim(AnimBool::InGame, 0, 1, Start::Video);
    }
}

// ---- Machinery ----

bool UIManager::CheckIfBusy(AnimBool flag) const { return _animator && _animator->getBool(animBoolName(flag)); }

// The bool is what CheckIfBusy reads, so it changes as soon as a screen begins to open or close,
// not when its clip ends.
void UIManager::setFlag(AnimBool flag, bool value) {
    if (!_animator) return;
    _animator->setBool(animBoolName(flag), value);
    _animator->play(std::string(animBoolName(flag)) + (value ? "Open" : "Close"), animLayer(flag));
}

detail::Awaiter UIManager::waitLayer(int layer) const {
    const double length = _animator ? _animator->currentClipLength(layer) : 0;
    const double speed = _animator ? std::max(0.05f, _animator->speed) : 1;
    return wait(length / speed);
}

void UIManager::report(const char* screen) { ShareManager::AnalyticsLogScreen(screen); }

void UIManager::ActivateUIAnim(AnimBool flag, double delay, float speed, Start start) {
    // A sweep counts from the moment it is asked for: an intro skipped meanwhile waits for it.
    if (flag == AnimBool::MoveCardpile) ++sweeps_;
    routines.start(activate(flag, delay, speed, start));
}

void UIManager::DisableUIAnim(AnimBool flag, double delay, float speed) {
    routines.start(deactivate(flag, delay, speed));
}

// Toggles: true closes the flag if it is up and opens it if not, and false does nothing. The
// overload without a delay differs, as there the value says which way to go.
void UIManager::TurnUI(AnimBool flag, bool value, double delay, float speed) {
    if (!value) return;
    if (CheckIfBusy(flag)) DisableUIAnim(flag, delay, speed);
    else ActivateUIAnim(flag, delay, speed);
}

void UIManager::TurnUI(AnimBool flag, bool value) {
    if (value) ActivateUIAnim(flag, 0, 1);
    else DisableUIAnim(flag, 0, 1);
}

void UIManager::BackButton(bool value) { setFlag(AnimBool::BackButton, value); }

void UIManager::ToggleActive(Node* object) {
    if (object) object->setActive(!object->activeSelf());
}

void UIManager::ToggleInteractible(Button* button) {
    if (button) button->interactable = !button->interactable;
}

Routine UIManager::activate(AnimBool flag, double delay, float speed, Start start) {
    co_await wait(delay);
    // Goes ahead of the isBusy test because this sweep is already counted. Dropping it would leave
    // sweeps_ above zero and handOver waiting for good.
    if (flag == AnimBool::MoveCardpile) {
        routines.start(sweepRoutine(true));
        co_return;
    }
    // Tested after the delay, so what counts is whether a screen is moving now, not when the
    // request was made.
    if (isBusy) co_return;  // dropped; nothing was charged for it
    if (_animator) _animator->speed = speed;
    // isBusy is claimed before the routine starts, so a second request cannot slip in between.
    // Each routine that claims it has to release it on its early exits too, or later screens would
    // be dropped.
    switch (flag) {
    case AnimBool::Upsell: isBusy = true; routines.start(upsellRoutine()); break;
    case AnimBool::MainMenu: isBusy = true; routines.start(mainMenuRoutine()); break;
    case AnimBool::InGame: isBusy = true; routines.start(inGameRoutine(start)); break;
    case AnimBool::GameOver: isBusy = true; routines.start(gameOverRoutine()); break;
    case AnimBool::Feedback: isBusy = true; routines.start(introOpen()); break;
    case AnimBool::UpsellLoading: isBusy = true; routines.start(loadingStep()); break;
    case AnimBool::Popup: routines.start(popupRoutine(true)); break;
    default: isBusy = false; break;
    }
    co_await nextFrame();
}

// Closing does not ask isBusy. The intro and the pause have routines of their own; other flags
// just play their closing clip.
Routine UIManager::deactivate(AnimBool flag, double delay, float speed) {
    co_await wait(delay);
    if (flag == AnimBool::Feedback) {
        routines.start(introClose());
        co_return;
    }
    if (flag == AnimBool::Popup) {
        routines.start(popupRoutine(false));
        co_return;
    }
    // Closing the offer uncovers the screen beneath it, so that screen is reported, picked by the
    // run's state.
    if (flag == AnimBool::Upsell && gm) {
        report(gm->currentState == GameState::GameOver ? "GameOver"
               : gm->currentState == GameState::InGame ? "InGame"
                                                        : "MainMenu");
    }
    if (_animator) _animator->speed = speed;
    setFlag(flag, false);
}

// ---- Screens ----

Routine UIManager::loadingStep() {
    setFlag(AnimBool::UpsellLoading, true);
    // Released before the menu is asked for, since activate would otherwise drop that request. The
    // loading flag stays up for mainMenuRoutine to find and close.
    isBusy = false;
    UpsellLoadingDone.raise(this);
    ActivateUIAnim(AnimBool::MainMenu, 0, 1);
    co_return;
}

// Closes whatever is open, then opens the menu. The branches go from the more specific case to the
// plainer one: game over above the play screen is tested before game over alone, and the pause
// before the play screen it covers.
Routine UIManager::mainMenuRoutine() {
    // Raising session_ makes an intro still under way give up in handOver. Setting the state to
    // Inactive now lets the sweep that follows choose the exit reset.
    auto leavePlay = [this] {
        ++session_;
        if (gm) gm->SetState(GameState::Inactive);
    };
    if (CheckIfBusy(AnimBool::UpsellLoading)) {
        setFlag(AnimBool::UpsellLoading, false);
        co_await waitLayer(0);
        firstMenu_ = true;
    } else if (CheckIfBusy(AnimBool::Upsell)) {
        setFlag(AnimBool::Upsell, false);
        co_await waitLayer(0);
    } else if (CheckIfBusy(AnimBool::GameOver) && CheckIfBusy(AnimBool::InGame)) {
        leavePlay();
        routines.start(sweepRoutine(false));
        if (lives) lives->SetHPAnims(false);
        setFlag(AnimBool::GameOver, false);
        setFlag(AnimBool::InGame, false);
        co_await waitLayer(3);
    } else if (CheckIfBusy(AnimBool::GameOver)) {
        if (lives) lives->SetHPAnims(false);
        setFlag(AnimBool::GameOver, false);
        co_await waitLayer(3);
    } else if (CheckIfBusy(AnimBool::Popup)) {
        leavePlay();
        setFlag(AnimBool::Popup, false);
        co_await endOfFrame();
        co_await waitLayer(6);
        routines.start(sweepRoutine(false));
        if (lives) lives->SetHPAnims(false);
        setFlag(AnimBool::InGame, false);
        co_await waitLayer(2);
    } else if (CheckIfBusy(AnimBool::InGame)) {
        leavePlay();
        routines.start(sweepRoutine(false));
        if (lives) lives->SetHPAnims(false);
        setFlag(AnimBool::InGame, false);
        co_await waitLayer(2);
    }
    // A: the offer panel never stays under the menu.
    if (CheckIfBusy(AnimBool::Upsell)) {
        setFlag(AnimBool::Upsell, false);
        co_await waitLayer(0);
    }
    BackButton(false);
    ShowPrice();
    setFlag(AnimBool::MainMenu, true);
    co_await endOfFrame();
    co_await waitLayer(1);
    report("MainMenu");
    // Also covers the ways here that skip leavePlay, such as a game-over panel without the play
    // screen. The flag is checked again because the menu may have closed during the waits.
    if (CheckIfBusy(AnimBool::MainMenu) && gm) gm->SetState(GameState::Inactive);
    // Read and cleared in one step, so MenuOpened is raised for the menu that follows the loading
    // screen and not for later returns.
    const bool first = std::exchange(firstMenu_, false);
    if (first) MenuOpened.raise(nullptr);
    isBusy = false;
    co_await nextFrame();
}

// Not a plain question: a true answer for Diamonds has already taken the price, so call it once
// for each start. A video start is allowed without touching the balance.
bool UIManager::startAllowed(Start start) {
    if (start == Start::Video) {
        Log::write("HighLow start: video");
        return true;
    }
    // A request that names no payment cannot start a game from the menu or from game over.
    if (start != Start::Diamonds) return false;
    if (!wallet::covers(Diamond_Manager::Daimond, highlow::kDiamondsPerGame)) {
        Haptics::pulse("warning");
        // Said where the press was made: the game-over screen covers the menu's line.
        for (Text* t : {Diamond_dis_txt, CheckIfBusy(AnimBool::GameOver) ? _tryAgainRefusal : nullptr}) {
            if (!t) continue;
            t->setText(kNoDiamondsText);
            t->setColor(kRed);
            t->node().setActive(true);
        }
        return false;
    }
    // Charged here, when the game really starts, and saved at once.
    wallet::debitDiamonds(Diamond_Manager::Daimond, highlow::kDiamondsPerGame);
    if (Daimontxt) Daimontxt->setText(engine::groupDigits(Diamond_Manager::Daimond));
    Log::write("HighLow start: 2 diamonds, balance " + std::to_string(Diamond_Manager::Daimond));
    wallet::saveHighLow();
    return true;
}

// Serves three cases: a new game from the menu, a retry from game over, and a return to the play
// screen in which nothing is charged. Each ends with the play screen up and the back button shown.
Routine UIManager::inGameRoutine(Start start) {
    const GameState state = gm ? gm->currentState : GameState::Inactive;
    // An inactive run can only be started from an uncovered menu. Leaving here, before
    // startAllowed, means a request at the wrong moment costs nothing.
    if (state == GameState::Inactive && (!CheckIfBusy(AnimBool::MainMenu) || CheckIfBusy(AnimBool::Upsell))) {
        isBusy = false;
        co_return;
    }
    const bool fromMenu = CheckIfBusy(AnimBool::MainMenu);
    const bool retry = !fromMenu && CheckIfBusy(AnimBool::GameOver);
    if ((fromMenu || retry) && !startAllowed(start)) {
        isBusy = false;
        co_return;
    }
    if (CheckIfBusy(AnimBool::Upsell)) {
        setFlag(AnimBool::Upsell, false);
        co_await waitLayer(0);
    }
    if (fromMenu) {
        setFlag(AnimBool::MainMenu, false);
        co_await endOfFrame();
        co_await waitLayer(1);
        // Raised before introOpen starts, because the intro copies the number on entry. With the
        // old number it would look like a finished run and never hand over.
        ++session_;
        if (gm) gm->ResetOnInit();
        co_await wait(_startGameDelay / 1.5);
        // Runs beside this routine, which waits only for the layer's clip and then brings up the
        // play screen while the intro is still showing.
        routines.start(introOpen());
        co_await endOfFrame();
        co_await waitLayer(4);
    } else if (retry) {
        // A retry is a new session too, so an intro left from the last run cannot start this one.
        ++session_;
        setFlag(AnimBool::GameOver, false);
        routines.start(sweepRoutine(false));
        if (gm) gm->RetryGame();
        co_await waitLayer(3);
        if (CheckIfBusy(AnimBool::Upsell)) {
            DisableUIAnim(AnimBool::Upsell, 0, 1);
            co_await waitLayer(0);
        }
        routines.start(introOpen());
        co_await endOfFrame();
        co_await waitLayer(4);
    }
    // Usually still up on a retry, since game over opens above it, and then its opening clip is
    // not played again.
    if (!CheckIfBusy(AnimBool::InGame)) {
        setFlag(AnimBool::InGame, true);
        if (lives) lives->SetHPAnims(true);
        co_await endOfFrame();
        co_await waitLayer(2);
    }
    report("InGame");
    BackButton(true);
    isBusy = false;
    co_await nextFrame();
}

// Shows the intro, holds it for two seconds, closes it and hands over to the dealer. introClose is
// the short way to the same end.
Routine UIManager::introOpen() {
    const int session = session_;
    setFlag(AnimBool::Feedback, true);
    co_await endOfFrame();
    co_await waitLayer(4);
    co_await wait(2);
    // Whoever closed the intro has taken over the hand-over, so returning here keeps the dealer
    // from being started twice.
    if (!CheckIfBusy(AnimBool::Feedback)) co_return;  // skipped
    setFlag(AnimBool::Feedback, false);
    co_await endOfFrame();
    co_await waitLayer(4);
    co_await wait(_startGameDelay);
    co_await handOver(session);
}

Routine UIManager::introClose() {
    const int session = session_;
    // Hurries the closing clip and uses a shorter delay than introOpen. The speed belongs to the
    // whole animator, so it is put back to 1 before play begins.
    if (_animator) _animator->speed = 1.25f;
    setFlag(AnimBool::Feedback, false);
    co_await endOfFrame();
    co_await waitLayer(4);
    co_await wait(_startGameDelay / 2.25);
    if (_animator) _animator->speed = 1;
    co_await handOver(session);
}

Routine UIManager::handOver(int session) {
    // The sweep resets the hand (or starts the retried game) first; whatever the timing, play
    // never starts into a run that is about to be cleared.
    if (sweeps_ > 0) co_await waitUntil([this] { return sweeps_ == 0; });
    // The session is compared after the wait, because the player may have gone to the menu or
    // retried while the sweep ran.
    if (!gm || session != session_) co_return;
    gm->SetState(GameState::InGame);
    gm->SetTurn(GameTurn::Dealer);
    co_await nextFrame();
}

Routine UIManager::gameOverRoutine() {
    // The request comes half a second after the run ends. If the player has reached the menu by
    // then, the panel must not open over it.
    if (CheckIfBusy(AnimBool::MainMenu) || !CheckIfBusy(AnimBool::InGame)) {
        isBusy = false;
        co_return;
    }
    if (!CheckIfBusy(AnimBool::BackButton)) BackButton(true);
    setFlag(AnimBool::GameOver, true);
    co_await endOfFrame();
    co_await waitLayer(3);
    report("GameOver");
    isBusy = false;
    if (gm) gm->SetState(GameState::GameOver);
    co_await nextFrame();
}

// Opens and closes the pause alike. The offer is closed first so that the two panels do not
// overlap.
Routine UIManager::popupRoutine(bool open) {
    if (CheckIfBusy(AnimBool::Upsell)) DisableUIAnim(AnimBool::Upsell, 0, 1);
    setFlag(AnimBool::Popup, open);
    co_await wait(0.02);
    co_await waitLayer(6);
    isBusy = false;
    co_await nextFrame();
}

Routine UIManager::upsellRoutine() {
    if (!CheckIfBusy(AnimBool::MainMenu) && !CheckIfBusy(AnimBool::InGame)) {
        isBusy = false;
        co_return;
    }
    const GameState state = gm ? gm->currentState : GameState::Inactive;
    // The offer is refused during play; what remains is the menu or a game-over panel above the
    // play screen. EnableUpsellIngame is the way to open it over a running game.
    if (state == GameState::InGame ||
        (CheckIfBusy(AnimBool::InGame) && !CheckIfBusy(AnimBool::GameOver))) {
        isBusy = false;
        co_return;
    }
    if (CheckIfBusy(AnimBool::MainMenu)) {
        setFlag(AnimBool::MainMenu, false);
        co_await waitLayer(1);
    }
    setFlag(AnimBool::Upsell, true);
    co_await endOfFrame();
    co_await waitLayer(0);
    report("Upsell");
    BackButton(true);
    isBusy = false;
}

void UIManager::EnableUpsellIngame() {
    if (isBusy) return;
    routines.start(upsellIngameRoutine());
}

Routine UIManager::upsellIngameRoutine() {
    if (CheckIfBusy(AnimBool::Popup)) DisableUIAnim(AnimBool::Popup, 0, 1);
    setFlag(AnimBool::Upsell, true);
    co_await endOfFrame();
    co_await waitLayer(0);
    co_await wait(0.02);
    report("Upsell");
    BackButton(true);
    isBusy = false;
}

// Pass true when ActivateUIAnim has already counted the sweep and false when starting it directly.
// Either way it is counted once and taken off once at the end.
Routine UIManager::sweepRoutine(bool counted) {
    if (!counted) ++sweeps_;
    setFlag(AnimBool::MoveCardpile, true);
    co_await endOfFrame();
    co_await waitLayer(int(AnimLayer::Cardpile));
    co_await endOfFrame();
    setFlag(AnimBool::MoveCardpile, false);
    if (gm) {
        // The reset is chosen when the clip has ended, by the state found then: a run left for the
        // menu gets the exit reset even if it was at game over when the sweep began. A sweep
        // during play, as after a completed level, also uses the exit reset.
        if (CheckIfBusy(AnimBool::MainMenu) || gm->currentState == GameState::Inactive) gm->ResetOnExit();
        else if (gm->currentState == GameState::GameOver) gm->ResetOnRetry();
        else if (gm->currentState == GameState::InGame) gm->ResetOnExit();
    }
    // Comes after the reset, since reaching zero is what lets handOver start the dealer.
    --sweeps_;
    isBusy = false;
    co_await nextFrame();
}

// ScoreManager writes the score in answer to the same event and may be called after this class.
// The short wait lets the new score be stored before it is read.
Routine UIManager::scoreLater() {
    co_await wait(0.05);
    if (GamePrefs::instance) UpdateScoreUI(GamePrefs::instance->Score());
}

// ---- Price and pay-out ----

void UIManager::EnableInGame() {
    // Asked before the request is queued, so a refusal shows at once even while a screen is
    // moving. The charge itself waits for inGameRoutine, so a dropped request takes no diamonds.
    if (!wallet::covers(Diamond_Manager::Daimond, highlow::kDiamondsPerGame)) {
        startAllowed(Start::Diamonds);  // the warning and the red message
        return;
    }
    ActivateUIAnim(AnimBool::InGame, 0, 1, Start::Diamonds);
}

void UIManager::ADPlayGame() {
    if (requestVideo) requestVideo("PlayHighLow");
}

// Only notes the reward; update starts the game when a suitable screen is open, so a video that
// ends in the middle of a transition is not lost.
void UIManager::AdsCallback() { videoPending_ = true; }

void UIManager::Dubblecoin_watchad() {
    // The same conditions as in Dubblecoin, so no video is asked for when there is nothing to
    // double.
    if (collecting_ || !CheckIfBusy(AnimBool::GameOver) || HighLowRun::lastRunWinnings <= 0) return;
    if (requestVideo) requestVideo("DubbleCoinHighlow");
}

void UIManager::Home() {
    if (collecting_) return;  // a run's winnings are paid once
    // Stays set through the waits in collect, which ends by loading the scene again, so further
    // presses cannot pay a second time.
    collecting_ = true;
    // The interstitial is asked for only if this run won something or chips are still waiting to
    // be collected.
    routines.start(collect(1, HighLowRun::lastRunWinnings != 0 || HighLowRun::coinhighcount != 0));
}

void UIManager::Dubblecoin() {
    // Checked again here, because the player may have left the panel or collected since the video
    // was requested.
    if (collecting_ || !CheckIfBusy(AnimBool::GameOver) || HighLowRun::lastRunWinnings <= 0) return;
    collecting_ = true;
    routines.start(collect(2, false));
}

Routine UIManager::collect(int times, bool interstitial) {
    // Paid before the first wait, so the winnings do not depend on the remaining second and a half
    // or on the scene load.
    paidOut_ = gm && gm->collectWinnings(times);
    co_await wait(0.5);
    if (Loading) Loading->setActive(true);
    if (interstitial) IronInter::ShowInst();
    co_await wait(1);
    Engine::instance().loadScene("HighLow");
}

void UIManager::MainHome() {
    // Leaving is refused while a screen is moving or a pay-out is under way.
    if (isBusy || collecting_) return;
    IronInter::ShowInst();
    if (Loading) Loading->setActive(true);
    Engine::instance().loadScene("TitleScene");
}

// ---- Switches ----

void UIManager::SetUIButtons() {
    // Applies a stored mute only. When sound is on, the icon and the sound manager are left as
    // they are.
    if (GamePrefs::instance && GamePrefs::instance->Muted()) {
        if (_muteIcon) _muteIcon->setActive(true);
        if (SoundManagerNew::instance) SoundManagerNew::instance->SetAudioMute(true);
    }
}

void UIManager::ToggleMuteButton() {
    GamePrefs* p = GamePrefs::instance;
    if (!p) return;
    const bool mute = !p->Muted();
    if (_muteIcon) _muteIcon->setActive(mute);
    p->Muted(mute);
    if (SoundManagerNew::instance) SoundManagerNew::instance->SetAudioMute(mute);
}

void UIManager::ToggleVibrationButton() {
    GamePrefs* p = GamePrefs::instance;
    if (!p) return;
    const bool on = !p->Vibration();
    // The icon marks vibration as off, so it takes the opposite of the stored value.
    if (_vibrationMuteIcon) _vibrationMuteIcon->setActive(!on);
    p->Vibration(on);
}

// ---- Back key ----

void UIManager::OnBackButtonPress() {
    if (isBusy || !gm) return;
    // Closes one layer for each press, the topmost first: the offer, then game over, then play,
    // which opens the pause. In the menu it quits, and from an offer opened there it returns to
    // the menu.
    switch (gm->currentState) {
    case GameState::GameOver:
    case GameState::InGame:
        if (CheckIfBusy(AnimBool::Upsell)) DisableUIAnim(AnimBool::Upsell, 0, 1);
        else if (CheckIfBusy(AnimBool::GameOver)) ActivateUIAnim(AnimBool::MainMenu, 0, 1);
        else if (gm->currentState == GameState::InGame && !CheckIfBusy(AnimBool::Popup) &&
                 CheckIfBusy(AnimBool::InGame))
            ActivateUIAnim(AnimBool::Popup, 0, 1);
        // On a keyboard Escape resumes, as RESUME does; the phone's back key leaves the pause be.
        else if (gm->currentState == GameState::InGame && CheckIfBusy(AnimBool::Popup) &&
                 Input::keyDown("Escape"))
            DisablePopup();
        break;
    case GameState::Inactive:
        if (CheckIfBusy(AnimBool::MainMenu)) gm->QuitGame();
        else if (CheckIfBusy(AnimBool::Upsell)) ActivateUIAnim(AnimBool::MainMenu, 0, 1);
        break;
    }
}
