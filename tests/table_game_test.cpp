// The table game without a scene: random games where every legal move keeps the invariants,
// views that hold no other seat's hand, replays from moves and from events, scripted deals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "platform/random.h"
#include "table/computer_player.h"
#include "table/deck_codes.h"
#include "table/table_game.h"
#include "tests/support/seat_view_checks.h"

using namespace rules;

namespace {

Card named(const char* name) { return *cardFromName(name); }

std::vector<Card> cardsOf(std::initializer_list<const char*> names) {
    std::vector<Card> cards;
    for (const char* n : names) cards.push_back(named(n));
    return cards;
}

// A deal named by hands: each seat's cards in the order it receives them.
Move dealOf(const std::array<std::vector<const char*>, 4>& names) {
    std::array<std::vector<Card>, 4> hands;
    for (size_t s = 0; s < 4; ++s)
        for (const char* n : names[s]) hands[s].push_back(named(n));
    return Move::deal(hands);
}

// Hearts, clubs, spades, diamonds: nobody can follow anybody else.
const std::array<std::vector<const char*>, 4> kOneSuitEach = {{
    {"H2", "H3", "H4", "H5", "H6", "H7", "H8", "H9", "H10", "H11", "H12", "H13", "H1"},
    {"C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10", "C11", "C12", "C13", "C1"},
    {"S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10", "S11", "S12", "S13", "S1"},
    {"D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10", "D11", "D12", "D13", "D1"},
}};

int countOf(const std::vector<Card>& cards, const Card& card) {
    return int(std::count_if(cards.begin(), cards.end(), [&](const Card& c) { return sameCard(c, card); }));
}

// Every card the game holds anywhere: hands, the hidden card, the table, the tricks taken.
std::vector<Card> everyCard(const TableGame& g) {
    std::vector<Card> all;
    for (int s = 0; s < NUM_OF_PLAYERS; ++s) all.insert(all.end(), g.hand(s).begin(), g.hand(s).end());
    if (g.hiddenCard()) all.push_back(*g.hiddenCard());
    for (const Card& c : g.currentTrick().played()) all.push_back(c);
    for (const Trick& t : g.tricks())
        for (const Card& c : t.played()) all.push_back(c);
    return all;
}

std::vector<Card> dealtCards(const TableGame& g) {
    std::vector<Card> all;
    for (const auto& hand : g.dealtHands()) all.insert(all.end(), hand.begin(), hand.end());
    return all;
}

// Checked after every move of a game.
void checkInvariants(const TableGame& g) {
    if (g.phase() == Phase::Draw || g.phase() == Phase::Deal) return;
    // 52 cards, each exactly once, wherever it is now.
    const std::vector<Card> dealt = dealtCards(g), now = everyCard(g);
    ASSERT_EQ(dealt.size(), 52u);
    ASSERT_EQ(now.size(), 52u);
    for (const Card& c : dealt) {
        ASSERT_EQ(countOf(dealt, c), 1) << c.toString() << " dealt twice";
        ASSERT_EQ(countOf(now, c), 1) << c.toString() << " lost or doubled";
    }
    // Scores add up to the tricks taken and the tens in them.
    const GameScore& s = g.score();
    int tens = 0;
    for (const Trick& t : g.tricks()) {
        ASSERT_EQ(t.count, 4);
        tens += countMindis(t.played());
        EXPECT_EQ(t.mindiCount, countMindis(t.played()));
    }
    EXPECT_EQ(s.mNumOfHands, int(g.tricks().size()));
    EXPECT_EQ(s.mOurScore + s.mTheirScore, s.mNumOfHands);
    EXPECT_EQ(s.mOurMindiScore + s.mTheirMindiScore, tens);
    EXPECT_LE(s.mNumOfHands, 13);
    // A seat to move always has a move.
    if (!g.isOver()) {
        ASSERT_NE(g.toMove(), CHANCE);
        EXPECT_FALSE(g.legalMoves(g.toMove()).empty()) << "seat " << g.toMove() << " is stuck";
        for (int seat = 0; seat < NUM_OF_PLAYERS; ++seat)
            if (seat != g.toMove()) {
                EXPECT_TRUE(g.legalMoves(seat).empty());
            }
    }
}

// What each seat is shown holds its own hand and nothing of another's.
void checkViews(const TableGame& g, const std::vector<Event>& events) {
    for (int seat = 0; seat < NUM_OF_PLAYERS; ++seat) {
        const SeatView v = g.view(seat);
        ASSERT_EQ(v.hand.size(), g.hand(seat).size());
        for (size_t i = 0; i < v.hand.size(); ++i) EXPECT_TRUE(sameCard(v.hand[i], g.hand(seat)[i]));
        for (int other = 0; other < NUM_OF_PLAYERS; ++other) EXPECT_EQ(v.handSizes[size_t(other)], int(g.hand(other).size()));
        EXPECT_EQ(v.ownHiddenCard.has_value(), g.hiddenCard().has_value() && g.hider() == seat);
        EXPECT_EQ(v.trumpHidden, g.hiddenCard().has_value());
        if (v.trumpHidden) {
            EXPECT_EQ(v.trump, CardSymbols::None);
        }
        for (const Event& e : events) {
            const Event seen = e.seenBy(seat);
            if (e.kind == EventKind::Dealt) {
                for (size_t i = 0; i < seen.cards.size(); ++i)
                    EXPECT_EQ(isBlank(seen.cards[i]), int(i % 4) != seat) << "deal position " << i;
            }
            if (e.kind == EventKind::CardHidden) {
                EXPECT_EQ(isBlank(seen.card), e.seat != seat);
            }
        }
    }
}

// The game as `seat` could imagine it: its own hand kept, every card it cannot see dealt out
// again at random into hands of the same sizes (and the hidden card, when it is not the hider).
// Deals that break what the seat has seen (a suit a seat showed it lacks) are refused and dealt
// again; the true deal always fits, so a fit is found.
std::optional<TableGame> sampledFor(const TableGame& g, int seat, std::mt19937& rng) {
    const SeatView v = g.view(seat);
    std::vector<Card> unseen;
    for (int s = 0; s < NUM_OF_PLAYERS; ++s)
        if (s != seat) unseen.insert(unseen.end(), g.hand(s).begin(), g.hand(s).end());
    const bool hiddenUnseen = v.trumpHidden && !v.ownHiddenCard;
    if (hiddenUnseen) unseen.push_back(*g.hiddenCard());
    for (int attempt = 0; attempt < 2000; ++attempt) {
        std::shuffle(unseen.begin(), unseen.end(), rng);
        std::array<std::vector<Card>, 4> hands;
        size_t next = 0;
        for (int s = 0; s < NUM_OF_PLAYERS; ++s) {
            if (s == seat) {
                hands[size_t(s)] = v.hand;
                continue;
            }
            for (int k = 0; k < v.handSizes[size_t(s)]; ++k) hands[size_t(s)].push_back(unseen[next++]);
        }
        std::optional<Card> hidden = v.ownHiddenCard;
        if (hiddenUnseen) hidden = unseen[next++];
        if (auto resumed = TableGame::resume(v, hands, hidden)) return resumed;
    }
    std::array<std::vector<Card>, 4> truth;
    for (int s = 0; s < NUM_OF_PLAYERS; ++s) truth[size_t(s)] = g.hand(s);
    return TableGame::resume(v, truth, g.hiddenCard());
}

struct RandomCase {
    const char* name;
    int mode;
    int packs;
    int games;
};

class TableGameRandom : public ::testing::TestWithParam<RandomCase> {};

// Seats pick any legal move at random; chance deals from a shuffled shoe.
TEST_P(TableGameRandom, EveryLegalMoveKeepsTheInvariantsAndReplays) {
    const RandomCase c = GetParam();
    engine::Random::seed(777u + uint64_t(c.mode) + uint64_t(c.packs));
    std::mt19937 pick(4242u + unsigned(c.mode));
    int reveals = 0, earlyEnds = 0, fullGames = 0;
    TableGame::Options options{c.mode, c.packs, NO_SEAT};
    TableGame game(options);
    for (int n = 0; n < c.games; ++n) {
        SCOPED_TRACE("game " + std::to_string(n));
        if (n > 0) game = game.nextGame();
        const TableGame::Options startedWith = game.options();
        std::vector<Event> events;
        if (game.phase() == Phase::Draw) {
            auto e = game.apply(randomDraw(c.packs));
            ASSERT_EQ(e.size(), 1u);
            events.insert(events.end(), e.begin(), e.end());
        }
        {
            auto e = game.apply(randomDeal(c.packs));
            ASSERT_FALSE(e.empty());
            events.insert(events.end(), e.begin(), e.end());
        }
        int step = 0;
        while (!game.isOver()) {
            checkInvariants(game);
            if (::testing::Test::HasFatalFailure()) return;
            if (++step % 11 == 0) {
                // Resumed from a seat's view with the true cards, the game is the same to every seat.
                const int seat = int(pick() % 4);
                std::array<std::vector<Card>, 4> hands;
                for (int s = 0; s < 4; ++s) hands[size_t(s)] = game.hand(s);
                const auto resumed = TableGame::resume(game.view(seat), hands, game.hiddenCard());
                ASSERT_TRUE(resumed.has_value()) << "step " << step;
                for (int s = 0; s < 4; ++s) {
                    SCOPED_TRACE("seat " + std::to_string(s));
                    tabletest::expectSameView(resumed->view(s), game.view(s));
                }
                EXPECT_EQ(resumed->legalMoves(game.toMove()).size(), game.legalMoves(game.toMove()).size());
                // With the unseen cards sampled, a search's game plays to its end like any other.
                std::optional<TableGame> sampled = sampledFor(game, seat, pick);
                ASSERT_TRUE(sampled.has_value()) << "step " << step;
                playComputerMoves(*sampled);
                EXPECT_TRUE(sampled->isOver());
                checkInvariants(*sampled);
                if (::testing::Test::HasFatalFailure()) return;
            }
            const std::vector<Move> moves = game.legalMoves(game.toMove());
            ASSERT_FALSE(moves.empty());
            const Move move = moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(pick)];
            ASSERT_TRUE(game.isLegal(move));
            const std::vector<Event> e = game.apply(move);
            ASSERT_FALSE(e.empty());
            EXPECT_EQ(e.front().kind == EventKind::HiddenCardRevealed, move.kind == MoveKind::Reveal);
            reveals += move.kind == MoveKind::Reveal;
            events.insert(events.end(), e.begin(), e.end());
        }
        checkInvariants(game);
        checkViews(game, events);
        const GameScore& s = game.score();
        if (s.mNumOfHands == 13) {
            ++fullGames;
            for (int seat = 0; seat < 4; ++seat) EXPECT_TRUE(game.hand(seat).empty());
            EXPECT_FALSE(game.hiddenCard().has_value());
        } else {
            ++earlyEnds;
            EXPECT_TRUE(holdsAllMindis(s.mOurMindiScore) || holdsAllMindis(s.mTheirMindiScore));
        }
        EXPECT_EQ(game.won(), s.isWon());
        ASSERT_EQ(events.back().kind, EventKind::GameOver);
        EXPECT_EQ(events.back().won, game.won());

        // The moves, and the moves the events name, rebuild the same game.
        EXPECT_TRUE(replayMoves(startedWith, game.moves()) == game);
        std::vector<Move> fromEvents;
        for (const Event& e : events)
            if (auto m = e.move()) fromEvents.push_back(*m);
        EXPECT_TRUE(replayMoves(startedWith, fromEvents) == game);
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(fullGames, 0);
    EXPECT_GT(earlyEnds, 0) << "no game ended on four mindis";
    if (c.mode != CUT_MODE) {
        EXPECT_GT(reveals, c.games / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, TableGameRandom,
                         ::testing::Values(RandomCase{"Cut", CUT_MODE, 1, 1500}, RandomCase{"Hide", HIDE_MODE, 1, 1500},
                                           RandomCase{"CutThreePacks", CUT_MODE, 3, 500},
                                           RandomCase{"HideThreePacks", HIDE_MODE, 3, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TableGame, IllegalMovesChangeNothing) {
    engine::Random::seed(5);
    TableGame game({CUT_MODE, 1, NO_SEAT});
    const TableGame before = game;
    // The draw: four cards, every face different.
    for (const Move& bad : {Move::draw(cardsOf({"S1", "H1", "C5", "D9"})), Move::draw(cardsOf({"S1", "H13", "C5"})),
                            randomDeal(1), Move::play(YOU, named("S1"))}) {
        EXPECT_TRUE(game.apply(bad).empty());
        EXPECT_TRUE(game == before);
    }
    const auto drawn = game.apply(Move::draw(cardsOf({"S1", "H13", "C5", "D9"})));
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].seat, YOU);  // the ace is the highest draw card
    EXPECT_EQ(game.toMove(), CHANCE);

    // The deal: 52 cards of the shoe, none twice.
    Move deal = randomDeal(1);
    Move doubled = deal;
    doubled.cards[51] = doubled.cards[0];
    Move short_ = deal;
    short_.cards.pop_back();
    Move otherPack = deal;
    otherPack.cards[7].mDeck = 1;
    const TableGame drawnState = game;
    for (const Move& bad : {doubled, short_, otherPack}) {
        EXPECT_TRUE(game.apply(bad).empty());
        EXPECT_TRUE(game == drawnState);
    }
    ASSERT_FALSE(game.apply(deal).empty());
    ASSERT_EQ(game.toMove(), YOU);
    // Out of turn, and a card the seat does not hold.
    EXPECT_TRUE(game.apply(Move::play(LEFT, game.hand(LEFT)[0])).empty());
    EXPECT_TRUE(game.apply(Move::play(YOU, game.hand(LEFT)[0])).empty());
    EXPECT_TRUE(game.apply(Move::reveal(YOU)).empty());
}

TEST(TableGame, ResumeRefusesCardsThatDoNotFitTheView) {
    engine::Random::seed(9);
    TableGame game({HIDE_MODE, 1, LEFT});
    game.apply(randomDeal(1));
    game.apply(Move::hide(LEFT, game.hand(LEFT)[3]));
    const SeatView you = game.view(YOU);
    std::array<std::vector<Card>, 4> hands;
    for (int s = 0; s < 4; ++s) hands[size_t(s)] = game.hand(s);
    ASSERT_TRUE(TableGame::resume(you, hands, game.hiddenCard()).has_value());

    auto shortHand = hands;
    shortHand[TOP].pop_back();
    auto ownChanged = hands;
    std::swap(ownChanged[YOU][0], ownChanged[TOP][0]);
    auto twice = hands;
    twice[TOP][0] = twice[RIGHT][0];
    const struct {
        const char* what;
        std::array<std::vector<Card>, 4> hands;
        std::optional<Card> hidden;
    } cases[] = {
        {"a hand of the wrong size", shortHand, game.hiddenCard()},
        {"the seat's own hand changed", ownChanged, game.hiddenCard()},
        {"a card twice", twice, game.hiddenCard()},
        {"no hidden card while one lies hidden", hands, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_FALSE(TableGame::resume(you, c.hands, c.hidden).has_value()) << c.what;
}

TEST(TableGame, ResumeRefusesASuitASeatShowedItLacks) {
    // One suit per seat: after the first trick every seat but you has shown it holds no heart.
    TableGame game({CUT_MODE, 1, YOU});
    game.apply(dealOf(kOneSuitEach));
    for (int seat : {YOU, LEFT, TOP, RIGHT}) game.apply(game.legalMoves(seat).front());
    std::array<std::vector<Card>, 4> hands;
    for (int s = 0; s < 4; ++s) hands[size_t(s)] = game.hand(s);
    ASSERT_TRUE(TableGame::resume(game.view(TOP), hands, std::nullopt).has_value());
    std::swap(hands[YOU][0], hands[LEFT][0]);  // a heart to left, a club to you
    EXPECT_FALSE(TableGame::resume(game.view(TOP), hands, std::nullopt).has_value());
}

TEST(TableGame, CutModeFirstCardOffSuitFixesTheTrumpAndWins) {
    // One suit per seat: you lead a heart, left cuts with a club, top and right throw away.
    const Move deal = dealOf(kOneSuitEach);
    TableGame game({CUT_MODE, 1, YOU});
    ASSERT_FALSE(game.apply(deal).empty());
    ASSERT_EQ(game.legalMoves(YOU).size(), 13u);
    game.apply(Move::play(YOU, named("H1")));
    const auto cut = game.apply(Move::play(LEFT, named("C2")));
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].kind, EventKind::TrumpFixed);
    EXPECT_EQ(game.trump(), CardSymbols::Club);
    for (int seat : {TOP, RIGHT}) {
        const SeatView v = game.view(seat);
        EXPECT_EQ(v.trump, CardSymbols::Club);
        EXPECT_EQ(v.trumpFixedBy, LEFT);
        game.apply(Move::play(seat, game.legalMoves(seat).front().card));
    }
    ASSERT_EQ(game.tricks().size(), 1u);
    EXPECT_EQ(game.tricks()[0].winner, LEFT);
    EXPECT_EQ(game.toMove(), LEFT);
}

TEST(TableGame, HideModeRevealComesFirstAndTheRevealerMustTrump) {
    // Top hides its king of spades and leads its only club; right holds no club.
    const Move deal = dealOf({{
        {"H2", "H3", "H4", "H5", "H6", "H7", "H8", "H9", "H10", "H11", "H12", "H13", "H1"},
        {"C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10", "C11", "C12", "D13", "C1"},
        {"S2", "S3", "S13", "S5", "S6", "S7", "S8", "S9", "S10", "S11", "S12", "C13", "S1"},
        {"D2", "D3", "D4", "D5", "D6", "D7", "D8", "D9", "D10", "D11", "D12", "S4", "D1"},
    }});
    TableGame game({HIDE_MODE, 1, TOP});
    game.apply(deal);
    ASSERT_EQ(game.phase(), Phase::Hide);
    EXPECT_EQ(game.legalMoves(TOP).size(), 13u);
    EXPECT_TRUE(game.legalMoves(YOU).empty());
    const auto hid = game.apply(Move::hide(TOP, named("S13")));
    ASSERT_EQ(hid.size(), 1u);
    EXPECT_TRUE(isBlank(hid[0].seenBy(LEFT).card));
    EXPECT_TRUE(sameCard(hid[0].seenBy(TOP).card, named("S13")));
    EXPECT_EQ(game.view(YOU).hider, TOP);
    EXPECT_TRUE(game.view(YOU).trumpHidden);
    EXPECT_FALSE(game.view(YOU).ownHiddenCard.has_value());
    ASSERT_TRUE(game.view(TOP).ownHiddenCard.has_value());

    ASSERT_FALSE(game.apply(Move::play(TOP, named("C13"))).empty());
    // Nothing to follow with while the trump is hidden: the reveal is the only move.
    const auto moves = game.legalMoves(RIGHT);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].kind, MoveKind::Reveal);
    EXPECT_TRUE(game.apply(Move::play(RIGHT, named("D2"))).empty());
    const auto revealed = game.apply(Move::reveal(RIGHT));
    ASSERT_EQ(revealed.size(), 2u);
    EXPECT_EQ(revealed[0].kind, EventKind::HiddenCardRevealed);
    EXPECT_EQ(revealed[1].kind, EventKind::TrumpFixed);
    EXPECT_EQ(game.trump(), CardSymbols::Spade);
    EXPECT_TRUE(sameCard(game.hand(TOP).back(), named("S13")));  // back to its owner, last
    const SeatView right = game.view(RIGHT);
    EXPECT_TRUE(right.mustTrump);
    ASSERT_TRUE(right.revealedCard.has_value());
    // The seat that brought the trump out must trump: its one spade.
    const auto trumps = game.legalMoves(RIGHT);
    ASSERT_EQ(trumps.size(), 1u);
    EXPECT_TRUE(sameCard(trumps[0].card, named("S4")));
    EXPECT_TRUE(sameCard(computerMove(right).card, named("S4")));
    game.apply(trumps[0]);
    // Later seats without the led suit may discard anything; a follower must follow.
    EXPECT_EQ(game.legalMoves(YOU).size(), 13u);
    game.apply(Move::play(YOU, named("H2")));
    EXPECT_EQ(game.legalMoves(LEFT).size(), 12u);
    game.apply(Move::play(LEFT, named("C2")));
    ASSERT_EQ(game.tricks().size(), 1u);
    EXPECT_EQ(game.tricks()[0].winner, RIGHT);
}

} // namespace
