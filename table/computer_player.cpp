/*
 * Plays computer seats on the rules engine without any scene, and makes the random draws and deals
 * such games need. Each turn the game yields a view for the seat to move, the view becomes a move,
 * and the game applies it.
 */
#include "table/computer_player.h"

#include <algorithm>

#include "table/deck_codes.h"

namespace rules {

ComputerChoice computerChoice(const SeatView& view) {
    const std::span<const Card> table = view.current.played();
    if (!view.mustTrump) return chooseComputerCard(view.hand, table, view.trump, view.gameMode);
    // Only the card is filled in: the hidden card has just been revealed, so there is nothing left
    // to call for.
    ComputerChoice choice;
    choice.card = chooseAfterReveal(view.hand, table, view.trump);
    return choice;
}

Move computerMove(const SeatView& view) {
    if (view.phase == Phase::Hide) {
        const auto pick = drawHiddenCardIndex(view.hand.size());
        // The pick is a position in the hand, turned into a card here; without a pick a blank card
        // goes into the move.
        return Move::hide(view.seat, pick ? view.hand[*pick] : Card{});
    }
    const ComputerChoice choice = computerChoice(view);
    if (choice.requestHiddenCard) return Move::reveal(view.seat);
    return Move::play(view.seat, choice.card ? view.hand[*choice.card] : Card{});
}

void playComputerMoves(TableGame& game, std::vector<Event>* events) {
    std::vector<Event> scratch;
    SeatView view;
    while (game.toMove() != CHANCE && !game.isOver()) {
        scratch.clear();
        game.view(game.toMove(), view);
        // A refused move ends the loop, as the same position would otherwise come round again.
        if (!game.apply(computerMove(view), events ? *events : scratch)) return;
    }
}

Move randomDraw(int numOfDeck) {
    const int count = std::max(numOfDeck, 1) * CARDS_PER_PACK;
    const std::vector<std::size_t> order = shuffleOrder(std::size_t(count));
    std::vector<Card> picked;
    // Walks the shuffled shoe from the top and skips repeated faces, so it may look at more cards
    // than it keeps.
    for (std::size_t k = 0; k < order.size() && picked.size() < std::size_t(NUM_OF_PLAYERS); ++k) {
        const Card card = cardAtShoeIndex(int(order[k]));
        if (!repeatsDrawnFace(picked, card)) picked.push_back(card);
    }
    return Move::draw(std::move(picked));
}

// At least one pack is used, because dealHands gives empty hands for none.
Move randomDeal(int numOfDeck) { return Move::deal(dealHands(std::max(numOfDeck, 1))); }

TableGame playRandomGame(TableGame::Options options) {
    TableGame game(options);
    if (game.phase() == Phase::Draw) game.apply(randomDraw(game.options().numOfDeck));
    game.apply(randomDeal(game.options().numOfDeck));
    playComputerMoves(game);
    return game;
}

} // namespace rules
