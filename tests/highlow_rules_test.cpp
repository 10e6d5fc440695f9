// High-Low's rules without any scene: cards, decks, the deck set of a level, judging, scoring,
// lives, the winnings message, achievements and the stored preferences.
#include <gtest/gtest.h>
#include "platform/text_util.h"

#include <algorithm>
#include <set>

#include "highlow/cards.h"
#include "highlow/game_prefs.h"
#include "highlow/rules.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"

using namespace highlow;

namespace {

// An empty optional on either side gives None, which is how a first card without a predecessor
// compares. In the second table a tie is right for both guesses, the cheat flag turns a wrong
// guess into a right one, and None is not right for a guess of Higher when the flag is off.
TEST(HighLowRules, ComparisonAndCorrectGuess) {
    const CardNew ace(Suit::Spades, Rank::Ace), king(Suit::Hearts, Rank::King);
    const CardNew sevenH(Suit::Hearts, Rank::Seven), sevenC(Suit::Clubs, Rank::Seven), two(Suit::Clubs, Rank::Two);
    struct Case {
        std::optional<CardNew> prev, next;
        Result compared;
    } cases[] = {
        {king, ace, Result::Higher},      // the ace is only high
        {ace, king, Result::Lower},
        {ace, two, Result::Lower},        // no low ace
        {sevenC, sevenH, Result::Equal},  // suits never break a tie
        {std::nullopt, sevenH, Result::None},
        {sevenH, std::nullopt, Result::None},
    };
    for (const auto& c : cases) EXPECT_EQ(compareCards(c.prev, c.next), c.compared);

    struct Guess {
        Result guess, actual;
        bool cheats, correct;
    } guesses[] = {
        {Result::Higher, Result::Higher, false, true}, {Result::Lower, Result::Higher, false, false},
        {Result::Lower, Result::Lower, false, true},   {Result::Higher, Result::Lower, false, false},
        {Result::Higher, Result::Equal, false, true},  {Result::Lower, Result::Equal, false, true},
        {Result::Lower, Result::Higher, true, true},   {Result::Higher, Result::None, false, false},
    };
    for (const auto& g : guesses)
        EXPECT_EQ(isCorrectGuess(g.guess, g.actual, g.cheats), g.correct)
            << resultName(g.guess) << " on " << resultName(g.actual);
}

// The table pins two separate steps of one: a combo above 10 and a level of 5 or more. Combo 11 at
// level 5 takes both and gives 3, combo 0 at level 5 gives 2, and combo 40 at level 9 is still 3,
// so neither step repeats by then.
TEST(HighLowRules, MultiplierAcrossComboAndLevel) {
    struct Case {
        int combo, level, m;
    } cases[] = {{1, 1, 1}, {10, 1, 1}, {11, 1, 2}, {30, 4, 2}, {10, 4, 1},
                 {10, 5, 2}, {11, 5, 3}, {0, 5, 2}, {40, 9, 3}};
    for (const auto& c : cases) EXPECT_EQ(scoreMultiplier(c.combo, c.level), c.m) << c.combo << " at " << c.level;

    // Points of a run as the scorer adds them: the guess that reaches a multiplier scores with it.
    int points = 0;
    // Guesses 1 to 10 add 1 each and the eleventh adds 2, which makes 12. Were the multiplier
    // applied one guess late, the sum would be 11.
    for (int combo = 1; combo <= 11; ++combo) points += scoreMultiplier(combo, 1);
    EXPECT_EQ(points, 12);
}

// The first argument of livesAfterWrite is the present value and the second the one being written.
// A write of 4 leaves 3 standing, while -1 goes through. One wrong guess takes a full set from 3
// to 2, and outOfLives already holds at 2.
TEST(HighLowRules, LivesWritesExtraLifeAndTheEnd) {
    EXPECT_EQ(livesAfterWrite(3, 4), 3);  // above the most: ignored
    EXPECT_EQ(livesAfterWrite(2, 3), 3);
    EXPECT_EQ(livesAfterWrite(2, -1), -1);  // no lower bound
    EXPECT_FALSE(outOfLives(3));
    EXPECT_TRUE(outOfLives(2));  // a full set survives no wrong guess
    EXPECT_TRUE(outOfLives(0));

    // An extra life needs three things at once: a combo that is a multiple of five, fewer than 3
    // lives and at least one card left. Each false row breaks one of them: full lives in the first
    // two, no cards in the fifth, combo 6 in the last.
    struct Case {
        int combo, lives, cardsLeft;
        bool life;
    } cases[] = {{5, 3, 10, false}, {10, 3, 10, false}, {5, 2, 10, true},
                 {10, 1, 1, true},  {5, 2, 0, false},   {6, 2, 10, false}};
    for (const auto& c : cases) EXPECT_EQ(earnsExtraLife(c.combo, c.lives, c.cardsLeft), c.life) << c.combo;
}

// The expected count is 13 times the level, held at 52 from level 4 on. The scene tests count
// their guesses by the same rule, so a change here moves them too.
TEST(HighLowRules, LevelsGrowByOneSuitUpToFour) {
    const int cards[] = {13, 26, 39, 52, 52, 52, 52};
    for (int level = 1; level <= 7; ++level) EXPECT_EQ(cardsForLevel(level), cards[level - 1]);
}

// The strings are compared letter by letter, so any change of wording in winningsMessage has to be
// made here as well. Exactly one of tryAgain and collect is set for 0 and for 1500, and a negative
// sum offers another try just as zero does.
TEST(HighLowRules, WinningsMessage) {
    WinningsMessage none = winningsMessage(0);
    EXPECT_EQ(none.recive, "");
    EXPECT_EQ(none.count, "You Have Not Recived Any Coin");
    EXPECT_TRUE(none.tryAgain);
    EXPECT_FALSE(none.collect);
    WinningsMessage some = winningsMessage(1500);
    EXPECT_EQ(some.recive, "You Have Recived ");
    EXPECT_EQ(some.count, "1,500 Chips");
    EXPECT_FALSE(some.tryAgain);
    EXPECT_TRUE(some.collect);
    EXPECT_TRUE(winningsMessage(-5).tryAgain);
}

TEST(HighLowRules, Achievements) {
    using V = std::vector<std::string>;
    // The rules return C string pointers. Turning them into std::string makes the comparison one
    // of content, not of addresses, and it also checks the order when a level gives two names.
    auto names = [](std::vector<const char*> v) { return V(v.begin(), v.end()); };
    EXPECT_EQ(names(achievementsForLevel(1, 3)), V{"achievement_your_first_suit"});
    EXPECT_EQ(names(achievementsForLevel(4, 1)), (V{"achievement_luck_or_skill", "achievement_close_call"}));
    EXPECT_TRUE(achievementsForLevel(6, 3).empty());
    EXPECT_EQ(names(achievementsForLevel(6, 1)), V{"achievement_close_call"});
    // The retry achievement hangs on the exact count, so 9 and 11 both give a null pointer. A
    // caller has to test the result before using it as a name.
    EXPECT_EQ(achievementForRetry(9), nullptr);
    EXPECT_STREQ(achievementForRetry(10), "achievement_retry_retry_retry");
    EXPECT_EQ(achievementForRetry(11), nullptr);
    const CardNew king(Suit::Clubs, Rank::King), ace(Suit::Hearts, Rank::Ace);
    const CardNew three(Suit::Clubs, Rank::Three), two(Suit::Spades, Rank::Two), two2(Suit::Hearts, Rank::Two);
    // The long shots are rewarded: just the ace beats a king, and just the two lies below a three.
    // Going lower from an ace carries no such risk and unlocks nothing, and a tie has an
    // achievement of its own.
    EXPECT_EQ(names(achievementsForCorrectGuess(Result::Higher, king, ace)), V{"achievement_risk_and_reward"});
    EXPECT_EQ(names(achievementsForCorrectGuess(Result::Lower, three, two)), V{"achievement_risk_and_reward"});
    EXPECT_TRUE(achievementsForCorrectGuess(Result::Lower, ace, king).empty());
    EXPECT_EQ(names(achievementsForCorrectGuess(Result::Equal, two, two2)), V{"achievement_dont_panic"});
}

// The guess follows the larger group among the undealt cards. In the first list two and three lie
// below the seven and the ace above, 2 against 1, so Lower. In the second the other seven counts
// for neither side, which leaves 1 against 1. An empty list is a tie as well.
TEST(HighLowRules, AutoplayGuessCountsTheUndealtCards) {
    const CardNew seven(Suit::Spades, Rank::Seven);
    std::vector<CardNew> low{{Suit::Spades, Rank::Two}, {Suit::Spades, Rank::Three}, {Suit::Spades, Rank::Ace}};
    EXPECT_EQ(autoplayGuess(seven, low), Result::Lower);
    std::vector<CardNew> even{{Suit::Spades, Rank::Two}, {Suit::Spades, Rank::Ace}, {Suit::Hearts, Rank::Seven}};
    EXPECT_EQ(autoplayGuess(seven, even), Result::Higher);  // a tie goes higher
    EXPECT_EQ(autoplayGuess(seven, {}), Result::Higher);
}

// ---- Decks ----

class HighLowDecks : public ::testing::Test {
protected:
    // Both events are static and outlive a test, so each test starts with no handlers on them. The
    // fixed seed makes the draws the same on every run.
    void SetUp() override {
        engine::Random::seed(7);
        DeckNew::EmptyDeck.reset();
        DealerDecks::DecksFinished.reset();
    }
    // The handlers capture locals of the test body by reference, and those are gone by now. Left
    // registered, they would be called with dangling references by the next deck that runs out.
    void TearDown() override {
        DeckNew::EmptyDeck.reset();
        DealerDecks::DecksFinished.reset();
    }
};

TEST_F(HighLowDecks, ThirteenDistinctDrawsThenEmpty) {
    DeckNew deck({Suit::Hearts});
    int empties = 0;
    DeckNew::EmptyDeck.add({this, "t"}, [&](void* sender) {
        EXPECT_EQ(sender, &deck);
        ++empties;
    });
    std::set<int> ranks;
    for (int i = 0; i < 13; ++i) {
        auto c = deck.DrawCard();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->suit, Suit::Hearts);
        ranks.insert(int(c->rank));
        // The event belongs to the draw that takes the last card, i == 12, and not to the later
        // draw that finds nothing. That later draw returns an empty optional and must not raise
        // the event a second time.
        EXPECT_EQ(empties, i == 12 ? 1 : 0);
    }
    EXPECT_EQ(ranks.size(), 13u);
    EXPECT_FALSE(deck.DrawCard());
    EXPECT_EQ(empties, 1);
    EXPECT_EQ(deck.discardPile.size(), 13u);
}

TEST_F(HighLowDecks, ResetDeckPutsTheDrawnCardsBehindInDrawingOrder) {
    DeckNew deck({Suit::Clubs});
    EXPECT_EQ(deck.cardDeck.front().rank, Rank::Ace);
    EXPECT_EQ(deck.cardDeck.back().rank, Rank::King);
    std::vector<CardNew> drawn;
    for (int i = 0; i < 5; ++i) drawn.push_back(*deck.DrawCard());
    // The copy has to be taken before ResetDeck changes the pile. With 5 of 13 cards drawn, the 8
    // undrawn ones keep places 0 to 7 and the drawn ones follow from index 8, which is the offset
    // checked below.
    std::vector<CardNew> undrawn = deck.cardDeck;
    deck.ResetDeck();
    ASSERT_EQ(deck.cardDeck.size(), 13u);
    EXPECT_TRUE(deck.discardPile.empty());
    EXPECT_TRUE(std::equal(undrawn.begin(), undrawn.end(), deck.cardDeck.begin()));
    EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), deck.cardDeck.begin() + 8));
}

TEST_F(HighLowDecks, TwoSuitLevelFinishesOnceAtTheLastCard) {
    DealerDecks dealer;
    // The number of suits is read by AssembleDecks, so it has to be set first. Two suits give 2 *
    // 13 = 26 cards.
    dealer._numberOfSuits = 2;
    std::vector<Suit> shown;
    dealer.onSuitAssembled = [&](Suit s) { shown.push_back(s); };
    dealer.AssembleDecks();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_EQ(dealer.CardsLeft(), 26);
    int finished = 0, drawn = 0;
    DealerDecks::DecksFinished.add({this, "t"}, [&](void* sender) {
        EXPECT_EQ(sender, &dealer);
        // The handler runs within DrawCard, before the loop below has counted that card, so the
        // counter still stands at 25.
        EXPECT_EQ(drawn, 25);  // raised inside the 26th draw
        ++finished;
    });
    std::set<std::pair<int, int>> seen;
    while (auto c = dealer.DrawCard()) {
        seen.insert({int(c->suit), int(c->rank)});
        ++drawn;
        EXPECT_EQ(dealer.CardsLeft(), 26 - drawn);
    }
    EXPECT_EQ(drawn, 26);
    EXPECT_EQ(seen.size(), 26u);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(dealer.decks.empty());
}

TEST_F(HighLowDecks, CardsLeftPerLevelAndFreshSuitsEachAssembly) {
    DealerDecks dealer;
    for (int level = 1; level <= 7; ++level) {
        dealer._numberOfSuits = suitsForLevel(level);
        // One dealer is used again for each level, so the old decks and used suits must go before
        // the new assembly. Putting usedSuits into a set shows that no suit was taken twice.
        dealer.ResetDecks();
        dealer.AssembleDecks();
        EXPECT_EQ(dealer.CardsLeft(), cardsForLevel(level)) << level;
        std::set<Suit> suits(dealer.usedSuits.begin(), dealer.usedSuits.end());
        EXPECT_EQ(int(suits.size()), dealer._numberOfSuits);
    }
    // Another dealer's deck running out is none of this dealer's business.
    DealerDecks other;
    other.AssembleDecks();
    int finished = 0;
    // DecksFinished is shared by all dealers, so a subscriber has to look at the sender to know
    // whose cards ran out. The first dealer keeps the 52 cards of level 7 while the other one is
    // emptied.
    DealerDecks::DecksFinished.add({this, "t"}, [&](void* s) { if (s == &dealer) ++finished; });
    while (other.DrawCard()) {}
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(dealer.CardsLeft(), 52);
}

// ---- Preferences ----

class HighLowPrefs : public ::testing::Test {
protected:
    // Closing comes first, so that deleteAll does not reach into a database file that an earlier
    // test left open.
    void SetUp() override {
        engine::Store::instance().close();
        engine::Store::instance().deleteAll();
    }
    void TearDown() override { engine::Store::instance().deleteAll(); }
    engine::Store& store() { return engine::Store::instance(); }
};

TEST_F(HighLowPrefs, FirstLaunchWritesTheServiceFlagsOnly) {
    GamePrefs p;
    p.LoadFromPP();
    EXPECT_EQ(store().getString("GPGS"), "True");
    EXPECT_EQ(store().getString("GC"), "True");
    EXPECT_FALSE(store().hasKey("isMuted"));
    EXPECT_FALSE(store().hasKey("vibration"));
    EXPECT_FALSE(p.Muted());
    EXPECT_TRUE(p.Vibration());
    EXPECT_TRUE(p.GPGS());
    EXPECT_EQ(p.HighScore(), 0);
}

TEST_F(HighLowPrefs, StoredTextsReadExactly) {
    struct Case {
        const char* gpgs;  // nullptr: absent
        const char* vibration;
        const char* muted;
        bool gpgsOn, vibrationOn, mutedOn;
        const char* gpgsAfter;
    } cases[] = {
        {"True", "False", "True", true, false, true, "True"},
        {"False", "false", "true", false, true, false, "False"},  // only "False" turns vibration off
        {"yes", "True", "False", false, true, false, "False"},    // anything else is written back false
        {nullptr, nullptr, nullptr, true, true, false, "True"},
    };
    for (const auto& c : cases) {
        store().deleteAll();
        if (c.gpgs) store().setString("GPGS", c.gpgs);
        if (c.vibration) store().setString("vibration", c.vibration);
        if (c.muted) store().setString("isMuted", c.muted);
        // A new object for each row makes sure the values come from the store and not from the row
        // before. The last column shows that loading also writes: \"yes\" becomes \"False\" and an
        // absent flag becomes \"True\".
        GamePrefs p;
        p.LoadFromPP();
        EXPECT_EQ(p.GPGS(), c.gpgsOn) << (c.gpgs ? c.gpgs : "absent");
        EXPECT_EQ(p.Vibration(), c.vibrationOn) << (c.vibration ? c.vibration : "absent");
        EXPECT_EQ(p.Muted(), c.mutedOn);
        EXPECT_EQ(store().getString("GPGS"), c.gpgsAfter);
    }
}

// A flag that is neither "True" nor "False" is replaced; the log says so once for each key.
TEST_F(HighLowPrefs, JunkServiceFlagsAreLoggedOncePerKey) {
    engine::Log::setCapture(true);
    engine::Log::clearCaptured();
    for (int run = 0; run < 2; ++run) {
        store().setString("GPGS", "on, please");
        store().setString("GC", "\x01\x02");
        // Each run builds a new GamePrefs, yet the log line may appear just once, so the memory of
        // what was reported has to live outside the object.
        GamePrefs p;
        p.LoadFromPP();
        EXPECT_EQ(store().getString("GPGS"), "False");
        EXPECT_EQ(store().getString("GC"), "False");
    }
    EXPECT_EQ(engine::Log::count("\"GPGS\" holds the text \"on, please\""), 1u);
    EXPECT_EQ(engine::Log::count("\"GC\" holds the text"), 1u);
    store().setString("GPGS", "False");
    GamePrefs().LoadFromPP();
    EXPECT_EQ(engine::Log::count("\"GPGS\" holds"), 1u) << "a good flag is not reported";
    engine::Log::setCapture(false);
    engine::Log::clearCaptured();
}

TEST_F(HighLowPrefs, HighScoreIsNeverLowered) {
    store().setInt("highscore", 40);
    GamePrefs p;
    p.LoadFromPP();
    p.Score(30);
    EXPECT_FALSE(p.CheckForHighscore());
    EXPECT_EQ(store().getInt("highscore"), 40);
    p.Score(45);
    EXPECT_TRUE(p.CheckForHighscore());
    EXPECT_EQ(p.HighScore(), 45);
    EXPECT_EQ(store().getInt("highscore"), 45);

    // A lower value in memory (another run wrote a better one meanwhile) stays unsaved.
    store().setInt("highscore", 60);
    // The object still holds 45 from above while the store has 60. Saving compares with the stored
    // value first, so 60 stays. The two setters after it are read back without another save, so
    // they write to the store themselves.
    p.SaveAllToPP();
    EXPECT_EQ(store().getInt("highscore"), 60);
    p.Muted(true);
    p.Vibration(false);
    EXPECT_EQ(store().getString("isMuted"), "True");
    EXPECT_EQ(store().getString("vibration"), "False");
}

} // namespace
