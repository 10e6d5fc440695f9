#pragma once
#include <array>
#include <vector>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/node.h"
#include "platform/ui.h"

class Deck;
class InfoDialog;
class LossDialog;
class MessageBox;
class ProgressDialog;
class QuitDialog;
class Random_Change_Manager;
class WinDialog;

// The Mindi table's wiring: every object of the table scene that GameManager moves, shows or
// reads, made by buildOnlineGameScene (table/online_game_scene.cpp) and filled in there in one
// place. GameManager plays with them; any may be absent, and what needs an absent one does
// nothing.
struct TableSceneObjects {
    Deck* mCardsDeck = nullptr;
    engine::Node* mDeck = nullptr;
    engine::Node* mDeckImage = nullptr;
    engine::Node* mPlayerTarget = nullptr;
    engine::Node* mLeftPlayerTarget = nullptr;
    engine::Node* mTopPlayerTarget = nullptr;
    engine::Node* mRightPlayerTarget = nullptr;
    engine::Node* mYourPick = nullptr;
    engine::Node* mYourBase = nullptr;
    engine::Node* mYourDiscard = nullptr;
    engine::Node* mLeftDiscard = nullptr;
    engine::Node* mTopDiscard = nullptr;
    engine::Node* mRightDiscard = nullptr;
    engine::Node* mDiscardsParent = nullptr;
    engine::Node* mYourTurnGlow = nullptr;
    engine::Node* mLeftTurnGlow = nullptr;
    engine::Node* mTopTurnGlow = nullptr;
    engine::Node* mRightTurnGlow = nullptr;
    std::array<engine::Node*, 4> mHiddenCardPositions{};
    engine::Node* mYourChosenCardPosition = nullptr;
    engine::Node* mTrumpSuite = nullptr;
    engine::Image* mTrumpSuiteImg = nullptr;
    engine::Node* mTrumpOrigin = nullptr;
    engine::Node* mTrumpDest = nullptr;
    engine::Node* mOurHandsPanel = nullptr;
    engine::Node* mTheirHandsPanel = nullptr;
    engine::Node* mOurMindiPanel = nullptr;
    engine::Node* mTheirMindiPanel = nullptr;
    engine::Text* mOurHandScoreLbl = nullptr;
    engine::Text* mTheirHandScoreLbl = nullptr;
    engine::Text* mOurMindiScoreLbl = nullptr;
    engine::Text* mTheirMindiScoreLbl = nullptr;
    engine::ClipPlayer* mOurMindiAnimation = nullptr;
    engine::ClipPlayer* mTheirMindiAnimation = nullptr;
    engine::ClipPlayer* mMindiAnimation = nullptr;
    engine::ClipPlayer* mTheirMindiTextAnimation = nullptr;
    engine::ClipPlayer* mOurMindiCotAnimation = nullptr;
    engine::ClipPlayer* mTheirMindiCotAnimation = nullptr;
    engine::Node* mWinAnimations = nullptr;
    engine::ClipPlayer* mRewardCoinAnimation = nullptr;
    std::array<engine::Node*, 4> mCoinObjects{};
    engine::Node* mBetPosition = nullptr;
    engine::Text* mCoinText = nullptr;
    engine::Text* mModeText = nullptr;
    engine::Node* mDialogBG = nullptr;
    InfoDialog* mInfoDialog = nullptr;
    MessageBox* mMessageBox = nullptr;
    ProgressDialog* mProgressDialog = nullptr;
    QuitDialog* mQuitDialog = nullptr;
    WinDialog* mWinDialog = nullptr;
    LossDialog* mLossDialog = nullptr;
    engine::AudioSource* mAudioSource = nullptr;
    engine::AudioSource* mBGAudio = nullptr;
    std::vector<engine::AudioClip> mAudioClips;
    engine::Image* mProfilePic = nullptr;
    std::vector<engine::Picture> mProfilePics;
    engine::Node* Timeout = nullptr;
    engine::Node* GameOver = nullptr;
    engine::Node* Loading = nullptr;
    // The human's turn timer (its ring on the human's seat); shown while the human holds the turn.
    engine::Node* mTurnTimer = nullptr;
    // The sound toggle's two icons: sound on, sound off.
    engine::Node* mSoundOnIcon = nullptr;
    engine::Node* mSoundOffIcon = nullptr;
    // The table's opponent chooser and connection guard, when the scene has one.
    Random_Change_Manager* mRandomChangeManager = nullptr;
};
