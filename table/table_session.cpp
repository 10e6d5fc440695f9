// The session side of the table: each game's result and its dialogs, the rewarded videos
// after a game, the wallet and the statistics, the back key and leaving the table. The play
// itself is in game_manager.cpp, the profiles of a social player in table_profiles.cpp.
#include "ads/ad_helper.h"
#include "ads/ad_reward_manager.h"
#include "ads/iron_inter.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/text_util.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "presentation/dialogs.h"
#include "state/statistics.h"
#include "state/wallet.h"
#include "table/game_manager.h"
#include "table/loss_dialog.h"
#include "table/random_change_manager.h"
#include "table/score_card.h"
#include "table/win_dialog.h"

using namespace engine;

// ---------------------------------------------------------------------------------------------
// Scoring and the end of a game

void GameManager::showScoreCard() {
    Log::write("showScoreCard mOurScore: " + std::to_string(mOurScore) + ", mTheirScore: " + std::to_string(mTheirScore) +
               ", mOurMindiScore: " + std::to_string(mOurMindiScore) +
               ", mTheirMindiScore: " + std::to_string(mTheirMindiScore));
    // Once quitGame() or exit() has set mLeaving the scores may already be zeroed and saved, so a
    // game end arriving late must not settle, record or open a dialog.
    if (mLeaving) return;
    showTurnTimer(false);
    setShown(scene.Timeout, false);

    // The outcome is decided once, before anything is shown. The dialog, the sound, the settling
    // of the chips and the statistics record all read this one result, so they cannot disagree.
    const score_card::Result result =
        score_card::decide(mOurScore, mTheirScore, mOurMindiScore, mTheirMindiScore, Level_ManagerValues::lvlcount);
    // The cast gives both arms of the choice one type. The shared score fields are then filled
    // through the base pointer, while the prize needs scene.mWinDialog itself.
    ResultDialog* dialog = result.won ? static_cast<ResultDialog*>(scene.mWinDialog) : scene.mLossDialog;
    if (dialog) {
        dialog->mOurScore = mOurScore;
        dialog->mOurMindi = mOurMindiScore;
        dialog->mTheirScore = mTheirScore;
        dialog->mTheirMindi = mTheirMindiScore;
        // The prize has to be in place before show(), and it comes from the result because mChips
        // is not settled until further down.
        if (result.won && scene.mWinDialog) scene.mWinDialog->setPrize(result.prize);
        setShown(scene.mDialogBG, true);
        dialog->show();
    }
    playSound(result.won ? WIN_SOUND : LOSS_SOUND);
    if (result.won && scene.mWinAnimations) {
        // The burst behind the win dialog pops in and turns slowly while the dialog is open.
        Tweens::kill(*scene.mWinAnimations);
        // The node is set back to 0.4 of its size and to no rotation before the new tweens start,
        // since the last win left it at whatever scale and angle it had reached.
        scene.mWinAnimations->setActive(true);
        scene.mWinAnimations->setLocalScale({0.4f, 0.4f, 1});
        scene.mWinAnimations->setLocalEulerAngles({0, 0, 0});
        Tweens::scale(*scene.mWinAnimations, 1.0f, 0.45)->setEase(Ease::OutBack);
        // One full turn takes 14 seconds, about 26 degrees a second. Linear easing and incremental
        // loops carry the motion on without a jerk where a turn ends. With -1 it never ends by
        // itself, so hideWinAnimation() has to kill it.
        Tweens::rotateLocal(*scene.mWinAnimations, {0, 0, -360}, 14, RotateMode::LocalAxisAdd)
            ->setEase(Ease::Linear)
            .setLoops(-1, LoopType::Incremental);
    }
    // The coin text is written after this, so it shows the balance with this game settled. Nothing
    // is stored yet: that waits for saveTableStats().
    score_card::settle(result, mChips, mTotalWins, mWinStreak);
    // Written with "totalwins" and "streak" in the next save's flush: a kill never parts them.
    mUnsavedGame = statistics::GameRecord{Level_ManagerValues::lvlcount, result.won, mOurMindiScore, mOurTrumpTens,
                                          mHintShownThisGame};
    if (scene.mCoinText) scene.mCoinText->setText(groupDigits(mChips));
    clearAllGlows();
    Log::write(result.line);

    ++mGamesScored;
    // A limit of 0 or less means no limit. With a limit of 3 the third scored game gets here,
    // after its record has been set, so the save in quitGame() includes it. mQuitWhenLeft then
    // makes loadTitleScene() end the program.
    if (sQuitAfterGames > 0 && mGamesScored >= sQuitAfterGames) {
        mQuitWhenLeft = true;
        quitGame();
    }
}

void GameManager::saveTableStats() {
    // The pending record is handed over before the wallet save and then dropped, so a second save,
    // such as the one on leaving after a refill, does not count the same game twice.
    if (mUnsavedGame) statistics::record(*mUnsavedGame);
    mUnsavedGame.reset();
    wallet::saveTableStats(mChips, mTotalWins, mWinStreak);
}

void GameManager::loadTableStats() {
    // The stored avatar index is checked against the number of pictures before it is used. If it
    // is not valid, mProfileIndex keeps its value as well.
    const auto stored = wallet::loadTableStats(mChips, mTotalWins, mWinStreak);
    // An index outside the list leaves the picture as laid out.
    if (const auto index = wallet::validAvatar(stored, int(scene.mProfilePics.size()))) {
        mProfileIndex = *index;
        if (scene.mProfilePic) scene.mProfilePic->setPicture(scene.mProfilePics[size_t(*index)]);
    }
}

void GameManager::closeWinDialog() {
    // A second tap while the dialog slides out asks for nothing more.
    if (mLeaving || !scene.mWinDialog || !scene.mWinDialog->isShowing) return;
    Log::write("closeWinDialog");
    // hide() comes first because the guard above depends on isShowing. The advert is asked for
    // before the new game, and createNewGame() does not wait for an answer from it.
    scene.mWinDialog->hide();
    setShown(scene.mDialogBG, false);
    hideWinAnimation();
    showInterstitialAds();
    createNewGame();
}

void GameManager::closeLoseDialog() {
    // This is the same path as closeWinDialog() without the burst, which showScoreCard() starts
    // only for a win.
    if (mLeaving || !scene.mLossDialog || !scene.mLossDialog->isShowing) return;
    Log::write("closeLoseDialog");
    scene.mLossDialog->hide();
    setShown(scene.mDialogBG, false);
    showInterstitialAds();
    createNewGame();
}

void GameManager::showInterstitialAds() {
    if (!AdHelper::myInstance) return;
    // Requests are counted only when there is an ad helper, and the count does not decide here
    // whether an advert is asked for.
    ++mInterAdCount;
    AdHelper::myInstance->ShowInterstitial();
}

bool GameManager::refillEmptyPurse() {
    if (!wallet::needsRefill(mChips)) return false;
    // The balance is replaced, not added to, so chips left in a nearly empty purse are not kept on
    // top. It is saved at once, before the message is answered. The true result tells the caller
    // that a refill took place, and the OK button then starts the deal in onCloseMessageBox().
    mChips = wallet::kRefillChips;
    if (scene.mCoinText) scene.mCoinText->setText(groupDigits(mChips));
    saveTableStats();
    setShown(scene.mDialogBG, true);
    if (scene.mMessageBox) scene.mMessageBox->show(score_card::kRefillMessage);
    return true;
}

void GameManager::onCloseMessageBox() {
    // Only the refill message has an OK button; a second tap while it slides out does nothing.
    if (mLeaving || !scene.mMessageBox || !scene.mMessageBox->isShowing) return;
    scene.mMessageBox->onOk();
    setShown(scene.mDialogBG, false);
    // Both steps go through routines, so the stopAll() in quitGame() and exit() can still cut them
    // off.
    routines.start(placeYourChips());
    routines.start(dealCards(2.2));
}

void GameManager::showRewardAd() {
    // The handler is added before the video is asked for, so a close reported at once is not lost.
    // Its key is the one onRewardAdClosed() removes, which makes the subscription last for one
    // video.
    AdHelper::onRewardAdClosed.add({this, kOnRewardAdClosed}, [this](void*) { onRewardAdClosed(); });
    if (scene.mLossDialog) scene.mLossDialog->close();
    if (scene.mWinDialog) {
        scene.mWinDialog->close();
        hideWinAnimation();
    }
    setShown(scene.mDialogBG, false);
    if (AdHelper::myInstance) AdHelper::myInstance->ShowRewardAd();
}

void GameManager::onRewardAdCompleted() {
    Log::write("Congrats, you got 500 coins");
    // This only notes that the reward was earned. The chips are paid in onRewardAdClosed(), so the
    // flag must be set before the close is handled.
    rewardAdWatched = true;
}

void GameManager::onRewardAdClosed() {
    AdHelper::onRewardAdClosed.removeOne({this, kOnRewardAdClosed});
    Log::write("game mgr: onRewardAdClosed");
    // A watched video leaves the new game to the end of the coin animation. Returning here keeps
    // createNewGame() below from starting one as well, and lowering the flag keeps a later video
    // that is closed early from being paid.
    if (rewardAdWatched) {
        wallet::creditChipsUnsaved(mChips, kRewardVideoChips);
        Log::write("rewardAdWatched is true, game mgr: onRewardAdClosed: " + std::to_string(mChips));
        routines.start(rewardChips());
        rewardAdWatched = false;
        return;
    }
    if (scene.mCoinText) scene.mCoinText->setText(groupDigits(mChips));
    rewardAdWatched = false;
    Log::write("rewardAdWatched is false, game mgr: onRewardAdClosed: " + std::to_string(mChips));
    createNewGame();
}

Routine GameManager::rewardChips() {
    Log::write("rewardChips");
    co_await wait(0.3);
    if (scene.mRewardCoinAnimation) {
        // The handler is set before the clip plays. The coin text and the next game hang on the
        // clip's end, so the player sees the old balance until the coins have landed.
        scene.mRewardCoinAnimation->onStop = [this](ClipPlayer& clip) {
            clip.node().setActive(false);
            onStopRewardAnimation(clip);
        };
        playClip(scene.mRewardCoinAnimation);
    }
    co_await wait(0.1);
}

void GameManager::onStopRewardAnimation(ClipPlayer&) {
    Log::write("onStopRewardAnimation");
    if (scene.mCoinText) scene.mCoinText->setText(groupDigits(mChips));
    createNewGame();
}

void GameManager::hideWinAnimation() {
    if (!scene.mWinAnimations) return;
    // The rotation loops for ever, so hiding the node alone would not end its tween.
    Tweens::kill(*scene.mWinAnimations);
    scene.mWinAnimations->setActive(false);
}

// ---------------------------------------------------------------------------------------------
// Dialogs and leaving the table

void GameManager::onBack() {
    if (mLeaving) return;
    // A dialog that does not exist counts as not showing. The choice between the flags is left to
    // score_card::backKeyAction().
    const bool win = scene.mWinDialog && scene.mWinDialog->isShowing;
    const bool loss = scene.mLossDialog && scene.mLossDialog->isShowing;
    const bool quit = scene.mQuitDialog && scene.mQuitDialog->isShowing;
    switch (score_card::backKeyAction(win, loss, quit)) {
    case score_card::BackKey::CloseWinDialog:
        setShown(scene.mDialogBG, false);
        closeWinDialog();
        break;
    case score_card::BackKey::CloseLossDialog:
        setShown(scene.mDialogBG, false);
        closeLoseDialog();
        break;
    case score_card::BackKey::HideQuitDialog: dontQuit(); break;
    case score_card::BackKey::ShowQuitDialog: ShowQuite(); break;
    }
}

void GameManager::ShowQuite() {
    if (mLeaving) return;
    setShown(scene.mDialogBG, true);
    if (scene.mQuitDialog) scene.mQuitDialog->show();
}

void GameManager::dontQuit() {
    // There is no mLeaving check here because quitGame() calls this after setting that flag.
    setShown(scene.mDialogBG, false);
    if (scene.mQuitDialog) scene.mQuitDialog->hide();
}

void GameManager::quitGame() {
    if (mLeaving) return;
    // The flag goes up before anything is torn down, so a second tap, the back key or a late score
    // finds the table already leaving.
    mLeaving = true;
    // Nothing that is still dealing, playing or resolving may touch the table being cleared,
    // and a table frozen by a lost connection must not freeze the way out.
    routines.stopAll();
    Time::setTimeScale(1);
    if (scene.mRandomChangeManager) scene.mRandomChangeManager->stopGuard();
    showTurnTimer(false);

    setShown(scene.GameOver, false);
    setShown(scene.Loading, true);
    IronInter::ShowInst();
    Level_ManagerValues::LevelCount = 0;
    Level_ManagerValues::lvlcount = 0;
    if (scene.mInfoDialog && scene.mInfoDialog->isShowing) scene.mInfoDialog->hide();
    dontQuit();

    clearTable();
    setShown(scene.mBetPosition, false);
    setShown(scene.mOurMindiPanel, false);
    setShown(scene.mTheirMindiPanel, false);
    setShown(scene.mTrumpSuite, false);
    mDealing = false;
    mHukumSuite = CardSymbols::None;
    mNumOfHands = mOurScore = mTheirScore = mOurMindiScore = mTheirMindiScore = 0;

    // The save comes after stopAll(), so no routine of the table can still change the chips, wins
    // or streak behind it.
    saveTableStats();
    // This must come after the stopAll() above, which would otherwise stop the way out too. The
    // half second leaves the loading screen up before the title scene replaces the table.
    routines.start(leaveAfter(0.5));
}

void GameManager::OkExite() { quitGame(); }

Routine GameManager::leaveAfter(double seconds) {
    co_await wait(seconds);
    loadTitleScene();
}

void GameManager::exit() {
    if (mLeaving) return;
    // This is the shorter way out: no interstitial, no clearing of the table and no half-second
    // wait. It also loads the title scene itself, so mQuitWhenLeft is not looked at.
    mLeaving = true;
    routines.stopAll();
    Time::setTimeScale(1);
    if (scene.mRandomChangeManager) scene.mRandomChangeManager->stopGuard();
    // A prize won in the last game and the statistics would be lost otherwise.
    saveTableStats();
    setShown(scene.Loading, true);
    Engine::instance().loadScene("TitleScene");
}

void GameManager::loadTitleScene() {
    Engine::instance().loadScene("TitleScene");
    // The flag is set when the limit on scored games is reached. Then the program ends with status
    // 0 instead of staying at the title.
    if (mQuitWhenLeft) Engine::instance().quit(0);
}

// ---------------------------------------------------------------------------------------------
// The table's "+500" button

void GameManager::Coin500() { AdRewardManager::create().FreeCoinlvlSuc(); }
