// The expert computer player: its playouts are the table game's own fixed choice, the deals it
// imagines fit everything the table showed, it plays the same whatever the unseen cards are,
// and every card it plays is legal.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/random.h"
#include "table/computer_player.h"
#include "table/deck_codes.h"
#include "table/expert_player.h"
#include "table/table_game.h"
#include "tests/support/seat_view_checks.h"

using namespace rules;

namespace {

struct Mode {
    const char* name;
    int mode;
    int packs;
};
const Mode MODES[] = {{"cut", CUT_MODE, 1}, {"hide", HIDE_MODE, 1}, {"cut3", CUT_MODE, 3}, {"hide3", HIDE_MODE, 3}};

// A game dealt at random and played by the fixed choice for `moves` seat moves (or to its end).
TableGame fixedChoiceGame(int mode, int packs, int firstTurn, int moves) {
    TableGame game({mode, packs, firstTurn});
    game.apply(randomDeal(packs));
    SeatView view;
    for (int k = 0; k < moves && !game.isOver(); ++k) {
        game.view(game.toMove(), view);
        game.apply(computerMove(view));
    }
    return game;
}

// The cards the seat that moves next holds and has played, and the hidden card: the whole deal.
World trueWorld(const TableGame& game) {
    World world;
    for (int s = 0; s < NUM_OF_PLAYERS; ++s) world.hands[size_t(s)] = game.hand(s);
    world.hidden = game.hiddenCard();
    return world;
}

bool holds(const std::vector<Card>& cards, const Card& card) {
    return std::any_of(cards.begin(), cards.end(), [&](const Card& c) { return sameCard(c, card); });
}

// The same game dealt as `world` imagines it: the seats' dealt hands are what the world gives
// them now plus what they played, the hidden card the world's. Replays every move on it.
std::optional<TableGame> replayOn(const TableGame& game, const World& world) {
    std::array<std::vector<Card>, NUM_OF_PLAYERS> dealt;
    const std::optional<Card> revealed = game.view(YOU).revealedCard;
    for (int s = 0; s < NUM_OF_PLAYERS; ++s)
        for (const Card& c : world.hands[size_t(s)])
            if (!(revealed && sameCard(c, *revealed))) dealt[size_t(s)].push_back(c);
    auto addPlayed = [&](const Trick& t) {
        for (const Card& c : t.played())
            if (!(revealed && sameCard(c, *revealed))) dealt[size_t(c.mPlayerID)].push_back(c);
    };
    for (const Trick& t : game.tricks()) addPlayed(t);
    addPlayed(game.currentTrick());
    const std::optional<Card> hidden = revealed ? revealed : world.hidden;
    if (game.hider() != NO_SEAT && hidden) dealt[size_t(game.hider())].push_back(*hidden);

    TableGame other(game.options());
    for (const Move& m : game.moves()) {
        Move move = m;
        if (m.kind == MoveKind::Deal) move = Move::deal(dealt);
        if (m.kind == MoveKind::Hide) move = Move::hide(m.seat, *hidden);
        if (other.apply(move).empty()) return std::nullopt;
    }
    return other;
}

std::array<bool, NUM_OF_PLAYERS> opponentsOf(int seat) {
    std::array<bool, NUM_OF_PLAYERS> fixed{};
    for (int s = 0; s < NUM_OF_PLAYERS; ++s) fixed[size_t(s)] = isOurTeam(s) != isOurTeam(seat);
    return fixed;
}

} // namespace

// The expert's playouts finish a deal exactly as the table game does with the fixed choice in
// every seat, from any point of any game.
TEST(ExpertPlayer, FixedChoicePlayoutEndsAsTheTableGame) {
    for (const Mode& m : MODES) {
        SCOPED_TRACE(m.name);
        engine::Random::seed(31u + uint64_t(m.mode) + uint64_t(m.packs));
        for (int n = 0; n < 300; ++n) {
            TableGame game = fixedChoiceGame(m.mode, m.packs, n % 4, n % 52);
            if (game.isOver()) continue;
            const SeatView view = game.view(game.toMove());
            const Move next = computerMove(view);
            if (next.kind != MoveKind::Play) continue;
            const GameScore ours = playOutFixedChoice(view, trueWorld(game), next.card);
            playComputerMoves(game);
            const GameScore& table = game.score();
            ASSERT_EQ(std::tie(ours.mOurScore, ours.mTheirScore, ours.mOurMindiScore, ours.mTheirMindiScore),
                      std::tie(table.mOurScore, table.mTheirScore, table.mOurMindiScore, table.mTheirMindiScore))
                << "game " << n;
        }
    }
}

// Over many positions: the real deal is one the seat's reading allows (every void and every
// fixed-choice exclusion is sound), and every imagined deal could have produced exactly what the
// seat saw: replayed on it, every move is legal and the seat's view comes out the same.
TEST(ExpertPlayer, SampledDealsFitEveryVoidTheHiddenCardAndThePlayedCards) {
    std::mt19937_64 rng(99);
    for (const Mode& m : MODES) {
        SCOPED_TRACE(m.name);
        engine::Random::seed(57u + uint64_t(m.mode) + uint64_t(m.packs));
        int constrained = 0;
        for (int n = 0; n < 400; ++n) {
            const TableGame game = fixedChoiceGame(m.mode, m.packs, n % 4, 4 + n % 46);
            if (game.isOver() || game.phase() != Phase::Play) continue;
            const int seat = game.toMove();
            const SeatView view = game.view(seat);
            const HandKnowledge known = readKnowledge(view, opponentsOf(seat));

            for (int s = 0; s < NUM_OF_PLAYERS; ++s) {
                if (s == seat) continue;
                if (known.excluded[size_t(s)] || known.voids[size_t(s)]) ++constrained;
                for (const Card& c : game.hand(s)) {
                    if (view.revealedCard && sameCard(c, *view.revealedCard)) continue;
                    EXPECT_FALSE(known.voids[size_t(s)] >> int(c.mSymbol) & 1) << "seat " << s << " " << c.toString();
                    EXPECT_FALSE(known.excluded[size_t(s)] >> cardKind(c) & 1) << "seat " << s << " " << c.toString();
                }
            }

            for (int w = 0; w < 3; ++w) {
                World world;
                ASSERT_TRUE(sampleWorld(view, known, rng, world)) << "game " << n;
                EXPECT_EQ(world.hidden.has_value(), view.trumpHidden);
                for (int s = 0; s < NUM_OF_PLAYERS; ++s) {
                    EXPECT_EQ(int(world.hands[size_t(s)].size()), view.handSizes[size_t(s)]);
                    if (s == seat) continue;
                    for (const Card& c : world.hands[size_t(s)]) {
                        if (view.revealedCard && sameCard(c, *view.revealedCard)) continue;
                        EXPECT_FALSE(known.excluded[size_t(s)] >> cardKind(c) & 1);
                    }
                }
                if (view.revealedCard && !view.trumpHidden && view.hider != NO_SEAT &&
                    holds(game.hand(view.hider), *view.revealedCard)) {
                    EXPECT_TRUE(holds(world.hands[size_t(view.hider)], *view.revealedCard));
                }
                const std::optional<TableGame> other = replayOn(game, world);
                ASSERT_TRUE(other.has_value()) << "game " << n << ": a move of the game is illegal on the imagined deal";
                tabletest::expectSameView(view, other->view(seat));
            }
        }
        EXPECT_GT(constrained, 100) << "the positions showed too little to test the reading";
    }
}

// The seat plays the same card whatever the cards it cannot see are, for the same seed.
TEST(ExpertPlayer, NeverPeeks) {
    struct Position {
        const char* name;
        int mode;
        int firstTurn;
        int moves;  // seat moves played by the fixed choice before the expert's turn
        uint64_t dealSeed;
    };
    const Position positions[] = {
        {"cut, leading trick 2", CUT_MODE, 0, 4, 11},     {"cut, second in trick 3", CUT_MODE, 1, 9, 12},
        {"cut, last in trick 4", CUT_MODE, 2, 15, 13},    {"cut, trick 8", CUT_MODE, 3, 29, 14},
        {"hide, third in trick 2", HIDE_MODE, 0, 7, 15},  {"hide, trick 5", HIDE_MODE, 1, 18, 16},
        {"hide, trick 7", HIDE_MODE, 2, 26, 17},          {"hide, trick 10", HIDE_MODE, 3, 38, 18},
    };
    std::mt19937_64 rng(5);
    for (const Position& p : positions) {
        SCOPED_TRACE(p.name);
        engine::Random::seed(p.dealSeed);
        const TableGame game = fixedChoiceGame(p.mode, 1, p.firstTurn, p.moves);
        ASSERT_FALSE(game.isOver());
        const int seat = game.toMove();
        const SeatView view = game.view(seat);
        const HandKnowledge known = readKnowledge(view, opponentsOf(seat));
        ExpertOptions options;
        options.fixedChoiceSeats = opponentsOf(seat);
        const Move expected = ExpertPlayer(1234, options).choose(view);
        int differentDeals = 0;
        for (int k = 0; k < 4; ++k) {
            World world;
            ASSERT_TRUE(sampleWorld(view, known, rng, world));
            const std::optional<TableGame> other = replayOn(game, world);
            ASSERT_TRUE(other.has_value());
            for (int s = 0; s < NUM_OF_PLAYERS; ++s)
                if (s != seat && !std::equal(game.hand(s).begin(), game.hand(s).end(), other->hand(s).begin(),
                                             other->hand(s).end(), sameCard))
                    ++differentDeals;
            const Move got = ExpertPlayer(1234, options).choose(other->view(seat));
            EXPECT_EQ(got.kind, expected.kind);
            EXPECT_TRUE(sameCard(got.card, expected.card)) << got.card.toString() << " vs " << expected.card.toString();
        }
        EXPECT_GT(differentDeals, 0);
    }
}

// Experts in every seat, many random games in both modes: every move they make is legal.
TEST(ExpertPlayer, EveryMoveIsLegal) {
    for (const Mode& m : MODES) {
        SCOPED_TRACE(m.name);
        engine::Random::seed(71u + uint64_t(m.mode) + uint64_t(m.packs));
        ExpertOptions options;
        options.worlds = 4;
        std::array<ExpertPlayer, NUM_OF_PLAYERS> experts = {ExpertPlayer(1, options), ExpertPlayer(2, options),
                                                            ExpertPlayer(3, options), ExpertPlayer(4, options)};
        int reveals = 0;
        for (int n = 0; n < 250; ++n) {
            TableGame game({m.mode, m.packs, n % 4});
            game.apply(randomDeal(m.packs));
            while (!game.isOver()) {
                const int seat = game.toMove();
                const Move move = experts[size_t(seat)].choose(game.view(seat));
                ASSERT_TRUE(game.isLegal(move)) << "game " << n << " seat " << seat << " " << move.card.toString();
                if (move.kind == MoveKind::Reveal) ++reveals;
                game.apply(move);
            }
        }
        if (m.mode != CUT_MODE) {
            EXPECT_GT(reveals, 200);
        }
    }
}

// Hide mode: the hider wins twelve tricks with the trump still hidden and has to lead the last
// one with an empty hand: it calls for its card, then plays it; the others' last cards are legal.
TEST(ExpertPlayer, HiderWithAnEmptyHandCallsForItsCardAndLeadsIt) {
    auto cards = [](std::initializer_list<const char*> names) {
        std::vector<Card> out;
        for (const char* n : names) out.push_back(*cardFromName(n));
        return out;
    };
    // Seat 0 holds the aces, kings and queens and hides the ten of spades; the other tens are
    // each seat's spare card of its long suit, kept for the last trick.
    std::array<std::vector<Card>, NUM_OF_PLAYERS> hands = {
        cards({"S1", "S13", "S12", "H1", "H13", "H12", "C1", "C13", "C12", "D1", "D13", "D12", "S10"}),
        cards({"S2", "S3", "S4", "H2", "H3", "H4", "H10", "C2", "C3", "C4", "D2", "D3", "D4"}),
        cards({"S5", "S6", "S7", "H5", "H6", "H7", "C5", "C6", "C7", "C10", "D5", "D6", "D7"}),
        cards({"S8", "S9", "S11", "H8", "H9", "H11", "C8", "C9", "C11", "D8", "D9", "D11", "D10"}),
    };
    TableGame game({HIDE_MODE, 1, YOU});
    game.apply(Move::deal(hands));
    ASSERT_FALSE(game.apply(Move::hide(YOU, *cardFromName("S10"))).empty());
    ExpertOptions options;
    options.worlds = 8;
    std::array<ExpertPlayer, NUM_OF_PLAYERS> experts = {ExpertPlayer(1, options), ExpertPlayer(2, options),
                                                        ExpertPlayer(3, options), ExpertPlayer(4, options)};
    // Seat 0 leads its winners suit by suit; the others follow with the expert's choice (never
    // the ten while they hold another card of the suit: the trick is lost anyway).
    const char* leads[] = {"S1", "S13", "S12", "H1", "H13", "H12", "C1", "C13", "C12", "D1", "D13", "D12"};
    for (const char* lead : leads) {
        ASSERT_FALSE(game.apply(Move::play(YOU, *cardFromName(lead))).empty()) << lead;
        for (int seat = 1; seat < NUM_OF_PLAYERS; ++seat) {
            const Move move = experts[size_t(seat)].choose(game.view(seat));
            ASSERT_TRUE(game.isLegal(move)) << lead << " seat " << seat;
            game.apply(move);
        }
        ASSERT_EQ(game.toMove(), YOU) << lead;
    }
    ASSERT_TRUE(game.hiddenCard().has_value());
    ASSERT_TRUE(game.hand(YOU).empty());
    const Move call = experts[YOU].choose(game.view(YOU));
    EXPECT_EQ(call.kind, MoveKind::Reveal);
    ASSERT_FALSE(game.apply(call).empty());
    const Move lead = experts[YOU].choose(game.view(YOU));
    EXPECT_EQ(lead.kind, MoveKind::Play);
    EXPECT_TRUE(sameCard(lead.card, *cardFromName("S10")));
    ASSERT_FALSE(game.apply(lead).empty());
    while (!game.isOver()) {
        const int seat = game.toMove();
        const Move move = experts[size_t(seat)].choose(game.view(seat));
        ASSERT_TRUE(game.isLegal(move)) << "seat " << seat;
        game.apply(move);
    }
    EXPECT_EQ(game.score().mOurMindiScore, 4);
}

// Against the fixed choice the expert's side wins clearly more on the same deals. A coarse guard
// on the search itself; the match tool measures the figures.
TEST(ExpertPlayer, BeatsTheFixedChoiceOnTheSameDeals) {
    for (const Mode& m : {MODES[0], MODES[1]}) {
        SCOPED_TRACE(m.name);
        engine::Random::seed(808u + uint64_t(m.mode));
        std::vector<Move> deals;
        for (int n = 0; n < 120; ++n) deals.push_back(randomDeal(1));
        int expertWins = 0, fixedWins = 0;
        for (int n = 0; n < 120; ++n) {
            const Move& deal = deals[size_t(n)];
            for (bool expert : {false, true}) {
                TableGame game({m.mode, 1, n % 4});
                game.apply(deal);
                ExpertOptions options;
                options.worlds = 20;
                options.fixedChoiceSeats = opponentsOf(TOP);
                ExpertPlayer partner(uint64_t(n), options);
                engine::Random::seed(uint64_t(n));  // the same hidden card in both games
                while (!game.isOver()) {
                    const int seat = game.toMove();
                    const SeatView view = game.view(seat);
                    game.apply(expert && seat == TOP ? partner.choose(view) : computerMove(view));
                }
                (expert ? expertWins : fixedWins) += game.won() ? 1 : 0;
            }
        }
        EXPECT_GT(expertWins, fixedWins + 10);
    }
}
