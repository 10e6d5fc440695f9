#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "table/card.h"
#include "table/rules.h"

// What one seat at a Mindi table may know, and nothing more: its own hand, the first-turn
// draw, every card played and by whom, the trump once it is known, that a card lies hidden and
// by whom, the score. It holds no other seat's hand, so a player that decides from a SeatView
// cannot peek. Made by rules::TableGame::view(seat); standalone so a computer player can
// include it alone.
namespace rules {

// The seat that makes the chance moves (the first-turn draw and the deal).
inline constexpr int CHANCE = NUM_OF_PLAYERS;
// No seat: nobody is to move (the game is over), or a seat that does not exist yet.
inline constexpr int NO_SEAT = -1;

enum class Phase : std::int32_t {
    Draw,  // the first-turn draw is due (once per table visit, before its first game)
    Deal,  // the deal is due
    Hide,  // hide mode: the first player hides a card
    Play,  // tricks
    Over,  // 13 tricks played, or a team holds all the mindis
};

// One trick: cards in play order, element 0 the led card, each card's mPlayerID its seat.
struct Trick {
    int leader = YOU;
    std::array<Card, NUM_OF_PLAYERS> cards{};
    int count = 0;
    int winner = NO_SEAT;  // NO_SEAT while the trick is on the table
    int mindiCount = 0;

    std::span<const Card> played() const { return {cards.data(), std::size_t(count)}; }
    bool empty() const { return count == 0; }
};

struct SeatView {
    int seat = YOU;
    int gameMode = CUT_MODE;
    int numOfDeck = 1;            // packs in the shoe the deal came from
    Phase phase = Phase::Draw;
    int toMove = CHANCE;          // a seat, CHANCE, or NO_SEAT once the game is over
    int firstTurn = NO_SEAT;      // the game's first player, once drawn or given
    std::vector<Card> drawCards;  // this game's first-turn draw, seat order; empty when it had none

    std::vector<Card> hand;       // this seat's cards in hand order (deal order, a revealed card last)
    std::array<int, NUM_OF_PLAYERS> handSizes{};

    // Hide mode: the seat that hid a card (NO_SEAT before it has, and always in cut mode).
    int hider = NO_SEAT;
    bool trumpHidden = false;        // the hidden card still lies face down
    std::optional<Card> ownHiddenCard;  // the hider's own view: the card it hid, while hidden
    std::optional<Card> revealedCard;   // the hidden card, once revealed (every seat saw it)
    int revealedBy = NO_SEAT;           // the seat whose turn brought it out

    CardSymbols trump = CardSymbols::None;  // None while not fixed (or still hidden)
    int trumpFixedBy = NO_SEAT;             // the seat whose turn fixed it
    int trumpTrick = -1;                    // the trick in which it was fixed
    // This seat brought the trump out this turn: it must play a trump if it holds one.
    bool mustTrump = false;

    std::vector<Trick> tricks;  // completed tricks of this game, oldest first
    Trick current;              // the trick on the table
    GameScore score;
    bool won = false;           // once over: our team (seats 0 and 2) won
};

} // namespace rules
