/*
 * Plays a whole four-seat game in one loop, asking the rule functions for each choice and
 * recording each finished trick. The hands array is the live state: cards leave it as they are
 * played. A trump change goes to both the local suit, which later choices read, and the Mindi
 * object, which decides the trick. Each winner leads next, until the score ends the game or a seat
 * has no card to play.
 */
#include "table/rules_playout.h"

#include <span>

#include "table/deck_codes.h"
#include "table/mindi.h"

namespace rules {

PlayoutRecord playOutGame(int gameMode, int firstTurn, std::array<std::vector<Card>, 4> hands) {
    // The second modulo handles negative seats: -1 stays -1, becomes 3 after the addition, and
    // ends as 3.
    firstTurn = ((firstTurn % NUM_OF_PLAYERS) + NUM_OF_PLAYERS) % NUM_OF_PLAYERS;
    PlayoutRecord record;
    record.gameMode = gameMode;
    record.firstTurn = firstTurn;
    // Copied before the hidden card is taken out, so the record keeps the full hands.
    record.dealt = hands;
    record.tricks.reserve(NUM_OF_CARDS);

    const bool cutMode = gameMode == CUT_MODE;
    bool hidden = false;
    if (!cutMode) {
        if (auto pick = drawHiddenCardIndex(hands[std::size_t(firstTurn)].size())) {
            auto& hiderHand = hands[std::size_t(firstTurn)];
            record.hider = firstTurn;
            record.hiddenCard = hiderHand[*pick];
            hiderHand.erase(hiderHand.begin() + std::ptrdiff_t(*pick));
            hidden = true;
        }
    }

    Mindi mindi;
    CardSymbols hukum = CardSymbols::None;
    int leader = firstTurn;

    while (!record.score.isGameOver()) {
        PlayoutTrick trick;
        trick.leader = leader;
        std::size_t played = 0;

        for (int k = 0; k < NUM_OF_PLAYERS; ++k) {
            const int seat = (leader + k) % NUM_OF_PLAYERS;
            auto& hand = hands[std::size_t(seat)];
            const std::span<const Card> table(trick.cards.data(), played);

            ComputerChoice choice = chooseComputerCard(hand, table, hukum, gameMode);
            if (choice.requestHiddenCard && hidden) {
                hukum = record.hiddenCard.mSymbol;
                mindi.setTrumpSuite(hukum);
                // The hider may be the seat now choosing, so the card must be back before
                // chooseAfterReveal reads the hand.
                hands[std::size_t(record.hider)].push_back(record.hiddenCard);
                hidden = false;
                trick.revealedBy = seat;
                trick.trumpFixedBy = seat;
                // A trick is stored only once complete, so the count so far is the current trick's
                // zero-based index.
                record.trumpTrick = int(record.tricks.size());
                choice.card = chooseAfterReveal(hand, table, hukum);
            }
            if (!choice.card) {
                record.stalled = true;
                break;
            }
            if (choice.setsTrump) {
                hukum = hand[*choice.card].mSymbol;
                mindi.setTrumpSuite(hukum);
                trick.trumpFixedBy = seat;
                record.trumpTrick = int(record.tricks.size());
            }

            Card card = hand[*choice.card];
            card.mPlayerID = seat;
            hand.erase(hand.begin() + std::ptrdiff_t(*choice.card));
            trick.cards[played++] = card;
        }
        if (record.stalled) break;

        int mindiCount = 0;
        const auto win = mindi.decideWinningIndex(std::span<const Card>(trick.cards.data(), played), mindiCount);
        // The winning index is a play position, not a seat: with leader 2, position 3 is seat 1.
        trick.winner = trick.cards[*win].mPlayerID;
        trick.mindiCount = mindiCount;
        record.score.setScore(trick.winner, mindiCount);
        record.tricks.push_back(trick);
        leader = trick.winner;
    }

    record.hukumSuite = hukum;
    record.won = record.score.isWon();
    return record;
}

PlayoutRecord playRandomGame(int gameMode, int numOfDeck, int firstTurn) {
    return playOutGame(gameMode, firstTurn, dealHands(numOfDeck));
}

} // namespace rules
