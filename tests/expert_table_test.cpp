// The expert at the table: headless visits with it in the partner's or the opponents' seats
// finish in both modes, play the same cards again for the same seed, and deal what the fixed
// choice's visit deals; the card hint lights a card the human may play, and a game with a hint
// counts apart in the statistics.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"
#include "state/options.h"
#include "state/statistics.h"
#include "support/guest_table.h"
#include "table/autoplay.h"
#include "table/card_hint.h"
#include "table/card_object.h"
#include "table/computer_player.h"
#include "table/deck_codes.h"
#include "table/expert_seats.h"

namespace {

class ExpertTableTest : public GuestTableTest {
protected:
    void TearDown() override {
        ExpertSeats::sPartner.reset();
        ExpertSeats::sOpponents.reset();
        GameManager::mGameMode = GameManager::CUT_MODE;
        GuestTableTest::TearDown();
    }

    // A seeded visit with the human on autoplay; its whole log.
    std::vector<std::string> visit(int mode, int lvlcount, unsigned seed, int games) {
        eng().reset();
        registerTableScenes();
        eng().registerScene("TitleScene", [](engine::Node& root) { root.addChild("LobbyStandIn"); });
        engine::Store::instance().deleteAll();
        GameManager::mChips = 1000;
        engine::Log::clearCaptured();
        Level_Manager::lvlcount = lvlcount;
        GameManager::mGameMode = mode;
        GameManager::sAutoplay = true;
        engine::Random::seed(seed);
        ExpertSeats::sSeed = seed;
        load("OnlineGame");
        EXPECT_TRUE(advanceUntil([&] { return loggedCount("showScoreCard") >= size_t(games); }, 300.0 * games));
        return engine::Log::captured();
    }
};

std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
}

// The lines of the visit's first game.
std::vector<std::string> firstGame(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        if (l.find("showScoreCard") != std::string::npos) break;
        out.push_back(l);
    }
    return out;
}

TEST_F(ExpertTableTest, VisitsWithTheExpertFinishReplayAndDealAsTheFixedChoice) {
    struct Case {
        const char* name;
        int mode;
        int lvlcount;
        rules::PlayerKind partner, opponents;
    };
    using rules::PlayerKind;
    const Case cases[] = {
        {"cut, expert partner", GameManager::CUT_MODE, 0, PlayerKind::Expert, PlayerKind::Standard},
        {"hide, expert partner", GameManager::HIDE_MODE, 0, PlayerKind::Expert, PlayerKind::Standard},
        {"cut, expert opponents, city table", GameManager::CUT_MODE, 2, PlayerKind::Standard, PlayerKind::Expert},
        {"hide, every computer seat expert", GameManager::HIDE_MODE, 0, PlayerKind::Expert, PlayerKind::Expert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpertSeats::sPartner.reset();
        ExpertSeats::sOpponents.reset();
        const std::vector<std::string> standard = visit(c.mode, c.lvlcount, 41, 1);
        ExpertSeats::sPartner = c.partner;
        ExpertSeats::sOpponents = c.opponents;
        const std::vector<std::string> first = visit(c.mode, c.lvlcount, 41, 2);
        const std::vector<std::string> again = visit(c.mode, c.lvlcount, 41, 2);

        EXPECT_EQ(first, again) << "the same seed and options play differently";
        EXPECT_TRUE(linesWith(first, "no card for").empty());
        EXPECT_GE(linesWith(first, "showScoreCard").size(), 2u);
        // The same deal whoever sits where: the human's sorted hand of the first game.
        ASSERT_FALSE(linesWith(standard, "sortedCards: ").empty());
        EXPECT_EQ(linesWith(first, "sortedCards: ").front(), linesWith(standard, "sortedCards: ").front());
        // The expert chose: its seats' cards are not all the fixed choice's.
        EXPECT_NE(linesWith(firstGame(first), "throwAICard: "), linesWith(firstGame(standard), "throwAICard: "));
    }
}

TEST_F(ExpertTableTest, TheHintLightsAPlayableCardAndItsGameCountsApart) {
    options::Options o = options::load();
    o.cardHint = true;
    options::save(o);
    ExpertSeats::sPartner = rules::PlayerKind::Expert;
    load("OnlineGame");
    CardHint* hint = node("Table")->get<CardHint>();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(node("Table/HintButton")->activeSelf());

    ASSERT_TRUE(advanceUntil([&] { return gm().isYourTurnSettled(); }, 120));
    step();
    EXPECT_EQ(hint->litCard(), nullptr) << "lit before it was asked for";
    eng().pressKey("H");
    step(2);
    engine::Node* lit = hint->litCard();
    ASSERT_NE(lit, nullptr);
    const Card& card = lit->get<CardObject>()->card;
    EXPECT_FALSE(card.mSelected) << "the hint lit a dimmed card";
    EXPECT_TRUE(gm().tableGame().isLegal(rules::Move::play(GameManager::YOU, card)));
    eng().releaseKey("H");
    step();
    EXPECT_EQ(hint->litCard(), nullptr);

    // The "?" keeps it lit for the turn.
    ASSERT_TRUE(tap("Table/HintButton"));
    step(2);
    EXPECT_EQ(hint->litCard(), lit);

    GameManager::sAutoplay = true;
    // The game is recorded when the next one starts.
    ASSERT_TRUE(advanceUntil([&] { return loggedCount("createNewGame") >= 1; }, 600));
    EXPECT_EQ(statistics::withHints().played, 1);
    EXPECT_EQ(statistics::forTable(0).played, 0);
}

TEST_F(ExpertTableTest, WithTheOptionOffThereIsNoHint) {
    load("OnlineGame");
    ASSERT_TRUE(advanceUntil([&] { return gm().isYourTurnSettled(); }, 120));
    EXPECT_FALSE(node("Table/HintButton")->activeSelf());
    eng().pressKey("H");
    step(2);
    EXPECT_EQ(node("Table")->get<CardHint>()->litCard(), nullptr);
    eng().releaseKey("H");
}

// A decision made on the worker is the one made in place, and the table can poll for it.
TEST(ExpertSeatsWorker, DecidesAsInPlace) {
    engine::Random::seed(3);
    rules::TableGame game({rules::CUT_MODE, 1, rules::YOU});
    game.apply(rules::randomDeal(1));
    for (int k = 0; k < 6; ++k) game.apply(rules::computerMove(game.view(game.toMove())));
    const rules::SeatView view = game.view(game.toMove());
    ASSERT_GT(rules::playableCards(view).size(), 1u);
    std::vector<rules::Move> moves;
    const bool before = ExpertSeats::sWaitInPlace;
    for (bool inPlace : {true, false}) {
        ExpertSeats::sWaitInPlace = inPlace;
        ExpertSeats seats;
        seats.configure(rules::PlayerKind::Expert, rules::PlayerKind::Expert);
        seats.start(view);
        EXPECT_TRUE(seats.busy());
        while (!seats.ready()) std::this_thread::yield();
        moves.push_back(*seats.take());
        EXPECT_FALSE(seats.busy());
    }
    ExpertSeats::sWaitInPlace = before;
    EXPECT_EQ(moves[0].kind, moves[1].kind);
    EXPECT_TRUE(rules::sameCard(moves[0].card, moves[1].card));
}

} // namespace
