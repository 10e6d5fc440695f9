#pragma once
#include <array>
#include <vector>

#include "table/card.h"
#include "table/rules.h"

// A whole Mindi game played by four computer seats with nothing but the rules: for soak tests,
// benchmarks and balancing. No scene, no waits.
namespace rules {

struct PlayoutTrick {
    int leader = YOU;
    std::array<Card, 4> cards{};  // in play order; each card's mPlayerID is its seat
    int winner = YOU;
    int mindiCount = 0;
    int revealedBy = -1;          // hide mode: the seat whose turn brought the hidden card out
    int trumpFixedBy = -1;        // the seat whose turn fixed the trump in this trick
};

struct PlayoutRecord {
    int gameMode = CUT_MODE;
    int firstTurn = YOU;
    std::array<std::vector<Card>, 4> dealt;  // hands as dealt, deal order
    int hider = -1;                          // hide mode: the first player
    Card hiddenCard{};
    CardSymbols hukumSuite = CardSymbols::None;  // the game's trump; None if never fixed
    int trumpTrick = -1;                     // trick in which the trump was fixed
    std::vector<PlayoutTrick> tricks;
    GameScore score;
    bool won = false;
    bool stalled = false;                    // a seat had no card to play: a rules fault
};

// Plays the dealt hands to the end. In hide mode the first player hides a card drawn with
// engine::Random; it is revealed the first time a seat cannot follow suit (or, still hidden,
// has to be led by its owner when nothing else is left).
PlayoutRecord playOutGame(int gameMode, int firstTurn, std::array<std::vector<Card>, 4> hands);

// Deals from a fresh shoe of numOfDeck packs (the same draws as the table's deck) and plays.
PlayoutRecord playRandomGame(int gameMode, int numOfDeck, int firstTurn);

} // namespace rules
