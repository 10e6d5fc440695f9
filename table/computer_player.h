#pragma once
#include <vector>

#include "table/seat_view.h"
#include "table/table_game.h"

// The table's own computer seats: the fixed choice of table/rules.h asked with nothing but
// what the seat may know. The hider's pick is drawn with engine::Random over its hand.
namespace rules {

// A computer seat's choice on its turn to play, as positions in view.hand: the card, or the
// call for the hidden card. Right after its own reveal (view.mustTrump) the seat trumps if it
// can, or leads with what it holds.
ComputerChoice computerChoice(const SeatView& view);

// The move a computer seat makes from its view; the view must be its turn (a hide or a play).
Move computerMove(const SeatView& view);

// Plays computer moves for every seat until the game is over or a chance move is due; the
// events go to `events` when given.
void playComputerMoves(TableGame& game, std::vector<Event>* events = nullptr);

// Chance outcomes drawn with engine::Random the way the table's deck draws them: a shoe of
// numOfDeck packs shuffled, then the top cards (a draw skips faces already drawn).
Move randomDraw(int numOfDeck);
Move randomDeal(int numOfDeck);

// A whole game of four computer seats on a random deal.
TableGame playRandomGame(TableGame::Options options);

} // namespace rules
