#pragma once
#include "ads/ad_reward_manager.h"
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/node.h"
#include "platform/routine.h"
#include "platform/ui.h"
#include "state/scene_values.h"
#include "state/statistics.h"
#include "table/card.h"
#include "table/expert_seats.h"
#include "services/constants_new.h"
#include "services/social_sdk.h"
#include "table/mindi.h"
#include "table/player.h"
#include "table/rules.h"
#include "table/table_game.h"
#include "table/table_scene_objects.h"

class CardObject;

// The controller of the Mindi table: seats, the first-turn draw, the deal, the turn cycle,
// tricks, both trump modes, the human's taps and the computer seats' play. The game itself is
// a rules::TableGame: this asks it for the legal moves, applies the move a tap or a computer
// seat makes, and plays out the events it returns with the game's pacing. Computer seats
// choose from their seat's view only.
class GameManager : public engine::ComponentOf<GameManager>, public GameManagerValues {
public:
    // ---- Constants ----
    static constexpr int YOU = rules::YOU;
    static constexpr int LEFT = rules::LEFT;
    static constexpr int TOP = rules::TOP;
    static constexpr int RIGHT = rules::RIGHT;
    static constexpr int NUM_OF_CARDS = rules::NUM_OF_CARDS;
    static constexpr int NUM_OF_PLAYERS = rules::NUM_OF_PLAYERS;
    static constexpr int CHOOSE_MODE = 1001;
    static constexpr int PLAY_MODE = 1002;
    static constexpr int CARD_DEAL = 0;
    static constexpr int CARD_DRAW_SOUND = 1;
    static constexpr int CARD_DROP_SOUND = 2;
    static constexpr int TRUMP_SET_SOUND = 3;
    static constexpr int MINDI_SOUND = 4;
    static constexpr int WIN_SOUND = 5;
    static constexpr int LOSS_SOUND = 6;
    static constexpr int COIN_JIGGLE = 7;
    static inline int CARD_DISTANCE = rules::CARD_DISTANCE;
    static inline std::string PROFILE_PIC = "profile";
    static constexpr int THRESHOLD = 10;
    static constexpr const char* TOTAL_WINS = "totalwins";
    static constexpr const char* WIN_STREAK = "streak";
    // Chips for a rewarded video watched to the end after a game.
    static constexpr int kRewardVideoChips = 500;
    // The key of the reward-closed subscriptions (one while enabled, one more per video asked).
    static constexpr char kOnRewardAdClosed[] = "onRewardAdClosed";

    // ---- Launch options (set by the application shell) ----
    // Plays the human seat as a patient player would (demos, soak runs, benchmarks).
    static inline bool sAutoplay = false;
    // Quit the run after this many scored games; 0 never.
    static inline int sQuitAfterGames = 0;

    // ---- Game state ----
    std::vector<Player> mPlayers;
    std::array<std::string, 4> playerNames;
    Player* mTurn = nullptr;
    Player* mFirstTurn = nullptr;
    std::vector<Card> mThrownCards;          // this trick's cards in play order, [0] led
    std::vector<engine::Node*> mDiscardPile; // the same cards as objects
    CardSymbols mHukumSuite = CardSymbols::None;
    Mindi mindi;
    bool mDealing = false;
    int mCurrentMode = 0;
    int mOurScore = 0, mTheirScore = 0;
    int mOurMindiScore = 0, mTheirMindiScore = 0;
    int mNumOfHands = 0;
    int mTotalWins = 0, mWinStreak = 0;
    // The previous trick of this game (each card's mPlayerID is its seat) and its winner, for a
    // look back; -1 before the first trick.
    std::vector<Card> mLastTrick;
    int mLastTrickWinner = -1;
    bool mCreatingNewGame = false;
    bool mIsSoundEnabled = true;
    int mInterAdCount = 0;
    bool rewardAdWatched = false;
    int mProfileIndex = 0;

    // Guards of the table's own. From the last trick of a game to the end of the next deal no
    // card can be played and no computer turn starts.
    bool mGameOver = false;
    // Games scored at this table visit.
    int mGamesScored = 0;
    // The player is leaving the table: nothing more is dealt, played or shown.
    bool mLeaving = false;

    // ---- The scene's objects, placed and filled in by buildOnlineGameScene ----
    TableSceneObjects scene;

    // ---- Watchers (tests, tools); the table works without them ----
    // A card is about to leave a seat's hand for the table (the hand still holds it).
    std::function<void(const Player& seat, const Card& card)> onCardPlayed;
    // A game has ended; the score card is due.
    std::function<void()> onGameOver;

    // ---- Lifecycle ----
    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;

    // ---- Seats, turns, new games ----
    Player& you() { return mPlayers[YOU]; }
    bool isYourTurn() const { return mTurn && mTurn->mPlayerPosition == YOU; }

    // ---- The human's play ----
    void onCardClicked(engine::Node* card);
    void selectEligibleCards();
    // The human's turn is settled: a tap on a bright card of the hand plays it.
    bool isYourTurnSettled() const;
    // The human, first in hide mode, has to pick the card to hide.
    bool isAskingToHide() const;

    // ---- Sound ----
    void onSoundSettingChanged();

    // ---- Scoring and the end of a game ----
    // The result dialogs' buttons (and the back key): close, ask for an interstitial, next game.
    void closeWinDialog();
    void closeLoseDialog();
    // The OK of the refill message: the deal it held back starts.
    void onCloseMessageBox();
    // Rewarded video after a game.
    void showRewardAd();
    // The table's "+500" button: a rewarded video that pays 500 chips at once, saved and
    // flushed, with no new game.
    void Coin500();
    static constexpr int kCoin500Chips = 500;

    // ---- Chips on the table ----
    // The chips sliding onto the table at the start of a game; once per game.
    engine::Routine placeYourChips();

    // ---- Dialogs and leaving the table ----
    void ShowQuite();
    void dontQuit();
    // Leave the table: the game in progress is abandoned, the wallet and statistics stored.
    void quitGame();
    void OkExite();
    // Straight to the lobby (the connection-lost panel), storing the wallet first.
    void exit();

    // ---- Profiles of a player who came through the social login ----
    // Seat pictures: the server's "?width=122&height=122" asks no more; larger ones are refused.
    static constexpr int kSeatPictureSide = 122;
    static constexpr size_t kMaxPictureBytes = size_t{1024} * 1024;
    static constexpr int kMaxPictureSide = 1024;

    // ---- The game in play ----
    const rules::TableGame& tableGame() const { return mTable; }
    // Which seats the expert plays, and its decisions.
    ExpertSeats mExperts;
    // The card hint lit a card during this game: the game counts with the hinted ones.
    bool mHintShownThisGame = false;

private:
    // ---- Pace ----
    // The player's game speed (1, 1.5 or 2): the computers' pauses, the card flights and the
    // pauses between tricks are divided by it. Our own factor, not the engine's time scale,
    // which the connection guard owns; the turn timer does not read it.
    double mSpeed = 1.0;
    double paced(double seconds) const { return mSpeed > 0 ? seconds / mSpeed : seconds; }

    // ---- Game state ----
    bool mPlacedAlready = false;
    bool mTrumpSet = false;
    RankSorter mRankSorter;
    // Tens our team took this game with a trick won by cutting with a trump (statistics).
    int mOurTrumpTens = 0;
    int mIsLaunchGame = 0;
    int mTensCollected = 0;
    bool mClearGlow = false;
    // Between a hide-mode reveal on the human's turn and the re-check of the hand.
    bool mAwaitingEligibility = false;
    // While the human's hidden card flies to its place.
    bool mHiding = false;
    // The last game's statistics, stored with the wallet and "totalwins" by the next save.
    std::optional<statistics::GameRecord> mUnsavedGame;
    // The run ends once the table has been left (the launch option's last game was scored).
    bool mQuitWhenLeft = false;

    // ---- Seats, turns, new games ----
    engine::Routine playAITurn(double delay);
    void createNewGame();
    void initPlayers();
    void resetPlayers();
    void initDiscardAngles();
    void initiateGamePlay();
    void setTurn(Player* player, bool showGlow);
    void setYourTurn(bool showGlow);
    void clearAllGlows();
    engine::Routine changeTurn();
    void setFirstTurn();

    // ---- First-turn draw and deal ----
    void dealCard(Player* player, engine::Node* card);
    void onRotationComplete(engine::Node* go);
    engine::Routine dealACardToAllPlayers();
    engine::Node* getUniqueCard(std::vector<Card>& pickedCards);
    void decideWhoGetsTheFirstTurn(std::vector<Card> pickedCards);
    void showInfoDialog(const std::string& message);
    engine::Routine hideDialog(int p);
    engine::Routine dealCards(double delay);
    engine::Node* createCard();
    void dealToPlayer(Player* player, engine::Node* cardObj, double duration, bool showCard);
    void onCardDealComplete(engine::Node* go);
    void rotateCard(engine::Node* go);
    void onOpponentCardThrow(engine::Node* go, engine::Node* parent);
    void onOpponentCardDealComplete(engine::Node* go, engine::Node* parent);

    // ---- Tricks ----
    // The score after a trick, as the table game counted it.
    void setScore(const rules::GameScore& score);
    void addToDiscardPile(engine::Node* cardObj);
    engine::Routine decideTheWinner();
    engine::Routine clearDiscardPile(Player* player, int mindiCount);
    engine::Routine showMindiWonAnimation(int mindiCount, Player* player);
    void updateScores();

    // ---- The human's play ----
    void sort();
    void onCardCliked(engine::Node* cardObj);
    void discardCard(engine::Node* cardObj);
    void deselectAllCards();
    engine::Routine sortAndSwapCardPositions();

    // ---- Computer players ----
    void throwAICard(engine::Node* cardObj);
    // The computer's picks as the log tells them (the choice itself is rules::computerChoice).
    void logComputerChoice(const rules::SeatView& view, const rules::ComputerChoice& choice) const;
    // The expert's card once its decision is in (the fixed choice's when it has none), logged
    // as the fixed choice's is; a card that fixes the trump in cut mode sets it.
    engine::Node* takeExpertCard(const rules::SeatView& view, engine::Node* fallback);

    // ---- Trump ----
    void setTrumpSuite(engine::Node* chosenCard);
    engine::Routine hideCard(engine::Node* cardObj);
    engine::Routine requestForHiddenCard();
    engine::Routine hideTrumpCard();
    engine::Routine showTrumpSetAnimation(double delay, bool decideWinner);

    // ---- Sound ----
    void playSound(int whichSound);
    void playBGAudio();
    void getSoundSettings();
    void saveSoundPreferences();

    // ---- Scoring and the end of a game ----
    // Decides the result, shows its dialog and settles the prize and the statistics.
    void showScoreCard();
    // Wallet and statistics to the store, flushed.
    void saveTableStats();
    // Statistics and the avatar from the store.
    void loadTableStats();
    void onRewardAdCompleted();
    void onRewardAdClosed();
    engine::Routine rewardChips();
    void onStopRewardAnimation(engine::ClipPlayer& clip);
    void showInterstitialAds();

    // ---- Dialogs and leaving the table ----
    // The back key: result dialogs first, then the quit dialog toggles.
    void onBack();
    void loadTitleScene();

    // ---- Profiles of a player who came through the social login ----
    void FBUserInfoAPIcallback(const social::GraphResult& result);
    void onOtherPlayersJoined(const std::string& text);
    // Downloads and shows a seat's picture beside the game.
    engine::Routine loadImage(int seat);
    void showProgress(const std::string& message);
    // Deals only once the social network and the game server have both answered.
    void getFBUserInfo();
    // A player logged in to the social network sits with their own picture, at any table.
    void showOwnSocialPicture();
    // Until the profiles come, the seats and the team labels name nobody.
    void showSeatsWaiting();
    // The team labels and the result dialogs' say who sits at the seats now.
    void followSeatNames();
    void updateLocalPlayerInfo();
    void fetchOtherPlayers();
    void updateOtherPlayerInfo(Player& player);
    // The player's own record by the local id; then fetchOtherPlayers. Nothing calls it yet.
    void getGuestUserInfo();
    void onGuestUserInfoRecvd(const std::string& text);
    void hideProgress();
    // After every computer card: the turn timer starts its count again.
    void resetTurnTimer();
    // After every computer card: the connection probe of city tables.
    void internetChack();

    // ---- Set when the scene starts ----
    // Rotation of a played card per seat.
    engine::Vec3 mYourAngle{}, mLeftAngle{}, mRightAngle{}, mTopAngle{};
    // The trump indicator's current picture.
    engine::Picture sprite;

    // ---- The purse ----
    // An empty purse is refilled before a deal; true when the deal must wait for the OK.
    bool refillEmptyPurse();

    // ---- Helpers ----
    static CardObject* cardOf(const engine::Node* n);
    Player* playerAt(int seat) { return seat >= 0 && seat < int(mPlayers.size()) ? &mPlayers[size_t(seat)] : nullptr; }
    engine::Node* seatTarget(int seat) const;
    engine::Node* turnGlow(int seat) const;

    // Applies a move to the table game; the trick's result waits for decideTheWinner. Returns
    // the events, none when the table game refused the move.
    std::vector<rules::Event> applyMove(const rules::Move& move);
    // The deal just made, in the order it was dealt, to the table game.
    void applyDeal();
    rules::TableGame::Options tableOptions(int firstTurn) const;
    engine::Routine leaveAfter(double seconds);
    void showTurnTimer(bool on);
    void hideWinAnimation();
    void showSoundIcon();
    void destroyCard(engine::Node* card);
    void clearTable();
    void playClip(engine::ClipPlayer* clip);
    engine::Routine keepDrawing(engine::ClipPlayer* clip);
    void showGlow(engine::Node* glow, bool on);
    static void setShown(engine::Node* n, bool on);
    void notifyCardPlayed(const Player& seat, engine::Node* card);
    bool networkReachable() const;

    rules::TableGame mTable;
    // The last card's trick result and game end, shown 0.5 s after the fourth card.
    std::optional<rules::Event> mTrickWon;
    bool mGameOverDue = false;
    AdRewardManager::GrantHandle coin500Grant_;
    engine::Routines routines;  // last: its routines never outlive what they use
};

static_assert(GameManager::CUT_MODE == rules::CUT_MODE && GameManager::HIDE_MODE == rules::HIDE_MODE);
