#pragma once
#include <array>
#include <cstdint>
#include <string>


// Suit of a Mindi card; None also means "no trump chosen yet".
enum class CardSymbols : std::int32_t {
    Diamond = 0,
    Club = 1,
    Heart = 2,
    Spade = 3,
    None = 4,
};

// Rank name of a Mindi card; None is the joker, which no deck makes.
enum class FaceCards : std::int32_t {
    Two = 2,
    Three = 3,
    Four = 4,
    Five = 5,
    Six = 6,
    Seven = 7,
    Eight = 8,
    Nine = 9,
    Ten = 10,
    Jack = 11,
    Queen = 12,
    King = 13,
    Ace = 14,
    None = 15,
};

// The record every card at the Mindi table carries: suit, rank and values, plus the few
// flags the table changes while playing. mRank decides every comparison (ace 14).
struct Card {
    CardSymbols mSymbol = CardSymbols::None;
    FaceCards mFaceCard = FaceCards::None;
    std::int32_t mDeck = 0;       // pack index in the shoe
    std::int32_t mValue = 0;      // 2..10, 10 for J Q K A, -5 joker
    std::int32_t mFaceValue = 0;  // 2..10, J 11, Q 12, K 13, A 1, joker -5
    std::int32_t mRank = 0;       // 2..10, J 11, Q 12, K 13, A 14, joker -5
    bool mIsFaceVisible = true;
    bool mIsFaceUpdated = false;
    bool mIsDeckCard = false;
    bool mIsPlayerCard = false;   // only these react to the human's tap
    bool mIsDraggable = true;
    bool mIsDiscardCard = false;  // never turned face up on arrival in the hand
    bool mSelected = false;       // dimmed: not playable this turn
    // Raising a card by tapping is switched off for the whole table.
    static inline bool mSelectable = false;
    std::int32_t mPlayerID = 0;   // seat that put the card on the table
    bool state = false;           // raised/lowered, toggled by select()

    // Layout leftovers of the card template; no rule reads them.
    std::int32_t mDepth = 0;
    float mX = 0.0f;
    float mY = 0.0f;
    std::int32_t mIndex = 0;
    bool mOpenCard = false;
    std::array<float, 3> mPlayLocation{};
    std::array<float, 3> mAngle{};

    // Same face number, suit and value; the pack is ignored. A missing card never matches.
    bool compare(const Card* otherCard) const;
    bool compare(const Card& otherCard) const { return compare(&otherCard); }

    // First letter of the suit's name and the face number: "H10", "S1", "C12".
    std::string toString() const;

    // Gated by mSelectable: while that is off, returns state and changes nothing.
    bool select();

    bool isJoker() const { return false; }
};

// Highest mRank first. Compare returns -1, 0 or 1 like a list comparer; operator() makes
// it a less-than for std::sort (not stable: equal ranks come out in any order).
struct RankSorter {
    int Compare(const Card& lhs, const Card& rhs) const;
    bool operator()(const Card& lhs, const Card& rhs) const { return Compare(lhs, rhs) < 0; }
};

// Highest mSymbol first: Spade, Heart, Club, Diamond.
struct SymbolSort {
    int Compare(const Card& lhs, const Card& rhs) const;
    bool operator()(const Card& lhs, const Card& rhs) const { return Compare(lhs, rhs) < 0; }
};
