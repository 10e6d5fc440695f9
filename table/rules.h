#pragma once
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "table/card.h"

// The Mindi table's rules as plain functions over card records. The table controller asks
// them and animates the answer. Hands and tables are spans of records in hand order / play
// order (element 0 of a table is the led card); answers are positions in those spans so the
// controller can find its card objects.
namespace rules {

// ---- Seats, modes and fixed numbers ----

inline constexpr int YOU = 0;
inline constexpr int LEFT = 1;
inline constexpr int TOP = 2;   // the human's partner
inline constexpr int RIGHT = 3;
inline constexpr int NUM_OF_PLAYERS = 4;
inline constexpr int NUM_OF_CARDS = 13;  // cards per hand, tricks per game
inline constexpr int CUT_MODE = 101;
inline constexpr int HIDE_MODE = 102;    // any mode other than CUT_MODE plays by these rules
inline constexpr int CARD_DISTANCE = 70;
inline constexpr int MINDI_RANK = 10;
inline constexpr int ALL_MINDIS = 4;

bool isOurTeam(int seat);  // YOU and TOP
int partnerOf(int seat);
int nextSeat(int seat);    // 0, 1, 2, 3, 0

bool isMindi(const Card& card);
int countMindis(std::span<const Card> cards);

// ---- The human's turn ----

// Which cards of the human's hand may be played.
struct EligibleCards {
    // False: leave every card's dimming as it is (all bright at the start of a turn).
    // True: dimmed[i] is the new state of hand card i.
    bool applyDimming = false;
    std::vector<bool> dimmed;
    // Hide mode with the trump still hidden: reveal the hidden card first, then ask again.
    bool requestHiddenCard = false;
    // The check used up mTrumpSet: set it false.
    bool clearTrumpSet = false;

    bool isPlayable(std::size_t i) const { return !applyDimming || i >= dimmed.size() || !dimmed[i]; }
};

// hand: the human's cards; thrownCards: the table. trumpSet: the trump was fixed during this
// turn (after a reveal the human must trump if able).
// A hider in hide mode who must lead with an empty hand is told to call for the reveal too.
EligibleCards eligibleCards(std::span<const Card> hand, std::span<const Card> thrownCards, int gameMode,
                            CardSymbols hukumSuite, bool trumpSet);

// Cut mode: the played card fixes the trump when none is fixed and it leaves the led suit
// (the led card is the played one when leading, which never fixes).
bool fixesTrump(int gameMode, CardSymbols hukumSuite, const Card& played, const Card& ledCard);

// Hand order: suit groups in the order each suit first occurs, larger groups first (equal
// sizes keep that order), ranks ascending inside a group (equal ranks keep their order).
// Element k of the result is the hand position of the card that goes to position k.
std::vector<std::size_t> sortOrder(std::span<const Card> hand);
void sortHand(std::vector<Card>& hand);

struct HandPosition {
    float x = 0.0f;
    float y = 0.0f;
};
// Local position of card i of a laid-out hand of n cards; z stays the anchor's z.
// x = 60 + 30 * (13 - n) + 70 * i, y = anchor y + 75: a full hand spans 60 to 900.
HandPosition handCardPosition(int handSize, int position, float targetLocalY);
// Where the deal sends the human's next card when cardsInHand are already there.
HandPosition dealCardPosition(int cardsInHand, float targetLocalY);

// ---- Computer players ----
// Hands in deal order. Highest and lowest go by mRank; among equals the earliest in the hand.
// Every choice is absent for an empty hand.

// No trump: the highest card. Trump fixed: of the non-trumps, the highest, or the lowest one
// when the highest is a ten; only trumps: the lowest card.
std::optional<std::size_t> getHighestCard(std::span<const Card> hand, CardSymbols hukumSuite);
// The lowest card of the hand, trumps included.
std::optional<std::size_t> getLowestCard(std::span<const Card> hand);
// The highest card when it is J, Q, K or A, else the lowest card.
std::optional<std::size_t> pickLeadingCard(std::span<const Card> hand, CardSymbols hukumSuite);
// probableCards: the seat's cards of the led suit; answer is a position in probableCards.
std::optional<std::size_t> getLeadingCardsFollower(std::span<const Card> probableCards,
                                                   std::span<const Card> thrownCards);
// Absent when the table is empty or the seat holds no card of the led suit.
std::optional<std::size_t> pickFollowingCard(std::span<const Card> hand, std::span<const Card> thrownCards);
// Lead on an empty table, else follow; absent when the seat must follow and cannot.
std::optional<std::size_t> pickBestProbableCard(std::span<const Card> hand, std::span<const Card> thrownCards,
                                                CardSymbols hukumSuite);
// The lowest card of the suit that first occurs last in the hand.
std::optional<std::size_t> getTrumpCard(std::span<const Card> hand);
// Cut mode: getTrumpCard, absent once a trump is fixed.
std::optional<std::size_t> pickTrumpCard(std::span<const Card> hand, CardSymbols hukumSuite);
// The lowest trump, or the lowest card when the hand holds no trump.
std::optional<std::size_t> getHukumCard(std::span<const Card> hand, CardSymbols hukumSuite);
std::optional<std::size_t> pickHukumCard(std::span<const Card> hand, CardSymbols hukumSuite);

// A whole computer turn's choice.
struct ComputerChoice {
    // Position in the hand of the card to play; absent when the reveal must come first.
    std::optional<std::size_t> card;
    // Hide mode, trump hidden and the seat cannot follow (or has nothing to lead): reveal the
    // hidden card, give it back to its owner, then chooseAfterReveal with the new hand.
    bool requestHiddenCard = false;
    // Cut mode: the card fixes the trump (setTrumpSuite with it and mTrumpSet = true).
    bool setsTrump = false;
    // The card is the lead or the follow (pickBestProbableCard), not a trump or discard.
    bool fromBestProbable = false;
};
ComputerChoice chooseComputerCard(std::span<const Card> hand, std::span<const Card> thrownCards,
                                  CardSymbols hukumSuite, int gameMode);
// After the reveal: the lowest trump (else the lowest card) when following; on an empty table
// (the hider left with only its returned card) the lead.
std::optional<std::size_t> chooseAfterReveal(std::span<const Card> hand, std::span<const Card> thrownCards,
                                             CardSymbols hukumSuite);

// ---- Hide mode ----

// The computer hider's pick: a position drawn with engine::Random over the whole hand.
std::optional<std::size_t> drawHiddenCardIndex(std::size_t handSize);
// The reveal takes the first seat, in seat order, that holds a hidden card; -1 when none does.
int firstSeatWithHiddenCard(std::span<const bool> hasHiddenCard);

// ---- First-turn draw ----

// A draw card is replaced when an earlier draw card has the same face number.
bool repeatsDrawnFace(std::span<const Card> picked, const Card& candidate);
// Draw cards in seat order: the first seat whose card has the face number of the highest
// rank; -1 for no cards.
int firstTurnSeat(std::span<const Card> drawCards);

// ---- Scoring ----

struct GameScore {
    int mOurScore = 0;        // tricks ("hands") of seats 0 and 2
    int mTheirScore = 0;
    int mOurMindiScore = 0;   // tens captured
    int mTheirMindiScore = 0;
    int mNumOfHands = 0;      // tricks completed

    // Credits one trick and its mindis to the winner's team.
    void setScore(int winnerSeat, int mindiCount);
    // 13 tricks played, or a team holds all the mindis.
    bool isGameOver() const;
    // Mindis decide, hands when mindis are level; a full tie is ours.
    bool isWon() const;
};

// A team holds all four mindis (the all-four celebration, the early end). With more than one
// pack a trick can carry the count past four, which still counts.
bool holdsAllMindis(int mindiScore);
bool isGameOver(int numOfHands, int ourMindiScore, int theirMindiScore);
bool isGameWon(int ourScore, int theirScore, int ourMindiScore, int theirMindiScore);

// Chips paid for a win at table index lvlcount (0 General ... 6 New York); 0 otherwise.
int prizeForTable(int lvlcount);

} // namespace rules
