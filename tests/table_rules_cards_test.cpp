/*
 * Checks the card record, the text codes for a shoe of packs, and the shuffle and deal built on
 * them. Codes such as "q,d, 2" come from buildShoeCodes, decodeCard turns one into a Card, and
 * cardAtShoeIndex must reach the same card straight from its position. Short names such as "H10"
 * are how the tests write cards down. Tests that shuffle seed the shared engine::Random stream
 * first, so their results repeat and two runs can be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/random.h"
#include "table/card.h"
#include "table/deck_codes.h"

namespace {

// A name that does not parse fails the test but does not stop it: the caller then gets a default
// Card, so an empty optional is not read.
Card named(const char* name, int pack = 0) {
    auto card = rules::cardFromName(name, pack);
    EXPECT_TRUE(card.has_value()) << name;
    return card.value_or(Card{});
}

std::vector<Card> cards(std::initializer_list<const char*> names) {
    std::vector<Card> out;
    for (const char* n : names) out.push_back(named(n));
    return out;
}

// Puts one space between cards and none in front, so a whole order can be compared as a single
// string.
std::string names(const std::vector<Card>& list) {
    std::string out;
    for (const Card& c : list) out += (out.empty() ? "" : " ") + c.toString();
    return out;
}

TEST(RulesCard, FreshRecordFlags) {
    const Card card;
    EXPECT_TRUE(card.mIsFaceVisible);
    EXPECT_FALSE(card.mIsFaceUpdated);
    EXPECT_TRUE(card.mIsDraggable);
    EXPECT_FALSE(card.mIsPlayerCard);
    EXPECT_FALSE(card.mIsDiscardCard);
    EXPECT_FALSE(card.mSelected);
    EXPECT_FALSE(Card::mSelectable);
    EXPECT_FALSE(card.isJoker());
}

// Card::mSelectable is static and starts out false. In that state select() has to return state as
// it stands and must not flip it, so both starting values are tried.
TEST(RulesCard, SelectIsSwitchedOffWhileNotSelectable) {
    Card card;
    card.state = true;
    EXPECT_TRUE(card.select());
    EXPECT_TRUE(card.state);
    card.state = false;
    EXPECT_FALSE(card.select());
    EXPECT_FALSE(card.state);
}

TEST(RulesCard, CompareIgnoresPackOnly) {
    const Card tenOfHearts = named("H10", 0);
    // Pack 2 against pack 0 is still the same card to compare, while another suit or rank is not.
    // Code that must tell two copies apart has to check mDeck as well.
    const Card sameOtherPack = named("H10", 2);
    const Card tenOfSpades = named("S10");
    const Card nineOfHearts = named("H9");
    EXPECT_TRUE(tenOfHearts.compare(sameOtherPack));
    EXPECT_FALSE(tenOfHearts.compare(tenOfSpades));
    EXPECT_FALSE(tenOfHearts.compare(nineOfHearts));
    // The cast gives the null a Card pointer type. No card at all counts as different.
    EXPECT_FALSE(tenOfHearts.compare(static_cast<const Card*>(nullptr)));
}

TEST(RulesCard, NameRoundTripsForEveryCardOfAPack) {
    for (int i = 0; i < rules::CARDS_PER_PACK; ++i) {
        const Card card = rules::cardAtShoeIndex(i);
        const auto back = rules::cardFromName(card.toString());
        // Has to stop the test on failure, because the next lines dereference the optional. The
        // pack is not compared, as the name carries only suit and face value.
        ASSERT_TRUE(back.has_value()) << card.toString();
        EXPECT_TRUE(back->compare(card)) << card.toString();
        EXPECT_EQ(back->mRank, card.mRank) << card.toString();
    }
    // Rejected in turn: an unknown suit letter, a number above 13, and a suit letter with no
    // number.
    EXPECT_FALSE(rules::cardFromName("X5").has_value());
    EXPECT_FALSE(rules::cardFromName("H14").has_value());
    EXPECT_FALSE(rules::cardFromName("H").has_value());
}

TEST(RulesCard, RankSorterPutsHighestFirst) {
    const RankSorter sorter;
    const Card ace = named("S1"), king = named("S13"), two = named("D2");
    // -1 means the first card goes in front. The ace is written S1 but ranks 14, above the king's
    // 13, and two kings of different suits tie.
    EXPECT_EQ(sorter.Compare(ace, king), -1);
    EXPECT_EQ(sorter.Compare(king, ace), 1);
    EXPECT_EQ(sorter.Compare(king, named("H13")), 0);

    // By rank the sorted list reads 14, 13, 11, 10, 5, 2, so reversing it brings D2 to the front.
    std::vector<Card> list = cards({"H5", "S1", "D2", "C13", "H10", "S11"});
    std::sort(list.begin(), list.end(), sorter);
    EXPECT_EQ(list.front().mRank, 14);
    std::reverse(list.begin(), list.end());
    EXPECT_EQ(list.front().mRank, two.mRank);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                               [](const Card& a, const Card& b) { return a.mRank < b.mRank; }));
}

TEST(RulesCard, SymbolSortPutsSpadesFirst) {
    std::vector<Card> list = cards({"D5", "C5", "S5", "H5"});
    std::sort(list.begin(), list.end(), SymbolSort{});
    EXPECT_EQ(names(list), "S5 H5 C5 D5");
    // Cards of one suit tie whatever their rank, so std::sort may leave them in any order. The
    // list above avoids this with one card per suit.
    EXPECT_EQ(SymbolSort{}.Compare(named("D2"), named("D9")), 0);
}

TEST(RulesDeckCodes, OnePackHoldsFiftyTwoDifferentCodesInShoeOrder) {
    const auto codes = rules::buildShoeCodes(1);
    ASSERT_EQ(codes.size(), 52u);
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), 52u);
    // A position is suit * 13 + face, with suits in the order c, s, h, d and faces running from 2
    // up to the ace. Index 8 is thus the first suit's ten, 13 starts the second suit, and 51 = 3 *
    // 13 + 12 is the last ace.
    EXPECT_EQ(codes[0], "2,c, 0");
    EXPECT_EQ(codes[8], "10,c, 0");
    EXPECT_EQ(codes[12], "a,c, 0");
    EXPECT_EQ(codes[13], "2,s, 0");
    EXPECT_EQ(codes[26], "2,h, 0");
    EXPECT_EQ(codes[51], "a,d, 0");
}

TEST(RulesDeckCodes, ThreePacksDifferOnlyInPack) {
    const auto codes = rules::buildShoeCodes(rules::DEFAULT_NUM_OF_DECK);
    ASSERT_EQ(codes.size(), 156u);
    // Packs follow one another, so 52 * 2 skips two of them, and 49 = 3 * 13 + 10 is the queen of
    // the fourth suit.
    EXPECT_EQ(codes[52 * 2 + 49], "q,d, 2");
    // Keyed by the name, which leaves out the pack, so each name must gather exactly the packs 0,
    // 1 and 2.
    std::map<std::string, std::set<int>> packsOfCard;
    for (const auto& code : codes) {
        const Card card = rules::decodeCard(code).card;
        packsOfCard[card.toString()].insert(card.mDeck);
    }
    EXPECT_EQ(packsOfCard.size(), 52u);
    for (const auto& [name, packs] : packsOfCard) EXPECT_EQ(packs, (std::set<int>{0, 1, 2})) << name;
}

TEST(RulesDeckCodes, NoPacksNoCodes) {
    // Zero packs is accepted input: it gives no codes and leaves the hands empty.
    EXPECT_TRUE(rules::buildShoeCodes(0).empty());
    for (const auto& hand : rules::dealHands(0)) EXPECT_TRUE(hand.empty());
}

// Given the default faces and suits as explicit lists, the longer overload must return the same
// codes in the same order.
TEST(RulesDeckCodes, SceneListsBuildTheSameShoe) {
    const std::vector<std::string> faces(rules::CARD_FACE_VALUES.begin(), rules::CARD_FACE_VALUES.end());
    const std::vector<std::string> symbols(rules::CARD_SYMBOLS.begin(), rules::CARD_SYMBOLS.end());
    EXPECT_EQ(rules::buildShoeCodes(2, faces, symbols), rules::buildShoeCodes(2));
}

// One code and what decodeCard must make of it. The fields value, faceValue and rank part ways for
// high cards: a king has 10, 13, 13 and an ace 10, 1, 14.
struct DecodeCase {
    const char* code;
    CardSymbols symbol;
    FaceCards faceCard;
    int value, faceValue, rank, pack;
    const char* corner;
    int fontSize;
    rules::FaceArt art;
    // Uses faceValue rather than rank, so the ace of spades is S1 and the joker H-5.
    const char* name;
};

TEST(RulesDeckCodes, DecodesRankValuesPackAndCorner) {
    using enum rules::FaceArt;
    // The corner font is 55 for a single digit and 50 for the ten and the letters; the joker has
    // no corner text and size 0. A pack index must parse to its very end, so "12x" gives 0 and not
    // 12.
    const DecodeCase table[] = {
        {"10,h, 0", CardSymbols::Heart, FaceCards::Ten, 10, 10, 10, 0, "10", 50, Number, "H10"},
        {"9,h, 0", CardSymbols::Heart, FaceCards::Nine, 9, 9, 9, 0, "9", 55, Number, "H9"},
        {"2,c, 1", CardSymbols::Club, FaceCards::Two, 2, 2, 2, 1, "2", 55, Number, "C2"},
        {"q,s, 2", CardSymbols::Spade, FaceCards::Queen, 10, 12, 12, 2, "Q", 50, Court, "S12"},
        {"a,s, 0", CardSymbols::Spade, FaceCards::Ace, 10, 1, 14, 0, "A", 50, Number, "S1"},
        {"k,d, 0", CardSymbols::Diamond, FaceCards::King, 10, 13, 13, 0, "K", 50, Court, "D13"},
        {"j,d, 0", CardSymbols::Diamond, FaceCards::Jack, 10, 11, 11, 0, "J", 50, Court, "D11"},
        {"0,h, 0", CardSymbols::Heart, FaceCards::None, -5, -5, -5, 0, "", 0, Joker, "H-5"},
        // Pack index: blanks allowed, 0 when it does not parse or is missing.
        {"5,c,   7", CardSymbols::Club, FaceCards::Five, 5, 5, 5, 7, "5", 55, Number, "C5"},
        {"5,c, x", CardSymbols::Club, FaceCards::Five, 5, 5, 5, 0, "5", 55, Number, "C5"},
        {"5,c", CardSymbols::Club, FaceCards::Five, 5, 5, 5, 0, "5", 55, Number, "C5"},
        {"5,c, 12x", CardSymbols::Club, FaceCards::Five, 5, 5, 5, 0, "5", 55, Number, "C5"},
    };
    for (const auto& row : table) {
        // Adds the code to any failure message below, since the rows share the same checks.
        SCOPED_TRACE(row.code);
        const rules::DecodedCard decoded = rules::decodeCard(row.code);
        EXPECT_EQ(decoded.card.mSymbol, row.symbol);
        EXPECT_EQ(decoded.card.mFaceCard, row.faceCard);
        EXPECT_EQ(decoded.card.mValue, row.value);
        EXPECT_EQ(decoded.card.mFaceValue, row.faceValue);
        EXPECT_EQ(decoded.card.mRank, row.rank);
        EXPECT_EQ(decoded.card.mDeck, row.pack);
        EXPECT_EQ(decoded.cornerText, row.corner);
        EXPECT_EQ(decoded.cornerFontSize, row.fontSize);
        EXPECT_EQ(decoded.faceArt, row.art);
        EXPECT_EQ(decoded.card.toString(), row.name);
        EXPECT_FALSE(decoded.card.mIsDeckCard);
    }
}

TEST(RulesDeckCodes, SuitLettersOverrideInTestOrder) {
    // The results follow a test order of s, d, h, c in which a later hit overwrites an earlier
    // one. Position in the text does not matter: "cs" is a club although the s stands last. With
    // no known letter the suit is None.
    const std::pair<const char*, CardSymbols> table[] = {
        {"5,s, 0", CardSymbols::Spade},   {"5,sd, 0", CardSymbols::Diamond},
        {"5,dh, 0", CardSymbols::Heart},  {"5,hc, 0", CardSymbols::Club},
        {"5,cs, 0", CardSymbols::Club},   {"5,x, 0", CardSymbols::None},
    };
    for (const auto& [code, symbol] : table) EXPECT_EQ(rules::decodeSymbol(code), symbol) << code;
}

TEST(RulesDeckCodes, CornerColourAndCourtSetFollowTheSuit) {
    EXPECT_EQ(rules::decodeCard("k,s, 0").cornerColor, rules::CORNER_BLACK);
    EXPECT_EQ(rules::decodeCard("k,c, 0").cornerColor, rules::CORNER_BLACK);
    EXPECT_EQ(rules::decodeCard("k,h, 0").cornerColor, (rules::Rgba{201, 0, 15, 255}));
    EXPECT_EQ(rules::decodeCard("k,d, 0").cornerColor, rules::CORNER_RED);
    // An unknown suit gets no colour at all: the optional stays empty instead of falling back to
    // black or red.
    EXPECT_FALSE(rules::decodeCard("k,x, 0").cornerColor.has_value());
    EXPECT_TRUE(rules::decodeCard("j,c, 0").blackCourt);
    EXPECT_FALSE(rules::decodeCard("j,h, 0").blackCourt);
}

TEST(RulesDeckCodes, ShoeIndexRecordsMatchDecodedCodes) {
    const auto codes = rules::buildShoeCodes(2);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // Works from the position alone, without the text. With two packs the index also has to
        // carry into the second: 52 must give the same card as "2,c, 1".
        const Card fast = rules::cardAtShoeIndex(int(i));
        const Card decoded = rules::decodeCard(codes[i]).card;
        EXPECT_TRUE(fast.compare(decoded)) << codes[i];
        EXPECT_EQ(fast.mDeck, decoded.mDeck) << codes[i];
        EXPECT_EQ(fast.mRank, decoded.mRank) << codes[i];
        EXPECT_EQ(fast.mFaceCard, decoded.mFaceCard) << codes[i];
    }
}

TEST(RulesDeckCodes, ShuffleListEmptiesInputAndKeepsEveryItem) {
    engine::Random::seed(7);
    std::vector<std::string> codes = rules::buildShoeCodes(3);
    // The copy is needed because ShuffleList empties the list it is given.
    const std::vector<std::string> before = codes;
    std::vector<std::string> shuffled = rules::ShuffleList(codes);
    EXPECT_TRUE(codes.empty());
    // Leans on the fixed seed, as a fair shuffle can also return the original order.
    EXPECT_NE(shuffled, before);
    // Sorting both sides takes the order out, so equality means that no item was lost, added or
    // doubled.
    std::sort(shuffled.begin(), shuffled.end());
    std::vector<std::string> sortedBefore = before;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    EXPECT_EQ(shuffled, sortedBefore);
}

TEST(RulesDeckCodes, ShuffleMakesEveryOrderEquallyLikely) {
    engine::Random::seed(11);
    std::map<std::vector<int>, int> seen;
    const int rounds = 24000;
    for (int r = 0; r < rounds; ++r) {
        // Refilled each round, since the shuffle leaves its input empty.
        std::vector<int> items = {0, 1, 2, 3};
        ++seen[rules::ShuffleList(items)];
    }
    // Four items have 4! = 24 orders. An order that never came up has no entry in the map, so the
    // loop below would not notice it without this check.
    ASSERT_EQ(seen.size(), 24u);
    // 1000 expected per order; 5 standard deviations is about 160.
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, rounds / 24, 160);
}

TEST(RulesDeckCodes, DealMatchesTheShuffledCodesDealtInPasses) {
    for (int packs : {1, 3}) {
        engine::Random::seed(1234 + uint64_t(packs));
        std::vector<std::string> codes = rules::buildShoeCodes(packs);
        const std::vector<std::string> shoe = rules::ShuffleList(codes);

        // Going back to the same seed gives dealHands the random numbers the plain shuffle had, so
        // both must arrive at the same shoe.
        engine::Random::seed(1234 + uint64_t(packs));
        const auto hands = rules::dealHands(packs);

        // Cards go round the four seats one at a time: k = 5 is seat 1's second card, since 5 % 4
        // = 1 and 5 / 4 = 1. With three packs, only the first 52 of the 156 codes are looked at.
        for (int k = 0; k < 52; ++k) {
            const Card expected = rules::decodeCard(shoe[std::size_t(k)]).card;
            const Card& dealt = hands[std::size_t(k % 4)][std::size_t(k / 4)];
            EXPECT_TRUE(dealt.compare(expected)) << shoe[std::size_t(k)];
            EXPECT_EQ(dealt.mDeck, expected.mDeck) << shoe[std::size_t(k)];
        }
        // Both ways leave the random stream at the same point.
        const int afterDeal = engine::Random::range(0, 1 << 30);
        // Runs the shuffle alone once more. If the next number matches, anything drawn after a
        // deal is the same whichever way the cards were dealt.
        engine::Random::seed(1234 + uint64_t(packs));
        codes = rules::buildShoeCodes(packs);
        (void)rules::ShuffleList(codes);
        EXPECT_EQ(engine::Random::range(0, 1 << 30), afterDeal);
    }
}

} // namespace
