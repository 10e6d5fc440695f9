#pragma once
// The screens of the High-Low scene. Each screen is a flag of one animator; the routines below
// sequence the flags, wait for their clips and start, resume and end the game on the controller.
// Also the price of a game, paying out a run's winnings and the two switches.
#include <functional>
#include <map>
#include <string>

#include "platform/animator.h"
#include "platform/event.h"
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/ui.h"

enum class AnimBool : int {
    Upsell = 0, MainMenu = 1, InGame = 2, GameOver = 3, Feedback = 4, MenuBar = 5, Popup = 6,
    BackButton = 7, MoveCardpile = 8, UpsellLoading = 9
};
enum class AnimLayer : int { Upsell = 0, MainMenu = 1, InGame = 2, GameOver = 3, Feedback = 4, MenuBar = 5, Popup = 6, Cardpile = 8 };

const char* animBoolName(AnimBool f);
// The animator layer a flag's screen plays on.
int animLayer(AnimBool f);

class GameManagerNew;
class LivesManager;

class UIManager : public engine::ComponentOf<UIManager> {
public:
    static inline UIManager* instance = nullptr;
    static inline engine::Event<> UpsellLoadingDone;
    static inline engine::Event<> MenuOpened;

    // How a game is paid for.
    enum class Start { None, Diamonds, Video };

    engine::Animator* _animator = nullptr;
    bool isBusy = false;
    double _startGameDelay = 0.5;
    engine::Text* _scoreTxt = nullptr;
    engine::Text* _highscoreTxt = nullptr;
    engine::Text* _cardsLeftTxt = nullptr;
    engine::Node* _muteIcon = nullptr;
    engine::Node* _vibrationMuteIcon = nullptr;
    engine::Text* Diamond_dis_txt = nullptr;
    engine::Text* Daimontxt = nullptr;
    engine::Node* Loading = nullptr;
    // The game-over screen's own line for a TRY AGAIN that cannot be paid, and its note that the
    // winnings are already in the chips.
    engine::Text* _tryAgainRefusal = nullptr;
    engine::Node* _winningsNote = nullptr;
    engine::Node* _videoTryAgain = nullptr;  // offered beside TRY AGAIN, as the menu offers it

    GameManagerNew* gm = nullptr;
    LivesManager* lives = nullptr;
    // Asks the rewarded-video service for a placement ("PlayHighLow", "DubbleCoinHighlow").
    std::function<void(const std::string&)> requestVideo;

    static constexpr const char* kPriceText = "Use 2 Diamonds To Play High low Card And Win Millions Of Chips..!!";
    static constexpr const char* kNoDiamondsText = "Not Enough Diamonds Watch Video To Play Game. OR Buy Diamonds";

    // Screen machinery.
    bool CheckIfBusy(AnimBool flag) const;
    void ActivateUIAnim(AnimBool flag, double delay = 0, float speed = 1, Start start = Start::None);
    void DisableUIAnim(AnimBool flag, double delay = 0, float speed = 1);
    void TurnUI(AnimBool flag, bool value, double delay, float speed);
    void TurnUI(AnimBool flag, bool value);
    void BackButton(bool value);
    static void ToggleActive(engine::Node* object);
    static void ToggleInteractible(engine::Button* button);

    // Buttons.
    void EnableMainMenu() { ActivateUIAnim(AnimBool::MainMenu); }
    void EnableGameOver() { ActivateUIAnim(AnimBool::GameOver); }
    void EnablePopup() { ActivateUIAnim(AnimBool::Popup); }
    void EnableUpsell() { ActivateUIAnim(AnimBool::Upsell); }
    void DisableUpsell() { DisableUIAnim(AnimBool::Upsell); }
    void DisableMainMenu() { DisableUIAnim(AnimBool::MainMenu); }
    void DisableInGame() { DisableUIAnim(AnimBool::InGame); }
    void DisableGameOver() { DisableUIAnim(AnimBool::GameOver); }
    void DisableFeedback() { DisableUIAnim(AnimBool::Feedback); }
    void DisablePopup() { DisableUIAnim(AnimBool::Popup); }
    void EnableUpsellIngame();
    void EnableInGame();
    void ADPlayGame();
    // The "PlayHighLow" video was watched: the game starts as soon as the screens allow.
    void AdsCallback();
    void Home();
    void Dubblecoin_watchad();
    // The "DubbleCoinHighlow" video was watched: the winnings are paid twice, once.
    void Dubblecoin();
    void MainHome();
    void ToggleMuteButton();
    void ToggleVibrationButton();

    // Called by the controller.
    void EnableUpsellLoading() { ActivateUIAnim(AnimBool::UpsellLoading); }
    void SetUIButtons();
    // The price line of the menu, for the diamonds there are now.
    void ShowPrice();
    void UpdateHighscoreUI(int n) { if (_highscoreTxt) _highscoreTxt->setText(std::to_string(n)); }
    void UpdateCardsLeftUI(int n) { if (_cardsLeftTxt) _cardsLeftTxt->setText(std::to_string(n)); }
    void UpdateScoreUI(int n) { if (_scoreTxt) _scoreTxt->setText(std::to_string(n)); }
    void OnBackButtonPress();

    // For tests and the autoplayer.
    bool sweeping() const { return sweeps_ > 0; }
    bool collecting() const { return collecting_; }
    bool paidOut() const { return paidOut_; }
    bool videoStartPending() const { return videoPending_; }

    UIManager() = default;
    UIManager(const UIManager& o) : ComponentOf<UIManager>(o) {}
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    ~UIManager() override;

private:
    void unsubscribe();
    void setFlag(AnimBool flag, bool value);
    void report(const char* screen);
    engine::detail::Awaiter waitLayer(int layer) const;
    bool startAllowed(Start start);
    engine::Routine activate(AnimBool flag, double delay, float speed, Start start);
    engine::Routine deactivate(AnimBool flag, double delay, float speed);
    engine::Routine loadingStep();
    engine::Routine mainMenuRoutine();
    engine::Routine inGameRoutine(Start start);
    engine::Routine introOpen();
    engine::Routine introClose();
    engine::Routine handOver(int session);
    engine::Routine gameOverRoutine();
    engine::Routine popupRoutine(bool open);
    engine::Routine upsellRoutine();
    engine::Routine upsellIngameRoutine();
    engine::Routine sweepRoutine(bool counted);
    engine::Routine scoreLater();
    engine::Routine collect(int times, bool interstitial);

    bool firstMenu_ = false;
    int sweeps_ = 0;
    // Counts the ways out of play: an intro begun before one does not hand over afterwards.
    int session_ = 0;
    bool collecting_ = false;
    bool paidOut_ = false;
    bool videoPending_ = false;
    bool registered_ = false;
    engine::Routines routines;  // last
};
