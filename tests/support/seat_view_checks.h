#pragma once
// Two seat views compared field by field: everything a seat sees of a table game.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "table/seat_view.h"
#include "table/table_game.h"

namespace tabletest {

// Same cards in the same order, each put down by the same seat.
inline bool sameCardList(std::span<const Card> a, std::span<const Card> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Card& x, const Card& y) {
        return rules::sameCard(x, y) && x.mPlayerID == y.mPlayerID;
    });
}

inline void expectSameView(const rules::SeatView& a, const rules::SeatView& b) {
    EXPECT_TRUE(sameCardList(a.hand, b.hand));
    EXPECT_EQ(a.handSizes, b.handSizes);
    EXPECT_EQ(a.phase, b.phase);
    EXPECT_EQ(a.toMove, b.toMove);
    EXPECT_EQ(a.hider, b.hider);
    EXPECT_EQ(a.trumpHidden, b.trumpHidden);
    EXPECT_EQ(a.ownHiddenCard.has_value(), b.ownHiddenCard.has_value());
    EXPECT_EQ(a.trump, b.trump);
    EXPECT_EQ(a.mustTrump, b.mustTrump);
    EXPECT_EQ(a.revealedBy, b.revealedBy);
    EXPECT_TRUE(sameCardList(a.current.played(), b.current.played()));
    ASSERT_EQ(a.tricks.size(), b.tricks.size());
    for (std::size_t t = 0; t < a.tricks.size(); ++t) {
        EXPECT_TRUE(sameCardList(a.tricks[t].played(), b.tricks[t].played())) << "trick " << t;
        EXPECT_EQ(a.tricks[t].winner, b.tricks[t].winner) << "trick " << t;
    }
    EXPECT_EQ(a.score.mOurScore, b.score.mOurScore);
    EXPECT_EQ(a.score.mOurMindiScore, b.score.mOurMindiScore);
    EXPECT_EQ(a.score.mTheirMindiScore, b.score.mTheirMindiScore);
    EXPECT_EQ(a.score.mNumOfHands, b.score.mNumOfHands);
}

} // namespace tabletest
