#pragma once
#include <cstddef>
#include <optional>
#include <span>

#include "table/card.h"

// The trick rule: the highest trump wins, else the highest card of the led suit. Cards that
// neither follow nor trump never win.
class Mindi {
public:
    // Kept between games; before a trump is fixed every card follows the led suit, so an
    // old value cannot change a winner.
    CardSymbols mTrumpSymbol = CardSymbols::Diamond;

    void setTrumpSuite(CardSymbols trumpSuite) { mTrumpSymbol = trumpSuite; }

    // cards in play order, element 0 the led card. mindiCount receives the number of tens.
    // An empty list gives a default record and no mindis.
    Card decideWinningCard(std::span<const Card> cards, int& mindiCount) const;

    // Same rule, as the position in cards so the table can find its card object. Among equal
    // cards (more than one pack) the one played first wins.
    std::optional<std::size_t> decideWinningIndex(std::span<const Card> cards, int& mindiCount) const;
};
