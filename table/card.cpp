/*
 * Compares, names and toggles card records, and gives the two sorters a shared descending order.
 */
#include "table/card.h"

namespace {

char suitLetter(CardSymbols symbol) {
    switch (symbol) {
    case CardSymbols::Diamond: return 'D';
    case CardSymbols::Club: return 'C';
    case CardSymbols::Heart: return 'H';
    case CardSymbols::Spade: return 'S';
    case CardSymbols::None: break;
    }
    return 'N';
}

// Signs are turned round to put larger values first: an ace (14) against a ten gives -1, so the
// ace sorts ahead.
int descending(std::int32_t lhs, std::int32_t rhs) {
    if (lhs < rhs) return 1;
    if (lhs > rhs) return -1;
    return 0;
}

} // namespace

bool Card::compare(const Card* otherCard) const {
    return otherCard != nullptr && otherCard->mFaceValue == mFaceValue &&
           otherCard->mSymbol == mSymbol && otherCard->mValue == mValue;
}

std::string Card::toString() const {
    std::string name(1, suitLetter(mSymbol));
    // Uses the face number, not the rank, so the ace of spades is S1 and not S14.
    name += std::to_string(mFaceValue);
    return name;
}

bool Card::select() {
    if (mSelectable) state = !state;
    return state;
}

int RankSorter::Compare(const Card& lhs, const Card& rhs) const {
    return descending(lhs.mRank, rhs.mRank);
}

int SymbolSort::Compare(const Card& lhs, const Card& rhs) const {
    return descending(static_cast<std::int32_t>(lhs.mSymbol), static_cast<std::int32_t>(rhs.mSymbol));
}
