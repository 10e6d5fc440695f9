/*
 * Decides a trick by scanning for the highest trump and, when no trump was played, the highest
 * card of the led suit, counting the tens on the way.
 */
#include "table/mindi.h"

namespace {

// Position of the highest-ranked card of a suit, the earliest among equals.
std::optional<std::size_t> highestOfSuit(std::span<const Card> cards, CardSymbols suit) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (cards[i].mSymbol != suit) continue;
        if (!best || cards[i].mRank > cards[*best].mRank) best = i;
    }
    return best;
}

} // namespace

std::optional<std::size_t> Mindi::decideWinningIndex(std::span<const Card> cards, int& mindiCount) const {
    mindiCount = 0;
    for (const Card& card : cards)
        if (card.mRank == 10) ++mindiCount;
    // The count is already set here, so an empty list reports zero, and cards[0] below is sure to
    // exist.
    if (cards.empty()) return std::nullopt;
    if (auto trump = highestOfSuit(cards, mTrumpSymbol)) return trump;
    return highestOfSuit(cards, cards[0].mSymbol);
}

Card Mindi::decideWinningCard(std::span<const Card> cards, int& mindiCount) const {
    const auto index = decideWinningIndex(cards, mindiCount);
    return index ? cards[*index] : Card{};
}
