/*
 * Runs the lobby from the moment it is built until the player leaves for a table, for the help
 * scene or out of the game. A tap on play opens the mode panel, a picked mode charges the table,
 * and a delayed routine then loads the next scene. The flag leaving_ is set as soon as such a
 * departure starts and nothing here clears it, so later taps cannot start another. Chips won from
 * free offers and reward videos are credited through the wallet, and update() copies the shown
 * balance into the counters each frame. The same update() polls the connection, answers the back
 * key and keeps full-screen panels on top.
 */
#include "lobby/title_scene_script.h"

#include "ads/ad_reward_manager.h"
#include "ads/iron_inter.h"
#include "state/avatars.h"
#include "lobby/profile_dialog.h"
#include "state/shown_balance.h"
#include "state/wallet.h"
#include "state/scene_values.h"
#include "platform/catalogue.h"
#include "platform/engine.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/text_util.h"
#include "platform/time.h"
#include "presentation/sound_manager.h"
#include "services/net_text.h"
#include "services/social_sdk.h"
#include "services/constants_new.h"
#include "platform/tween.h"
#include "presentation/coin_move.h"
#include "state/diamond_manager.h"
#include "state/own_keys.h"
#include "presentation/dialogs.h"
#include "ads/ad_helper.h"
#include "platform/animator.h"

// The position of a picture in mProfilePics is its avatar number, so a stored or picked number can
// index the list directly.
TitleSceneScript::TitleSceneScript() {
    for (int i = 0; i < avatars::kCount; ++i) mProfilePics.push_back(avatars::picture(i));
}

void TitleSceneScript::awake() {
    // The first controller keeps the slot. The grants below reach the lobby through Instance
    // instead of capturing this, so a reward that arrives after the controller is destroyed finds
    // null and touches nothing.
    if (!Instance) Instance = this;
    freeCoinGrant_ = AdRewardManager::registerGrant(AdRewardManager::kFreeCoin, [] {
        if (Instance) Instance->Adsuc_Open_penal();
    });
    // The diamond counter lives below the game folders and knows no adverts: its panel is
    // opened from here.
    freeDiamondGrant_ = AdRewardManager::registerGrant(AdRewardManager::kFreeDiamond, [] {
        if (Diamond_Manager::Instance) Diamond_Manager::Instance->Dimond_Suc_Penal();
    });

    // A table left while frozen by its connection guard must not freeze the lobby.
    engine::Time::setTimeScale(1);

    // The count is moved on as soon as the prompt is shown, whatever the player answers. A stored
    // 4 shows the panel and becomes 5, so the next visit that still reads 5 shows nothing.
    const int rate = wallet::readInt(wallet::keys::ratecount);
    if (rate == 1 || rate == 4 || rate == 7 || rate == 10) {
        if (RatePenal) RatePenal->setActive(true);
        WinDialogValues::ratecount = rate + 1;
        wallet::write(wallet::keys::ratecount, WinDialogValues::ratecount);
    }
    // Multi-touch is off: the engine delivers one pointer only.
}

void TitleSceneScript::onDestroy() {
    // Only the controller that holds the slot empties it; destroying a second one must not cut off
    // the first.
    if (Instance == this) Instance = nullptr;
}

void TitleSceneScript::start() {
    if (Loading) Loading->setActive(false);
    // The wheel is optional: with no "SpinWheel" node in place there is nothing to open, so its
    // button is hidden.
    if (mSpinButton) mSpinButton->setActive(spinWheel() != nullptr);
    // Dialogs that were assigned beforehand are kept; the search through the children only fills
    // the gaps.
    if (!mChooseModeDialog) mChooseModeDialog = node().getInChildren<ChooseModeDialog>();
    if (!mProfileDialog) mProfileDialog = node().getInChildren<ProfileDialog>();
    if (!mMessageBox) mMessageBox = node().getInChildren<MessageBox>();

    // Read before the toggle is drawn and before the music decision at the end of start(), as both
    // depend on it.
    mIsSoundEnabled = wallet::soundEnabled();
    refreshSoundToggle();

    // A reward earned in an earlier visit or run and never collected.
    if (wallet::readInt(own_keys::due_free_chips) == 1) Adsuc_Open_penal();
    if (wallet::readInt(own_keys::due_free_diamonds) == 1 && Diamond_Manager::Instance)
        Diamond_Manager::Instance->Dimond_Suc_Penal();

    // A stored avatar shows in the first picture; the second shows a choice made in this visit.
    if (auto index = avatars::stored()) {
        mProfileIndex = *index;
        if (mProfilePic) mProfilePic->setPicture(mProfilePics[size_t(*index)]);
        markAvatar(*index);
    } else {
        markAvatar(0);  // the picture as laid out is the first of the list
    }

    auto& sdk = social::SocialSdk::instance();
    if (!sdk.isInitialized()) {
        engine::Log::write("FB not initialized");
        engine::Log::write("intFB");
        engine::Log::write(std::string("showProgress ") + "Initialising...");
        // The callback captures nothing and writes a flag that belongs to no single controller, so
        // it can still run after this lobby is gone. While the game is hidden the flag is true and
        // update() ignores the back key.
        sdk.init([] {}, [](bool isGameShown) { sCoveredBySocialScreens = !isGameShown; });
    }

    if (SoundManager::myInstance) {
        // Music must not go on under a "mute" toggle that the table turned off.
        if (mIsSoundEnabled) SoundManager::myInstance->playBGAudio();
        else SoundManager::myInstance->stopAudio();
    }
}

void TitleSceneScript::update() {
    // The stored count is read again each frame, so a change to the member alone would be lost on
    // the next one; chooseMode() therefore writes its new count to the wallet too.
    modeadcount = wallet::readInt(wallet::keys::modeadcount);
    probe();
    // Under the social network's screens the back key is theirs, as on a phone; an open panel
    // that keeps the back key for itself (the wheel) answers it alone.
    if (engine::Input::backDown() && !sCoveredBySocialScreens && !ownBackKeyPanelOpen()) onBack();
    // Runs after the back key is handled, so a panel closed by that press gives up its raised
    // place in the same frame.
    raiseForOwnPanels();
    // These writes win: every frame the counters show the stored balance, whatever a bonus's
    // animation wrote into them since.
    const std::string chips = engine::groupDigits(shown_balance::chips());
    if (mCoinText) mCoinText->setText(chips);
    if (shopcointxt) shopcointxt->setText(chips);
}

void TitleSceneScript::probe() {
    // One request at a time: a probe a frame would flood the network.
    if (probeInFlight_) return;
    // Unscaled time keeps the probe going even if the time scale is zero. The interval counts from
    // the start of a request, so when a reply takes longer than the interval, the next probe goes
    // out on the first update after it.
    const double now = engine::Time::unscaledTime();
    if (now - lastProbeStart_ < kProbeIntervalSeconds) return;
    probeInFlight_ = true;
    lastProbeStart_ = now;
    engine::Http::instance().get(
        engine::Settings::current().probeUrl, engine::Http::probeOptions(),
        [this](const engine::HttpResult& r) {
            probeInFlight_ = false;
            // A single received byte counts as being online, and an empty or failed reply turns
            // the flag off again. chooseMode() reads it before letting the player go to a table
            // other than 0.
            Internetchack = r.bytesReceived > 0;
        },
        lifetime());
}

void TitleSceneScript::refreshSoundToggle() {
    if (!mSoundToggle) return;
    if (auto* on = mSoundToggle->find("sound")) on->setActive(mIsSoundEnabled);
    if (auto* off = mSoundToggle->find("mute")) off->setActive(!mIsSoundEnabled);
}

// One press does one thing: the first open item in this order uses it up, and quitting is reached
// only when nothing is open. The quit dialog comes first, so pressing back again answers "no"
// instead of closing something beneath it.
void TitleSceneScript::onBack() {
    if (mQuitDialog && mQuitDialog->isShowing) {
        onQuitNo();
        return;
    }
    // An optional hook; a true result means that it closed something and the press is spent.
    if (closeOwnPanels && closeOwnPanels()) return;
    if (mChooseModeDialog && mChooseModeDialog->isShowing) {
        returnToBrowsing();
        return;
    }
    if (mProfileDialog && mProfileDialog->isShowing) {
        mProfileDialog->hide();
        return;
    }
    // A notice on screen is closed before the back key may leave the game.
    if (mMessageBox && mMessageBox->isShowing) {
        hideMessageBox();
        return;
    }
    // Back on a reward's success panel collects it, as its button does.
    if (Adsuc_penal && Adsuc_penal->activeSelf()) {
        ChipPluse();
        return;
    }
    if (auto* dm = Diamond_Manager::Instance; dm && dm->DimondPenal && dm->DimondPenal->activeSelf()) {
        dm->add();
        return;
    }
    // Only the first visible panel closes. With RatePenal and NoInternet both open, the first
    // press hides RatePenal and the second hides NoInternet.
    for (engine::Node* panel : {RatePenal, mTableList.Nocoin_penal, mTableList.NoInternet}) {
        if (panel && panel->activeSelf()) {
            panel->setActive(false);
            return;
        }
    }
    // Panels can still be closed while the next scene is on its way, but the game can no longer be
    // quit from here.
    if (leaving_) return;
    // Escape also closes adverts and panels, so on a keyboard one press too many would quit.
    const bool keyboard = engine::Input::keyDown("Escape") || engine::Input::keyDown("Backspace");
    // A back press from another source, or a lobby without a quit dialog, goes straight to quit().
    if (keyboard && mQuitDialog) {
        playSound(DIALOG_BOX_SOUND);
        if (mDialogBG) mDialogBG->setActive(true);
        mQuitDialog->show();
        return;
    }
    quit();
}

void TitleSceneScript::onQuitYes() {
    // The dialog must be showing, so a second tap on "yes" while it closes has no effect.
    if (!mQuitDialog || !mQuitDialog->isShowing) return;
    mQuitDialog->hide();
    quit();
}

void TitleSceneScript::onQuitNo() {
    if (mDialogBG) mDialogBG->setActive(false);
    if (mQuitDialog && mQuitDialog->isShowing) mQuitDialog->hide();
}

void TitleSceneScript::quit() {
    if (leaving_) return;
    engine::Log::write("Quit");
    engine::Engine::instance().quit(0);
}

void TitleSceneScript::onCloseModeDialog() {
    // A second tap while the panel slides out finds it no longer showing and does nothing.
    if (mChooseModeDialog && mChooseModeDialog->isShowing) returnToBrowsing();
}

// The counterpart of openModeDialog(): whatever is hidden there has to be shown again here, or the
// lobby stays without it. The entries of mOwnRoundButtons are used unchecked in both, so they must
// not be null.
void TitleSceneScript::returnToBrowsing() {
    closeModeDialog();
    if (mButtonHolder) mButtonHolder->setActive(true);
    if (mHelpBtn) mHelpBtn->setActive(true);
    if (mSoundToggle) mSoundToggle->setActive(true);
    for (engine::Node* b : mOwnRoundButtons) b->setActive(true);
}

void TitleSceneScript::onPlay() {
    ConstantsNew::IS_GUEST = true;
    playSound(BUTTON_TAP);
    openModeDialog();
}

void TitleSceneScript::openModeDialog() {
    if (mButtonHolder) mButtonHolder->setActive(false);
    if (mHelpBtn) mHelpBtn->setActive(false);
    if (mSoundToggle) mSoundToggle->setActive(false);
    for (engine::Node* b : mOwnRoundButtons) b->setActive(false);
    if (mChooseModeDialog) {
        // The table must be chosen before this point, since the caption is built once from
        // lvlcount. An index from 0 to kTableCount - 1 gives the table's name, entry and prize;
        // other values get the online caption.
        const int index = Level_ManagerValues::lvlcount;
        if (index >= 0 && index < kTableCount)
            mChooseModeDialog->show(
                "", engine::fill(engine::tr("{1} table  ·  entry {2}  ·  win {3}"),
                                 {engine::tr(kTableNames[index]), engine::groupDigits(tableStake(index)),
                                  engine::groupDigits(tablePrize(index))}));
        else
            mChooseModeDialog->show("", engine::tr("Online table   ·   free to play"));
    }
    playSound(DIALOG_BOX_SOUND);
}

void TitleSceneScript::closeModeDialog() {
    if (mChooseModeDialog) mChooseModeDialog->close();
}

void TitleSceneScript::onHideMode() { chooseMode(GameManagerValues::HIDE_MODE); }
void TitleSceneScript::onCutMode() { chooseMode(GameManagerValues::CUT_MODE); }

void TitleSceneScript::chooseMode(int mode) {
    // A second pick while the table is already on its way would charge twice.
    if (leaving_) return;
    // Table 0 needs no connection and does not count towards the advert below.
    if (Level_ManagerValues::lvlcount == 0) {
        leaving_ = true;
        if (Loading) Loading->setActive(true);
        playSound(BUTTON_TAP);
        GameManagerValues::mGameMode = mode;
        closeModeDialog();
        routines.start(changeScene());
        if (mTableList.charge) mTableList.charge(0);
        return;
    }
    // Tested before leaving_ is set, so after the notice the player can still try again.
    if (!Internetchack) {
        if (mTableList.noConnection) mTableList.noConnection();
        return;
    }
    leaving_ = true;
    if (ConnectLoading) ConnectLoading->setActive(true);
    OnlevelMode();
    playSound(BUTTON_TAP);
    GameManagerValues::mGameMode = mode;
    closeModeDialog();
    routines.start(changeScene());
    // The third entry shows the advert: a stored 0 becomes 1, then 2, and at 3 ShowInst() is
    // called and the count returns to 0. The scene change is already under way by then and does
    // not wait for the advert.
    modeadcount += 1;
    wallet::write(wallet::keys::modeadcount, modeadcount);
    if (modeadcount >= 3) {
        IronInter::ShowInst();
        modeadcount = 0;
        wallet::write(wallet::keys::modeadcount, 0);
    }
}

void TitleSceneScript::OnlevelMode() {
    const int index = Level_ManagerValues::lvlcount;
    // An index outside 1 to 6 charges nothing here; table 0 is charged directly in chooseMode().
    if (index >= 1 && index <= 6 && mTableList.charge) mTableList.charge(index);
}

engine::Routine TitleSceneScript::changeScene() {
    const int seconds = engine::Random::range(1, 4);
    // The load happens only after this wait, which lets chooseMode() finish the charge and the
    // advert count while the lobby still exists.
    co_await engine::wait(seconds);
    engine::Engine::instance().loadScene("OnlineGame");
}

void TitleSceneScript::onHelp() {
    if (leaving_) return;
    // Set before the delay in loadHelp(), so neither a table nor a second help request can start
    // while it runs.
    leaving_ = true;
    if (Loading) Loading->setActive(true);
    playSound(BUTTON_TAP);
    routines.start(loadHelp());
}

engine::Routine TitleSceneScript::loadHelp() {
    co_await engine::wait(kHelpDelaySeconds);
    engine::Engine::instance().loadScene("HelpScene");
}

void TitleSceneScript::onSoundToggle() {
    // Played before the flag flips, so switching the sound off still gives a click while switching
    // it on is silent.
    playSound(BUTTON_TAP);
    mIsSoundEnabled = !mIsSoundEnabled;
    refreshSoundToggle();
    wallet::saveSound(mIsSoundEnabled);
    if (SoundManager::myInstance) {
        if (mIsSoundEnabled) SoundManager::myInstance->playBGAudio();
        else SoundManager::myInstance->stopAudio();
    }
}

void TitleSceneScript::playSound(int whichSound) {
    if (!mIsSoundEnabled || !mAudioSource) return;
    // Valid numbers are 0 to 2, and the clip must also be in the list; anything else is silently
    // skipped.
    if (whichSound < 0 || whichSound > 2 || size_t(whichSound) >= mAudioClips.size()) return;
    const auto& clip = mAudioClips[size_t(whichSound)];
    if (!clip.valid()) return;
    mAudioSource->play(clip);
}

void TitleSceneScript::onPlayViaFacebook() {
    if (leaving_) return;
    playSound(BUTTON_TAP);
    ConstantsNew::IS_GUEST = false;
    auto& sdk = social::SocialSdk::instance();
    if (sdk.isLoggedIn()) {
        if (ConstantsNew::isNetworkReachable()) openModeDialog();
        else showConnectionMessage();
        return;
    }
    if (!ConstantsNew::isNetworkReachable()) {
        showConnectionMessage();
        return;
    }
    // The login may be answered after the lobby has been destroyed. The callback tests this weak
    // handle before it uses any member.
    std::weak_ptr<const void> alive = lifetime();
    sdk.logInWithReadPermissions({"user_friends"}, [this, alive](const social::LoginResult& result) {
        if (alive.expired()) return;
        if (!result.error.empty()) {
            engine::Log::write(net::maskTokens(result.error, engine::Settings::current().socialAccessToken));
            return;
        }
        // The raw result may carry the access token.
        const std::string logged = net::maskTokens(result.rawResult, engine::Settings::current().socialAccessToken);
        // Checked before the empty test, so a cancelled login is not reported as an empty
        // response. Neither case opens the mode panel.
        if (result.cancelled) {
            engine::Log::write(logged);
            return;
        }
        if (result.rawResult.empty()) {
            engine::Log::write("Empty Response");
            return;
        }
        engine::Log::write(logged);
        // Set again because a tap on onPlay() during the login would have made the player a guest.
        ConstantsNew::IS_GUEST = false;
        openModeDialog();
    });
}

void TitleSceneScript::FBchipPluse() {
    mChips = wallet::creditStoredChips(500, true);
}

void TitleSceneScript::showConnectionMessage() {
    playSound(DIALOG_BOX_SOUND);
    if (mDialogBG) mDialogBG->setActive(true);
    if (mMessageBox) mMessageBox->show(kConnectionMessage);
}

void TitleSceneScript::hideMessageBox() {
    if (mDialogBG) mDialogBG->setActive(false);
    if (mMessageBox && mMessageBox->isShowing) mMessageBox->hide();
}

// Changes only what is on screen; onProfilePictureSelected() does the storing. An index outside
// the list leaves the current picture alone.
void TitleSceneScript::showAvatar(int index) {
    if (index < 0 || size_t(index) >= mProfilePics.size()) return;
    mProfileIndex = index;
    if (mProfilePic) mProfilePic->setPicture(mProfilePics[size_t(index)]);
    if (mProfilePic2) mProfilePic2->setPicture(mProfilePics[size_t(index)]);
    markAvatar(index);
}

void TitleSceneScript::markAvatar(int index) {
    if (!mProfileMark || index < 0 || size_t(index) >= mProfileButtons.size() || !mProfileButtons[size_t(index)])
        return;
    mProfileMark->setActive(true);
    // The position is copied as a local one, so the mark lands on the button only if both are
    // placed relative to the same origin.
    mProfileMark->setLocalPosition(mProfileButtons[size_t(index)]->localPosition());
}

void TitleSceneScript::showPickProfileDialog() {
    engine::Log::write("showPickProfileDialog");
    if (mProfileDialog) mProfileDialog->show();
}

void TitleSceneScript::onProfilePictureSelected(int index) {
    engine::Log::write("name: " + node().name());
    // Returning here keeps an invalid index from reaching saveAvatar(), so the stored choice stays
    // as it was.
    if (index < 0 || size_t(index) >= mProfilePics.size()) return;
    showAvatar(index);
    wallet::saveAvatar(mProfileIndex);
}

void TitleSceneScript::onRateNow() {
    // Opens the store page; rated, the prompt never comes back.
    AdRewardManager::create().Rate();
    if (RatePenal) RatePenal->setActive(false);
}

void TitleSceneScript::onRateLater() {
    // Nothing needs storing: awake() already moved the count on when it showed the prompt.
    if (RatePenal) RatePenal->setActive(false);
}

// ---- free chips, free diamonds, the wheel and the reward video ----------------------------

engine::Node* TitleSceneScript::spinWheel() const { return node().find("SpinWheel"); }

// Looks at direct children only, so a panel must sit right under this node and carry the tag to
// keep the back key for itself.
bool TitleSceneScript::ownBackKeyPanelOpen() const {
    for (const auto& c : node().children())
        if (c->tag == "OwnBackKey" && c->activeSelf()) return true;
    return false;
}

void TitleSceneScript::openSpinWheel() {
    if (leaving_) return;
    engine::Node* wheel = spinWheel();
    if (!wheel) return;
    playSound(BUTTON_TAP);
    wheel->setActive(true);
    // Raises the wheel at once instead of waiting for the next update().
    raiseForOwnPanels();
}

void TitleSceneScript::raiseForOwnPanels() {
    // A full-screen panel of this controller (the wheel, a video's reward) is drawn over the
    // whole lobby while open; closed, the controller goes back to its place under the notices.
    bool open = false;
    for (const auto& c : node().children())
        if ((c->tag == "OwnBackKey" || c->tag == "OverAll") && c->activeSelf()) open = true;
    engine::Node* parent = node().parent();
    // Work is done only when the state changes. Without this test, the next frame with an open
    // panel would record the raised position as the home position.
    if (!parent || open == raised_) return;
    if (open) {
        // Saved before the move: a controller at position 3 of 8 stores 3, goes to 7 while the
        // panel is open, and returns to 3 when it closes.
        siblingIndex_ = node().siblingIndex();
        node().setAsLastSibling();
    } else {
        node().setSiblingIndex(siblingIndex_);
    }
    raised_ = open;
}

void TitleSceneScript::ShopChipAds() {
    playSound(BUTTON_TAP);
    AdRewardManager::create().FreeCoin();
}

void TitleSceneScript::Adsuc_Open_penal() {
    // Earned: kept until collected, so a game that ends first shows the panel at the next start.
    wallet::write(own_keys::due_free_chips, 1);
    if (Adsuc_penal) Adsuc_penal->setActive(true);
}

void TitleSceneScript::ChipPluse() {
    // The panel is the proof of the payout: a second tap finds it closed and pays nothing.
    if (!Adsuc_penal || !Adsuc_penal->activeSelf()) return;
    mChips = wallet::creditStoredChips(kFreeChips);
    wallet::write(own_keys::due_free_chips, 0);  // flushed with the credit
    engine::Log::write("ChipPluse: " + std::to_string(mChips));
    Adsuc_penal->setActive(false);
    playSound(2);
    if (mChipsFlight) mChipsFlight->Play();
}

void TitleSceneScript::ShopDaimondAds() {
    playSound(BUTTON_TAP);
    AdRewardManager::create().FreeDiamond();
}


void TitleSceneScript::showReward() {
    if (AdHelper::myInstance) AdHelper::myInstance->ShowRewardAd();
    // Hidden whether or not an advert could be shown; onRewardAdLoaded() or a later onEnable()
    // with a loaded advert brings it back.
    if (mRewardsButton) mRewardsButton->setActive(false);
}

void TitleSceneScript::onEnable() {
    // The handlers capture this and are registered with it as their owner, which is how
    // onDisable() removes them all before the object can go away.
    AdHelper::onRewardAdLaoded.add({this, "onRewardAdLoaded"}, [this](void*) { onRewardAdLoaded(); });
    AdHelper::onRewardAdComplete.add({this, "onRewardAdCompleted"}, [this](void*) { onRewardAdCompleted(); });
    AdHelper::onRewardAdClosed.add({this, "onRewardAdClosed"}, [this](void*) { onRewardAdClosed(); });
    // An advert that finished loading before the handlers were added is noticed through this flag,
    // as its event has already passed.
    if (AdHelper::myInstance && AdHelper::myInstance->rewardAdLoaded) {
        if (mRewardsButton) mRewardsButton->setActive(true);
        wiggle(0.3);
    }
}

void TitleSceneScript::onDisable() {
    AdHelper::onRewardAdLaoded.removeAll(this);
    AdHelper::onRewardAdComplete.removeAll(this);
    AdHelper::onRewardAdClosed.removeAll(this);
}

void TitleSceneScript::onRewardAdLoaded() {
    engine::Log::write("onRewardAdLoaded");
    if (mRewardsButton) mRewardsButton->setActive(true);
    wiggle(0.3);
}

void TitleSceneScript::onRewardAdCompleted() {
    engine::Log::write("Congrats, you got 500 chips");
    // Only a mark; the chips are credited when the video closes.
    mRewarded = true;
}

void TitleSceneScript::onRewardAdClosed() {
    // A video closed without completing pays nothing. The mark is cleared after the credit, so one
    // completed video pays once.
    if (!mRewarded) return;
    engine::Log::write("title screen onRewardAdClosed, you got 500 chips: " + std::to_string(mChips));
    mChips = wallet::creditStoredChips(kRewardChips, /*flush=*/true);
    engine::Log::write("Chips after adding 500: " + std::to_string(mChips));
    routines.start(rewardChips());
    mRewarded = false;
}

// Purely for show: the chips are already stored, so a routine cut short by leaving the lobby costs
// the player nothing.
engine::Routine TitleSceneScript::rewardChips() {
    engine::Log::write("rewardChips");
    co_await engine::wait(0.3);
    if (mRewardCoinAnimation) {
        // Set before play(), so the handler is in place however soon the animation ends.
        mRewardCoinAnimation->onStop = [this](engine::ClipPlayer&) {
            if (mCoinText) mCoinText->setText(engine::groupDigits(mChips));
        };
        mRewardCoinAnimation->node().setActive(true);
        mRewardCoinAnimation->play(1);
    }
    co_await engine::wait(0.1);
}

void TitleSceneScript::wiggle(double delay) {
    if (!mCoinsImage) return;
    engine::Node& n = mCoinsImage->node();
    // Both onEnable() and onRewardAdLoaded() can start the wiggle; dropping the running tweens
    // first keeps two sequences from turning the same node.
    engine::Tweens::kill(n);
    auto seq = engine::Tweens::sequence(&n);
    seq->appendInterval(delay);
    struct Step {
        float angle;
        double seconds;
        bool bounce;
    };
    // The swings shrink from 15 to 5 and end at 0, so the next round starts upright. The steps add
    // up to 1.1 seconds.
    static constexpr Step kSteps[] = {{-15, 0.3, false}, {15, 0.1, false}, {-10, 0.1, true}, {10, 0.1, false},
                                      {-5, 0.2, true},   {5, 0.2, true},   {0, 0.1, true}};
    for (const auto& st : kSteps) {
        auto t = engine::Tweens::rotateLocal(n, {0, 0, st.angle}, st.seconds);
        if (st.bounce) t->setEase(engine::Ease::InOutBounce);
        seq->append(t);
    }
    // Starts the next round with a 0.7 second pause, so after the first one the wiggle repeats
    // about every 1.8 seconds.
    seq->appendCallback([this] { wiggle(0.7); });
}
