#pragma once
// High-Low's numbers and judgements as small pure functions; the components ask them.
#include <string>
#include <vector>

#include "highlow/cards.h"

namespace highlow {

inline constexpr int kStartLives = 3;
inline constexpr int kMostLives = 3;
inline constexpr int kChipsPerCorrectGuess = 500;
inline constexpr int kDiamondsPerGame = 2;
inline constexpr int kMostSuits = 4;
inline constexpr int kExtraLifeEvery = 5;

// A guess is right when it names the comparison, on equal ranks whatever was pressed, or always
// with the development cheat.
bool isCorrectGuess(Result guess, Result actual, bool devCheats);

// Points of the next correct guess, from the combo count and the level it is made in.
int scoreMultiplier(int combo, int level);

// Every fifth guess in a row gives back a life, while one is missing and cards remain.
bool earnsExtraLife(int combo, int lives, int cardsLeft);

// Lives above the most are refused: the write leaves them as they were.
int livesAfterWrite(int current, int value);
// The run ends as soon as the lives are 2 or fewer, so a full set survives no wrong guess.
bool outOfLives(int lives);

int suitsForLevel(int level);
int cardsForLevel(int level);

// The two lines of the game-over screen and which buttons it offers.
struct WinningsMessage {
    std::string recive;  // first line
    std::string count;   // second line
    bool tryAgain = false;
    bool collect = false;  // collect and double collect
};
WinningsMessage winningsMessage(int coins);

// Achievement constants earned by the events of a run.
std::vector<const char*> achievementsForLevel(int completedLevel, int livesLeft);
const char* achievementForRetry(int retries);  // nullptr for none
std::vector<const char*> achievementsForCorrectGuess(Result compared, const CardNew& previous, const CardNew& current);

// What the autoplayer presses after `last`: Higher unless more of the undealt cards rank below it
// than above it.
Result autoplayGuess(const CardNew& last, const std::vector<CardNew>& undealt);

} // namespace highlow
