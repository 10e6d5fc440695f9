/*
 * Turns the facts of a run into answers: whether a guess counts, what it scores, how lives move,
 * which message and achievements follow. Each function works from its arguments alone and keeps
 * nothing, so callers may ask in whatever order suits them and must store or show the result
 * themselves.
 */
#include "highlow/rules.h"
#include "platform/text_util.h"

#include <algorithm>

namespace highlow {

bool isCorrectGuess(Result guess, Result actual, bool devCheats) {
    return devCheats || actual == Result::Equal || guess == actual;
}

int scoreMultiplier(int combo, int level) {
    // The level sets the base and a long combo adds one to it: combo 11 gives 2 at level 4 and 3
    // at level 5.
    const int base = level >= 5 ? 2 : 1;
    return combo >= 11 ? base + 1 : base;
}

bool earnsExtraLife(int combo, int lives, int cardsLeft) {
    // Zero also passes the remainder test, so the guess must be counted before asking, as
    // ScoreManager does.
    return combo % kExtraLifeEvery == 0 && lives <= 2 && cardsLeft >= 1;
}

int livesAfterWrite(int current, int value) { return value <= kMostLives ? value : current; }

bool outOfLives(int lives) { return lives <= 2; }

// Out-of-range levels are pulled in: level 0 gives one suit and 13 cards, level 6 gives four suits
// and 52.
int suitsForLevel(int level) { return std::clamp(level, 1, kMostSuits); }
int cardsForLevel(int level) { return 13 * suitsForLevel(level); }

WinningsMessage winningsMessage(int coins) {
    WinningsMessage m;
    if (coins <= 0) {
        m.count = "You Have Not Recived Any Coin";
        m.tryAgain = true;
    } else {
        m.recive = "You Have Recived ";
        m.count = engine::groupDigits(coins) + " Chips";
        m.collect = true;
    }
    return m;
}

std::vector<const char*> achievementsForLevel(int completedLevel, int livesLeft) {
    std::vector<const char*> out;
    switch (completedLevel) {
    case 1: out.push_back("achievement_your_first_suit"); break;
    case 2: out.push_back("achievement_halfway_there"); break;
    case 3: out.push_back("achievement_time_for_a_deck"); break;
    case 4: out.push_back("achievement_luck_or_skill"); break;
    default: break;
    }
    if (livesLeft == 1) out.push_back("achievement_close_call");
    return out;
}

const char* achievementForRetry(int retries) { return retries == 10 ? "achievement_retry_retry_retry" : nullptr; }

std::vector<const char*> achievementsForCorrectGuess(Result compared, const CardNew& previous, const CardNew& current) {
    std::vector<const char*> out;
    if (compared == Result::Equal) out.push_back("achievement_dont_panic");
    if ((previous.rank == Rank::King && current.rank == Rank::Ace) ||
        (previous.rank == Rank::Three && current.rank == Rank::Two))
        out.push_back("achievement_risk_and_reward");
    return out;
}

// Cards of the same rank count for neither side. Two below and two above is a tie and gives
// Higher, as does an empty pile.
Result autoplayGuess(const CardNew& last, const std::vector<CardNew>& undealt) {
    int below = 0, above = 0;
    for (const CardNew& c : undealt) {
        if (int(c.rank) < int(last.rank)) ++below;
        else if (int(c.rank) > int(last.rank)) ++above;
    }
    return below > above ? Result::Lower : Result::Higher;
}

} // namespace highlow
