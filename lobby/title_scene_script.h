#pragma once
// The lobby's controller: sound, the avatar, the way to a table (mode choice, stake, the
// scene change), the connection probe that lets city tables open, the help scene, the rate
// prompt and the social entry.
#include <functional>
#include <string>
#include <vector>

#include "ads/ad_reward_manager.h"
#include "state/wallet.h"
#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/ui.h"

class ChooseModeDialog;
class coin_Move;
class MessageBox;
class ProfileDialog;
class QuitDialog;
namespace engine { class ClipPlayer; }

class TitleSceneScript : public engine::ComponentOf<TitleSceneScript> {
public:
    static inline TitleSceneScript* Instance = nullptr;
    static inline const std::string PREFERENCE_SOUND{wallet::keys::sound.key};
    static inline const std::string PROFILE_PIC{wallet::keys::profile.key};
    // The probe runs one request at a time, started at most this often.
    static constexpr double kProbeIntervalSeconds = 1.0;
    static constexpr double kHelpDelaySeconds = 0.03;
    static constexpr const char* kConnectionMessage = "Please check your internet connection.";
    // The social network's own screens cover the game (its visibility calls): the back key is theirs.
    static inline bool sCoveredBySocialScreens = false;

    ChooseModeDialog* mChooseModeDialog = nullptr;
    ProfileDialog* mProfileDialog = nullptr;
    MessageBox* mMessageBox = nullptr;
    // "Quit Mindi?": a keyboard's Escape asks before the game closes; the phone's back key does not.
    QuitDialog* mQuitDialog = nullptr;
    // The table list as the scene builder wires it. The list calls this controller; this one
    // reaches the list only through these, so the two never include each other.
    struct TableList {
        std::function<void(int tableIndex)> charge;  // the entry charge of a table
        std::function<void()> noConnection;          // the no-connection panel
        engine::Node* Nocoin_penal = nullptr;
        engine::Node* NoInternet = nullptr;
    } mTableList;
    // Our own panels (settings, statistics): the back key closes them before anything else.
    // Returns whether one was open.
    std::function<bool()> closeOwnPanels;

    engine::Node* mButtonHolder = nullptr;
    engine::Node* mHelpBtn = nullptr;
    engine::Node* mSoundToggle = nullptr;  // children "sound" and "mute"
    // Our settings and statistics buttons: hidden and shown with help and sound.
    std::vector<engine::Node*> mOwnRoundButtons;
    engine::Node* mPlayButton = nullptr;
    engine::Node* mDialogBG = nullptr;
    engine::Node* Loading = nullptr;
    engine::Node* ConnectLoading = nullptr;
    engine::Node* RatePenal = nullptr;
    engine::Text* mCoinText = nullptr;
    engine::Text* shopcointxt = nullptr;

    bool mIsSoundEnabled = true;
    engine::AudioSource* mAudioSource = nullptr;
    std::vector<engine::AudioClip> mAudioClips;
    int BUTTON_TAP = 0;
    int DIALOG_BOX_SOUND = 1;

    int modeadcount = 0;
    // Result of the most recently finished connection probe.
    bool Internetchack = false;

    // Bonus credits and the reward button of the free-chips panels. mChips is the lobby's copy of
    // the balance: the sum the last bonus credit left in the store (see state/scene_values.h).
    int mChips = 0;
    bool mRewarded = false;
    engine::Node* mRewardsButton = nullptr;
    engine::Image* mCoinsImage = nullptr;
    engine::ClipPlayer* mRewardCoinAnimation = nullptr;
    engine::Node* Adsuc_penal = nullptr;      // success panel of the free-chips video
    coin_Move* mChipsFlight = nullptr;         // coins flying to the chips counter
    coin_Move* mDiamondsFlight = nullptr;      // and to the diamonds counter
    // The wheel's SPIN button and the wheel panel a hosting app adds under this controller.
    engine::Node* mSpinButton = nullptr;
    static constexpr int kFreeChips = 1000;
    static constexpr int kRewardChips = 500;

    std::vector<engine::Picture> mProfilePics;
    engine::Image* mProfilePic = nullptr;
    engine::Image* mProfilePic2 = nullptr;
    int mProfileIndex = 0;
    // The dialog's avatar buttons and the ring that marks the chosen one; optional.
    std::vector<engine::Node*> mProfileButtons;
    engine::Node* mProfileMark = nullptr;

    TitleSceneScript();
    void awake() override;
    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Free chips and diamonds (rewarded videos), the reward video.
    void ShopChipAds();
    void Adsuc_Open_penal();
    void ChipPluse();
    void ShopDaimondAds();
    void showReward();
    // The wheel's panel, when the app added one.
    void openSpinWheel();

    void onBack();
    // The quit dialog's two buttons.
    void onQuitYes();
    void onQuitNo();
    // The mode dialog's close button: back to browsing while the dialog shows; never quits.
    void onCloseModeDialog();
    void onPlay();
    void onHideMode();
    void onCutMode();
    void OnlevelMode();
    void onHelp();
    void onSoundToggle();
    void playSound(int whichSound);
    void onPlayViaFacebook();
    // The first social login's bonus: 500 chips onto the stored balance.
    void FBchipPluse();
    void hideMessageBox();
    void showPickProfileDialog();
    void onProfilePictureSelected(int index);
    // The rate prompt's two buttons.
    void onRateNow();
    void onRateLater();

    // A probe is out and has not answered yet.
    bool probeInFlight() const { return probeInFlight_; }

private:
    void openModeDialog();
    void closeModeDialog();
    void returnToBrowsing();
    void chooseMode(int mode);
    void showConnectionMessage();
    void refreshSoundToggle();
    void showAvatar(int index);
    void markAvatar(int index);
    void probe();
    engine::Routine changeScene();
    engine::Routine loadHelp();
    engine::Routine rewardChips();
    void wiggle(double delay);
    void onRewardAdLoaded();
    void onRewardAdCompleted();
    void onRewardAdClosed();
    engine::Node* spinWheel() const;
    bool ownBackKeyPanelOpen() const;
    void raiseForOwnPanels();
    void quit();

    bool probeInFlight_ = false;
    double lastProbeStart_ = -1e9;
    // Set once a table or the help scene is on its way: further picks are ignored.
    bool leaving_ = false;
    bool raised_ = false;
    int siblingIndex_ = 0;
    AdRewardManager::GrantHandle freeCoinGrant_, freeDiamondGrant_;
    engine::Routines routines;
};
