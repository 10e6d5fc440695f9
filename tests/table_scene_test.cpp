// The Mindi table scene played headless: the draw, the deal, tricks, the early end, hide mode
// and the taps the table must ignore. Scripted shoes name their cards ("S1" is the ace of
// spades, "H10" the ten of hearts).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "lobby/level_manager.h"
#include "platform/audio.h"
#include "platform/store.h"
#include "platform/text_util.h"
#include "platform/time.h"
#include "support/headless.h"
#include "support/table_deals.h"
#include "table/card_object.h"
#include "table/deck.h"
#include "table/deck_codes.h"
#include "presentation/dialogs.h"
#include "presentation/turn_timer.h"
#include "table/game_manager.h"
#include "table/online_game_scene.h"
#include "table/random_change_manager.h"
#include "table/rules.h"
#include "tests/support/table_statics.h"

using engine::Node;
using engine::Time;

namespace {

using namespace tabletest;

class TableSceneTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        Level_Manager::lvlcount = 0;
        ConstantsNew::IS_GUEST = true;
        GameManager::sAutoplay = false;
        GameManager::sQuitAfterGames = 0;
        registerTableScenes();
    }

    // Opens the table; scripted shoes (the draw's, then the first deal's) are used in order.
    void openTable(int mode, std::vector<std::vector<std::string>> shoes = {}) {
        // Set before the scene is loaded and started, so that the table starts in the wanted mode.
        GameManager::mGameMode = mode;
        load("OnlineGame");
        for (auto& s : shoes) deck().mStackedShoes.push_back(std::move(s));
        step();  // the scene starts
        startTime = Time::time();
    }

    // Looks the node up on each call, so the reference stays right when a test opens the table
    // again. It dereferences without a check and therefore needs an open table.
    GameManager& gm() { return *node("Table")->get<GameManager>(); }
    Deck& deck() { return *node("Table/Deck")->get<Deck>(); }
    Player& seat(int i) { return gm().mPlayers[size_t(i)]; }

    Node* handCard(const std::string& name) {
        for (Node* c : gm().you().mCards)
            if (nameOf(c) == name) return c;
        return nullptr;
    }
    Names handNames(int i) {
        Names out;
        for (Node* c : seat(i).mCards) out.push_back(nameOf(c));
        return out;
    }
    Names brightCards() {
        Names out;
        for (Node* c : gm().you().mCards)
            if (!c->get<CardObject>()->card.mSelected) out.push_back(nameOf(c));
        return out;
    }
    bool tapCard(const std::string& name) {
        Node* c = handCard(name);
        return c && eng().tapUncovered(*c);
    }
    bool waitFor(const std::function<bool()>& cond, double seconds = 30) { return advanceUntil(cond, seconds); }
    bool waitYourTurn() {
        return waitFor([&] { return gm().isYourTurnSettled(); });
    }
    // Plays a card of the hand once the turn has settled.
    void play(const std::string& name) {
        ASSERT_TRUE(waitYourTurn()) << "waiting to play " << name;
        const size_t before = gm().mThrownCards.size();
        ASSERT_TRUE(tapCard(name)) << name;
        ASSERT_EQ(gm().mThrownCards.size(), before + 1) << name << " was not played";
        EXPECT_EQ(gm().mThrownCards.back().toString(), name);
    }
    std::string infoMessage() {
        auto* text = gm().scene.mInfoDialog->mMessage->get<engine::Text>();
        return text ? text->text() : "";
    }

    SavedTableStatics saved;
    double startTime = 0;
};

// ---- The draw and the deal ----

TEST_F(TableSceneTest, DrawDecidesTheFirstLeadAndShowsTheNotice) {
    struct Case {
        Names draw;   // top of the draw's shoe
        Names shown;  // the card each seat shows
        int firstSeat;
    };
    const Case cases[] = {
        {{"S1", "H13", "C5", "D9"}, {"S1", "H13", "C5", "D9"}, GameManager::YOU},
        {{"H5", "S1", "C13", "D9"}, {"H5", "S1", "C13", "D9"}, GameManager::LEFT},
        {{"D2", "H3", "S4", "C1"}, {"D2", "H3", "S4", "C1"}, GameManager::RIGHT},
        // A repeated face is put aside: the second ace never reaches a seat.
        {{"S12", "H12", "C13", "D5", "H9"}, {"S12", "C13", "D5", "H9"}, GameManager::LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.front());
        HeadlessTest::SetUp();
        registerTableScenes();
        openTable(GameManager::CUT_MODE, {shoeWithTop(c.draw)});

        advance(0.79);
        EXPECT_TRUE(seat(0).mCards.empty()) << "the first draw card comes 0.8 s after the start";
        ASSERT_TRUE(waitFor([&] { return gm().scene.mInfoDialog->isShowing; }, 3));
        for (int s = 0; s < 4; ++s) EXPECT_EQ(handNames(s), Names{c.shown[size_t(s)]}) << "seat " << s;
        EXPECT_TRUE(gm().mDealing) << "taps are ignored while the draw is on the table";
        EXPECT_TRUE(shown("Table/DialogBG"));
        EXPECT_EQ(infoMessage(), engine::toUpperUnicode(seat(c.firstSeat).mName) + " WILL TAKE THE FIRST TURN");
        ASSERT_NE(gm().mFirstTurn, nullptr);
        EXPECT_EQ(gm().mFirstTurn->mPlayerPosition, c.firstSeat);

        // 4 s later the draw is cleared and the first deal begins.
        const double noticeAt = Time::time();
        ASSERT_TRUE(waitFor([&] { return !gm().scene.mInfoDialog->isShowing; }, 5));
        EXPECT_NEAR(Time::time() - noticeAt, 4.0, 2 * kFrame);
        EXPECT_FALSE(shown("Table/DialogBG"));
        EXPECT_EQ(seat(0).mCards.size(), 1u) << "the deal's first pass follows at once";
    }
}

// The draw cards rest where every seat's name stays readable.
TEST_F(TableSceneTest, DrawCardsLeaveTheSeatsNameBadgesUncovered) {
    auto box = [](const Node& n) {
        const engine::Rect r = n.localRect();
        const engine::Affine m = n.worldMatrix();
        const engine::Vec2 a = m.apply({r.x, r.y}), b = m.apply({r.x + r.w, r.y + r.h});
        return engine::Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    };
    auto overlap = [](const engine::Rect& p, const engine::Rect& q) {
        return p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h;
    };
    openTable(GameManager::CUT_MODE, {shoeWithTop({"S1", "H13", "C5", "D9"})});
    ASSERT_TRUE(waitFor([&] { return gm().scene.mInfoDialog->isShowing; }, 3));
    advance(0.3);  // the last card has landed
    const char* seats[4] = {"Table/YourBase", "Table/LeftPlayer", "Table/TopPlayer", "Table/RightPlayer"};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(seats[s]);
        ASSERT_EQ(seat(s).mCards.size(), 1u);
        const engine::Rect card = box(*seat(s).mCards.front());
        for (int other = 0; other < 4; ++other)
            EXPECT_FALSE(overlap(card, box(*node(std::string(seats[other]) + "/Name")))) << seats[other];
    }
}

TEST_F(TableSceneTest, ThirteenPassesDealThirteenCardsAndTheHandIsOrderedAndSpread) {
    openTable(GameManager::CUT_MODE, {shoeWithTop({"S1", "H13", "C5", "D9"})});
    ASSERT_TRUE(waitFor([&] { return gm().scene.mInfoDialog->isShowing; }, 5));
    ASSERT_TRUE(waitFor([&] { return !gm().scene.mInfoDialog->isShowing; }, 5));
    const double dealAt = Time::time();
    for (size_t pass = 1; pass <= 13; ++pass) {
        for (int s = 0; s < 4; ++s) EXPECT_EQ(seat(s).mCards.size(), pass) << "pass " << pass << " seat " << s;
        if (pass < 13) advance(0.25);
    }
    EXPECT_NEAR(Time::time() - dealAt, 3.0, 2 * kFrame);
    EXPECT_TRUE(gm().mDealing);

    ASSERT_TRUE(waitFor([&] { return !gm().mDealing; }, 2));
    EXPECT_NEAR(Time::time() - dealAt, 3.75, 2 * kFrame) << "turn given 0.75 s after the last pass";
    EXPECT_TRUE(gm().isYourTurn());
    EXPECT_TRUE(shown("Table/YourBase/Glow"));

    // Ordered by the hand rule and spread 70 units apart, 60 to 900.
    std::vector<Card> records = gm().you().handRecords();
    std::vector<Card> expected = records;
    rules::sortHand(expected);
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].toString(), expected[i].toString());
    advance(0.6);
    const auto& hand = gm().you().mCards;
    for (size_t i = 0; i < hand.size(); ++i) {
        EXPECT_FLOAT_EQ(hand[i]->localPosition().x, 60.0f + 70.0f * float(i));
        EXPECT_TRUE(hand[i]->get<CardObject>()->isFaceUp());
        EXPECT_EQ(hand[i]->parent(), gm().scene.mPlayerTarget);
        EXPECT_EQ(hand[i]->siblingIndex(), int(i)) << "later cards are drawn over earlier ones";
    }
    for (int s = 1; s < 4; ++s)
        for (Node* c : seat(s).mCards) EXPECT_FALSE(c->activeSelf()) << "computer hands are not shown";
}

// The left seat draws the ace and so leads. Its first card has to wait 2 s after the deal plus the
// computer's own pause of 0.5 s, together 2.5 s.
TEST_F(TableSceneTest, ComputerFirstLeadsTwoSecondsAndItsPauseAfterTheDeal) {
    openTable(GameManager::CUT_MODE, {shoeWithTop({"H5", "S1", "C13", "D9"})});
    ASSERT_TRUE(waitFor([&] { return !gm().mDealing && gm().mTurn; }, 12));
    EXPECT_EQ(gm().mTurn->mPlayerPosition, GameManager::LEFT);
    const double dealtAt = Time::time();
    // The log keeps growing, so the count is taken first and the test waits for it to rise; an
    // older line cannot satisfy the wait.
    const size_t before = loggedCount("throwAICard: ");
    ASSERT_TRUE(waitFor([&] { return loggedCount("throwAICard: ") > before; }, 5));
    EXPECT_NEAR(Time::time() - dealtAt, 2.0 + 0.5, 2 * kFrame);
    EXPECT_TRUE(logged("mTurn.mPlayerPosition: 1"));
}

TEST_F(TableSceneTest, StoredSoundSettingDecidesMusicAndEffects) {
    struct Case {
        int stored;
        bool on;
    };
    for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}}) {
        SCOPED_TRACE(c.stored);
        HeadlessTest::SetUp();
        registerTableScenes();
        engine::Store::instance().setInt("sound", c.stored);
        openTable(GameManager::CUT_MODE);
        ASSERT_TRUE(waitFor([&] { return gm().scene.mInfoDialog->isShowing; }, 5));
        const auto& played = engine::Audio::history();
        const auto count = [&](const char* clip) { return std::count(played.begin(), played.end(), std::string(clip)); };
        EXPECT_EQ(gm().mIsSoundEnabled, c.on);
        EXPECT_EQ(count("sounds/table_music.wav"), c.on ? 1 : 0);
        EXPECT_EQ(count("sounds/card_deal.wav"), c.on ? 4 : 0) << "one deal sound per draw card";
    }
}

// ---- Tricks ----

// The human leads the ten of clubs, the partner takes it with the ace and the ace of diamonds
// draws the human's ten of diamonds; then the human wins the ten of hearts and the ten of
// spades: four mindis for us after four tricks.
const Hands kFourMindisEarly = {{
    {"H10", "H11", "H12", "H13", "H1", "S10", "S11", "S12", "S13", "S1", "C10", "D10", "C2"},
    {"C11", "C12", "C5", "C6", "H5", "H6", "H7", "S5", "S6", "S7", "D5", "D6", "D7"},
    {"C1", "D1", "H2", "H3", "S2", "S3", "D2", "D3", "D4", "C3", "C4", "H4", "S4"},
    {"C13", "C7", "C8", "C9", "H8", "H9", "S8", "S9", "D11", "D12", "D13", "D8", "D9"},
}};


// Autoplay supplies the human's card too, so the order and timing of a full trick can be watched
// without taps.
TEST_F(TableSceneTest, ATrickResolvesHalfASecondAfterItsFourthCardAndTheTurnMovesOn) {
    GameManager::sAutoplay = true;
    openTable(GameManager::CUT_MODE, {shoeWithTop({"S1", "H13", "C5", "D9"}), dealShoe(kFourMindisEarly)});
    std::vector<int> order;
    double fourthAt = -1;
    gm().onCardPlayed = [&](const Player& p, const Card&) {
        order.push_back(p.mPlayerPosition);
        // The callback runs before the card joins mThrownCards: three cards on the table mean that
        // the fourth is being played now.
        if (gm().mThrownCards.size() == 3) fourthAt = Time::time();
    };
    ASSERT_TRUE(waitFor([&] { return fourthAt >= 0; }, 40));
    ASSERT_EQ(order.size(), 4u);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(order[i], rules::nextSeat(order[i - 1])) << "turn order";
    const size_t wins = loggedCount("Winning Card: ");
    ASSERT_TRUE(waitFor([&] { return loggedCount("Winning Card: ") > wins; }, 2));
    EXPECT_NEAR(Time::time() - fourthAt, 0.5, 2 * kFrame);
    EXPECT_TRUE(gm().mThrownCards.empty()) << "the table is cleared as the trick is decided";
    // Whichever side wins, one trick must be credited exactly once.
    EXPECT_EQ(gm().mOurScore + gm().mTheirScore, 1);
    EXPECT_EQ(gm().mNumOfHands, 1);
}

TEST_F(TableSceneTest, FourMindisEndTheGameAtOnceAndNothingMoreIsPlayed) {
    openTable(GameManager::CUT_MODE, {shoeWithTop({"S1", "H13", "C5", "D9"}), dealShoe(kFourMindisEarly)});
    play("C10");
    ASSERT_TRUE(waitFor([&] { return gm().isYourTurnSettled(); }));
    EXPECT_EQ(brightCards(), Names{"D10"}) << "only the diamond may follow the ace of diamonds";
    play("D10");
    Node* ten = handCard("H10");
    play("H10");
    ASSERT_TRUE(waitYourTurn());
    EXPECT_EQ(gm().mOurMindiScore, 3);
    // The trick's cards are still flying off the table: the human's own cannot come back.
    ASSERT_TRUE(ten->activeInHierarchy());
    ASSERT_TRUE(eng().tapNode(*ten));
    EXPECT_TRUE(gm().mThrownCards.empty()) << "a card that left the hand is not playable";
    const size_t turnsBeforeLastTrick = loggedCount("It is your turn");
    play("S10");

    ASSERT_TRUE(waitFor([&] { return gm().mGameOver; }, 10));
    // The winner of the last trick still gets its turn, glow and line, but no count runs down.
    EXPECT_EQ(loggedCount("It is your turn"), turnsBeforeLastTrick + 1);
    EXPECT_TRUE(gm().isYourTurn());
    EXPECT_TRUE(gm().scene.mYourTurnGlow->activeSelf());
    EXPECT_FALSE(gm().scene.mTurnTimer->activeSelf());
    EXPECT_EQ(gm().mNumOfHands, 4);
    EXPECT_EQ(gm().mOurMindiScore, 4);
    EXPECT_EQ(gm().mOurScore, 4);
    EXPECT_EQ(gm().you().mCards.size(), 9u);
    const double endedAt = Time::time();
    const size_t yourTurns = loggedCount("It is your turn");
    const size_t aiTurns = loggedCount("playAITurn");
    const size_t played = loggedCount("cardObj: ");

    // The human won the last trick, yet may not lead again: taps do nothing.
    EXPECT_FALSE(gm().isYourTurnSettled());
    for (const char* name : {"C2", "H11", "S1"}) EXPECT_TRUE(tapCard(name));
    advance(0.5);
    EXPECT_TRUE(gm().scene.mOurMindiCotAnimation->node().activeSelf()) << "the all-four clip plays";
    EXPECT_FALSE(gm().scene.mMindiAnimation->node().activeSelf());
    EXPECT_TRUE(gm().scene.mOurMindiPanel->activeSelf());
    EXPECT_EQ(gm().scene.mOurMindiScoreLbl->text(), "4");
    ASSERT_TRUE(waitFor([&] { return logged("showScoreCard"); }, 3));
    EXPECT_NEAR(Time::time() - endedAt, 1.5, 2 * kFrame);
    EXPECT_TRUE(logged("showScoreCard mOurScore: 4, mTheirScore: 0, mOurMindiScore: 4, mTheirMindiScore: 0"));
    EXPECT_FALSE(gm().scene.mYourTurnGlow->activeSelf()) << "the score card clears the glows";
    for (const char* name : {"C2", "H11"}) tapCard(name);
    advance(1.0);
    EXPECT_EQ(loggedCount("cardObj: "), played);
    EXPECT_EQ(loggedCount("It is your turn"), yourTurns);
    EXPECT_EQ(loggedCount("playAITurn"), aiTurns);
    EXPECT_EQ(loggedCount("showScoreCard"), 1u);

    // The table waits for the result dialog; closing it deals the next game, led by the next seat.
    advance(5.0);
    EXPECT_FALSE(logged("createNewGame"));
    ASSERT_TRUE(shown("Table/WinDialog/Panel"));
    ASSERT_TRUE(tap("Table/WinDialog/Panel/SingleRow/ContinueButton"));
    EXPECT_TRUE(logged("createNewGame"));
    EXPECT_EQ(gm().mFirstTurn->mPlayerPosition, GameManager::LEFT);
    ASSERT_TRUE(waitFor([&] { return !gm().mDealing && !gm().mCreatingNewGame; }, 8));
    EXPECT_FALSE(gm().mGameOver);
    EXPECT_EQ(gm().mNumOfHands, 0);
    EXPECT_FALSE(gm().scene.mOurMindiPanel->activeSelf());
}

TEST_F(TableSceneTest, CutModeOffSuitCardOfTheHumanFixesTheTrump) {
    // As above, but the human holds a small heart instead of the ten of diamonds.
    Hands hands = kFourMindisEarly;
    std::replace(hands[0].begin(), hands[0].end(), std::string("D10"), std::string("H4"));
    std::replace(hands[2].begin(), hands[2].end(), std::string("H4"), std::string("D10"));
    openTable(GameManager::CUT_MODE, {shoeWithTop({"S1", "H13", "C5", "D9"}), dealShoe(hands)});
    play("C10");
    ASSERT_TRUE(waitYourTurn());
    EXPECT_EQ(gm().mThrownCards.front().toString(), "D1");
    EXPECT_EQ(brightCards().size(), gm().you().mCards.size()) << "no diamond: every card may go";
    EXPECT_EQ(gm().mHukumSuite, CardSymbols::None);
    play("C2");
    EXPECT_EQ(gm().mHukumSuite, CardSymbols::Club);
    EXPECT_EQ(gm().mindi.mTrumpSymbol, CardSymbols::Club);
    ASSERT_TRUE(waitFor([&] { return loggedCount("Winning Card: ") == 2; }, 6));
    EXPECT_TRUE(logged("Winning Card: C2, winner: YOU")) << "the card that fixed the trump wins as a trump";
    EXPECT_TRUE(gm().scene.mTrumpSuite->activeSelf());
    EXPECT_NEAR(gm().scene.mTrumpSuite->position().x, gm().scene.mTrumpDest->position().x, 0.01f);
    EXPECT_NEAR(gm().scene.mTrumpSuite->position().y, gm().scene.mTrumpDest->position().y, 0.01f);
}

// ---- Hide mode ----

// The human leads the two of diamonds after hiding the five of spades; the right seat takes
// the trick with its ten and leads the ace of clubs, which the human cannot follow.
const Hands kHumanReveal = {{
    {"D2", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10", "H2", "H3", "H4"},
    {"D3", "D4", "D5", "D11", "D12", "C2", "H5", "H6", "H7", "H8", "S11", "S12", "D13"},
    {"D6", "D7", "D8", "D9", "D1", "H9", "H10", "H11", "H12", "H13", "H1", "S13", "S1"},
    {"D10", "C1", "C13", "C12", "C11", "C10", "C9", "C8", "C7", "C6", "C5", "C4", "C3"},
}};

TEST_F(TableSceneTest, HumanHidesFaceDownAndTheRevealComesBackAsTheOnlyTrumpsToPlay) {
    openTable(GameManager::HIDE_MODE, {shoeWithTop({"S1", "H13", "C5", "D9"}), dealShoe(kHumanReveal)});
    ASSERT_TRUE(waitFor([&] { return gm().isAskingToHide(); }, 12));

    // The prompt has no OK button and the hand is face down.
    MessageBox& box = *gm().scene.mMessageBox;
    EXPECT_TRUE(box.isShowing);
    EXPECT_FALSE(box.mOkButton->activeSelf());
    EXPECT_EQ(box.mInfoMsg->get<engine::Text>()->text(),
              "Hide one card which will decide the hukum/trump suit. \n Tap on a card to hide card.");
    for (Node* c : gm().you().mCards) EXPECT_FALSE(c->get<CardObject>()->isFaceUp());
    EXPECT_EQ(gm().mCurrentMode, GameManager::CHOOSE_MODE);

    Node* hidden = handCard("S5");
    ASSERT_TRUE(tapCard("S5"));
    EXPECT_TRUE(logged("hideCard"));
    EXPECT_FALSE(box.isShowing);
    EXPECT_EQ(gm().you().mHiddenCard, hidden);
    EXPECT_EQ(gm().you().mCards.size(), 12u);
    for (Node* c : gm().you().mCards) EXPECT_TRUE(c->get<CardObject>()->isFaceUp()) << "the other 12 turn up at once";
    EXPECT_FALSE(hidden->get<CardObject>()->isFaceUp());
    EXPECT_EQ(gm().mCurrentMode, GameManager::PLAY_MODE);
    EXPECT_EQ(gm().mHukumSuite, CardSymbols::None);
    // The tap that hid and a quick second one are one gesture: nothing is played during the
    // wait that follows the hiding, while the hand turns up and settles.
    step();
    ASSERT_TRUE(tapCard("D2"));
    EXPECT_TRUE(gm().mThrownCards.empty()) << "a double tap does not play a card unseen";
    ASSERT_TRUE(waitYourTurn());
    ASSERT_TRUE(eng().tapNode(*hidden));
    EXPECT_TRUE(gm().mThrownCards.empty()) << "the hidden card cannot be played";

    play("D2");
    ASSERT_TRUE(waitFor([&] { return logged("requestForHiddenCard: "); }, 20));
    EXPECT_TRUE(logged("requestForHiddenCard: S5, owner: YOU"));
    EXPECT_EQ(gm().mThrownCards.front().toString(), "C1");
    EXPECT_EQ(gm().mHukumSuite, CardSymbols::Spade);

    // Until the re-check has run nothing may be played, not even a trump.
    for (const char* name : {"H2", "S2"}) {
        tapCard(name);
        EXPECT_EQ(gm().mThrownCards.size(), 1u) << name;
        step(6);
    }
    ASSERT_TRUE(waitFor([&] { return logged("requestForHiddenCard calling selectEligibleCards"); }, 1));
    EXPECT_TRUE(gm().you().holds(hidden)) << "the hidden card is back in its owner's hand";
    EXPECT_EQ(brightCards(), (Names{"S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9", "S10"}));
    EXPECT_TRUE(tapCard("H2"));
    EXPECT_EQ(gm().mThrownCards.size(), 1u) << "a dimmed heart";
    play("S2");
    advance(1.0);
    EXPECT_TRUE(gm().scene.mTrumpSuite->activeSelf());
    EXPECT_NEAR(gm().scene.mTrumpSuite->position().x, gm().scene.mTrumpDest->position().x, 0.01f);
    EXPECT_NEAR(gm().scene.mTrumpSuite->position().y, gm().scene.mTrumpDest->position().y, 0.01f);

    // Once a game: no second reveal, whoever cannot follow later.
    GameManager::sAutoplay = true;
    ASSERT_TRUE(waitFor([&] { return logged("showScoreCard"); }, 200));
    EXPECT_EQ(loggedCount("requestForHiddenCard: "), 1u);
}

TEST_F(TableSceneTest, ComputerHiderGetsItsCardBackAtTheReveal) {
    GameManager::sAutoplay = true;
    openTable(GameManager::HIDE_MODE, {shoeWithTop({"H5", "S1", "C13", "D9"})});
    ASSERT_TRUE(waitFor([&] { return logged("random card: "); }, 12));
    Player& hider = seat(GameManager::LEFT);
    Node* hidden = hider.mHiddenCard;
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hider.mCards.size(), 12u);
    EXPECT_FALSE(hider.holds(hidden));
    // The deal is random here, so the expected trump is read from the hidden card itself before
    // the reveal.
    const CardSymbols suit = hidden->get<CardObject>()->card.mSymbol;

    ASSERT_TRUE(waitFor([&] { return gm().mHukumSuite != CardSymbols::None; }, 200));
    EXPECT_EQ(gm().mHukumSuite, suit);
    EXPECT_EQ(gm().mindi.mTrumpSymbol, suit);
    // The card leaves the hidden slot at once but joins the hand only when it has flown back,
    // hence the wait before holds() is checked.
    EXPECT_EQ(hider.mHiddenCard, nullptr);
    EXPECT_TRUE(hidden->get<CardObject>()->isFaceUp()) << "shown on its way back";
    advance(0.5);
    EXPECT_TRUE(hider.holds(hidden)) << "back in the hider's hand";
    ASSERT_TRUE(waitFor([&] { return logged("showScoreCard"); }, 200));
    EXPECT_EQ(loggedCount("requestForHiddenCard: "), 1u);
}

// Everyone can always follow: the human wins twelve tricks with its queens, kings and aces,
// then has nothing left but the hidden jack of spades to lead the thirteenth.
const Hands kHiderLeadsLast = {{
    {"H1", "H13", "H12", "S1", "S13", "S12", "S11", "D1", "D13", "D12", "C1", "C13", "C12"},
    {"H10", "H2", "H3", "H4", "S10", "S2", "S3", "D2", "D3", "D4", "C2", "C3", "C4"},
    {"H5", "H6", "H7", "S4", "S5", "S6", "D10", "D5", "D6", "D7", "C5", "C6", "C7"},
    {"H8", "H9", "H11", "S7", "S8", "S9", "D8", "D9", "D11", "C10", "C8", "C9", "C11"},
}};

// Without S11 the human holds three cards of each suit, and each computer seat holds at least
// three. Twelve leads can therefore be followed, no reveal is forced earlier, and one card per
// seat remains for the last trick.
TEST_F(TableSceneTest, HiderWithNothingLeftLeadsTheRevealedCardLast) {
    openTable(GameManager::HIDE_MODE, {shoeWithTop({"S1", "H13", "C5", "D9"}), dealShoe(kHiderLeadsLast)});
    ASSERT_TRUE(waitFor([&] { return gm().isAskingToHide(); }, 12));
    ASSERT_TRUE(tapCard("S11"));
    GameManager::sAutoplay = true;
    ASSERT_TRUE(waitFor([&] { return logged("requestForHiddenCard: "); }, 200));
    EXPECT_TRUE(logged("requestForHiddenCard: S11, owner: YOU"));
    EXPECT_EQ(gm().mNumOfHands, 12) << "every trick was followed, so the trump stayed hidden";
    EXPECT_EQ(gm().mOurScore, 12);
    // S10 and C10 have fallen by now. Following with the lowest card leaves H10 and D10 as the
    // last cards of left and top, which brings the count to 4 in the final trick.
    EXPECT_EQ(gm().mOurMindiScore, 2);
    EXPECT_TRUE(gm().mThrownCards.empty()) << "the human leads the last trick";
    EXPECT_TRUE(gm().isYourTurn());
    // Autoplay stops here so that the last card can be checked and tapped by hand.
    GameManager::sAutoplay = false;
    ASSERT_TRUE(waitYourTurn());
    EXPECT_EQ(brightCards(), Names{"S11"});
    play("S11");
    ASSERT_TRUE(waitFor([&] { return logged("showScoreCard"); }, 20));
    EXPECT_EQ(gm().mNumOfHands, 13);
    EXPECT_EQ(gm().mOurScore, 13);
    EXPECT_EQ(gm().mOurMindiScore, 4);
    // The returned jack of spades has made its own suit the trump, so it beats the three last
    // cards of the other suits.
    EXPECT_EQ(gm().mHukumSuite, CardSymbols::Spade);
}

TEST_F(TableSceneTest, ComputerHiderWithNothingLeftLeadsTheRevealedCardLast) {
    // The same table turned one seat on: the left seat holds the high cards and hides its jack
    // of spades (the sixth card it is dealt).
    const Hands hands = {kHiderLeadsLast[3], kHiderLeadsLast[0], kHiderLeadsLast[1], kHiderLeadsLast[2]};
    openTable(GameManager::HIDE_MODE, {shoeWithTop({"H5", "S1", "C13", "D9"}), dealShoe(hands)});
    // Stacked shoes draw nothing at random, so the hider's pick is the next draw.
    unsigned seed = 1;
    // Tries seeds until the first draw from 0 to 12 is 6, which is the index of S11 in the left
    // seat's list, counting from 0.
    for (;; ++seed) {
        engine::Random::seed(seed);
        if (engine::Random::range(0, 13) == 6) break;
    }
    // The search used up that draw, so the same seed is set once more and the hider receives the
    // 6.
    engine::Random::seed(seed);
    GameManager::sAutoplay = true;
    ASSERT_TRUE(waitFor([&] { return logged("random card: "); }, 12));
    // Fatal, because with another card hidden the remaining checks would describe a different
    // game.
    ASSERT_TRUE(logged("random card: S11"));

    ASSERT_TRUE(waitFor([&] { return logged("requestForHiddenCard: "); }, 200));
    EXPECT_TRUE(logged("requestForHiddenCard: S11, owner: ERICA"));
    EXPECT_EQ(gm().mNumOfHands, 12);
    EXPECT_EQ(gm().mTheirScore, 12);
    EXPECT_TRUE(gm().mThrownCards.empty()) << "the hider leads the last trick";
    ASSERT_TRUE(waitFor([&] { return logged("showScoreCard"); }, 20));
    // Position 1 is the left seat: the computer leads the revealed card itself, with no further
    // request.
    EXPECT_TRUE(logged("throwAICard: S11 mTurn.mPlayerPosition: 1"));
    EXPECT_EQ(gm().mNumOfHands, 13);
    EXPECT_EQ(gm().mTheirMindiScore, 4);
}

TEST_F(TableSceneTest, EveryCheckOfTheHandStartsFromABrightHand) {
    openTable(GameManager::CUT_MODE, {shoeWithTop({"S1", "H13", "C5", "D9"}), dealShoe(kFourMindisEarly)});
    ASSERT_TRUE(waitYourTurn());
    // Dims the whole hand by hand, a state that a lead would not produce, so a check that only
    // added dimming would leave it dark.
    for (Node* c : gm().you().mCards) c->get<CardObject>()->setSelected(true, false);
    gm().selectEligibleCards();
    EXPECT_EQ(brightCards().size(), 13u) << "leading: every card may go";
    for (Node* c : gm().you().mCards)
        EXPECT_FALSE(c->find("cardFace/colorTint")->activeSelf()) << "the tint goes with the dimming";
}

// ---- Taps the table ignores ----

TEST_F(TableSceneTest, TapsDuringTheDrawTheDealOrOutOfTurnAreIgnored) {
    openTable(GameManager::CUT_MODE, {shoeWithTop({"H5", "S1", "C13", "D9"})});
    struct Moment {
        const char* what;
        std::function<bool()> reached;
    };
    const Moment moments[] = {
        {"draw", [&] { return !gm().you().mCards.empty(); }},
        {"deal", [&] { return gm().you().mCards.size() >= 5; }},
        {"computer's turn", [&] { return !gm().mDealing && gm().mTurn && gm().mTurn->mIsAI; }},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        ASSERT_TRUE(waitFor(m.reached, 15));
        const size_t played = loggedCount("cardObj: ");
        ASSERT_FALSE(gm().you().mCards.empty());
        ASSERT_TRUE(eng().tapUncovered(*gm().you().mCards.front()));
        EXPECT_TRUE(logged("onCardClicked: ")) << "the tap reached the table";
        EXPECT_EQ(loggedCount("cardObj: "), played);
    }

    // On its own turn a second tap and a tap on the played card do nothing.
    ASSERT_TRUE(waitYourTurn());
    Node* first = nullptr;
    for (Node* c : gm().you().mCards)
        if (!c->get<CardObject>()->card.mSelected) { first = c; break; }
    ASSERT_NE(first, nullptr);
    const size_t hand = gm().you().mCards.size();
    ASSERT_TRUE(eng().tapUncovered(*first));
    ASSERT_EQ(gm().you().mCards.size(), hand - 1);
    const size_t table = gm().mThrownCards.size();
    eng().tapNode(*gm().you().mCards.back());
    eng().tapNode(*first);  // flying to the table
    step(10);
    eng().tapNode(*first);  // lying on the table
    EXPECT_EQ(gm().mThrownCards.size(), table);
    EXPECT_EQ(gm().you().mCards.size(), hand - 1);
}

} // namespace

namespace {
engine::Rect boxOf(const Node& n) {
    const engine::Rect r = n.localRect();
    const engine::Affine m = n.worldMatrix();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (engine::Vec2 c : {engine::Vec2{r.x, r.y}, engine::Vec2{r.x + r.w, r.y}, engine::Vec2{r.x, r.y + r.h},
                           engine::Vec2{r.x + r.w, r.y + r.h}}) {
        const engine::Vec2 p = m.apply(c);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
} // namespace

// What the player reads at the table: the trump badge apart from the "+500" button and the
// balance, their own played card upright, the balance from the first frame, and the last
// trick shown over a backdrop that hides the trick in play.
TEST_F(TableSceneTest, TheTrumpBadgeYourCardAndTheLastTrickReadClearly) {
    engine::Store::instance().setInt("chips", 12345);
    Hands hands = kFourMindisEarly;
    std::replace(hands[0].begin(), hands[0].end(), std::string("D10"), std::string("H4"));
    std::replace(hands[2].begin(), hands[2].end(), std::string("H4"), std::string("D10"));
    GameManager::mGameMode = GameManager::CUT_MODE;
    load("OnlineGame");
    EXPECT_EQ(node("Table/CoinText")->get<engine::Text>()->text(), "12,345") << "no 0 before the first update";
    for (auto& s : {shoeWithTop({"S1", "H13", "C5", "D9"}), dealShoe(hands)}) deck().mStackedShoes.push_back(s);
    step();
    play("C10");
    ASSERT_TRUE(waitYourTurn());
    play("C2");  // fixes the trump
    ASSERT_TRUE(waitFor([&] { return loggedCount("Winning Card: ") == 2; }, 6));
    advance(1.5);  // the badge has flown to its corner
    Node* badge = gm().scene.mTrumpSuite;
    ASSERT_TRUE(badge->activeInHierarchy());
    const engine::Rect badgeBox = boxOf(*badge), captionBox = boxOf(*badge->find("Caption"));
    for (const char* other : {"Table/Coin500Button", "Table/CoinText", "Table/CoinIcon", "Table/ModeText",
                              "Table/RightPlayer", "Table/LeaveButton"}) {
        Node* o = node(other);
        ASSERT_NE(o, nullptr) << other;
        EXPECT_FALSE(overlaps(badgeBox, boxOf(*o))) << "the badge meets " << other;
        EXPECT_FALSE(overlaps(captionBox, boxOf(*o))) << "HUKUM meets " << other;
    }
    const engine::Rect screen{-engine::Engine::kWidth / 2, -engine::Engine::kHeight / 2, engine::Engine::kWidth,
                              engine::Engine::kHeight};
    EXPECT_TRUE(badgeBox.x + badgeBox.w <= screen.x + screen.w && badgeBox.y + badgeBox.h <= screen.y + screen.h);

    // The next trick: the human's card lies upright on the felt.
    ASSERT_TRUE(waitYourTurn());
    Node* card = nullptr;
    for (Node* c : gm().you().mCards)
        if (!c->get<CardObject>()->card.mSelected) { card = c; break; }
    ASSERT_NE(card, nullptr);
    const std::string played = nameOf(card);
    ASSERT_TRUE(eng().tapUncovered(*card));
    advance(0.6);
    const float angle = std::fmod(std::fabs(card->localEulerAngles().z), 360.f);
    EXPECT_TRUE(angle < 0.5f || angle > 359.5f) << played << " lies at " << card->localEulerAngles().z;

    // Held L: the last trick over a backdrop that covers every card of the trick in play.
    eng().pressKey("L");
    step();
    ASSERT_TRUE(shown("Table/LastTrick"));
    const engine::Rect backdrop = boxOf(*node("Table/LastTrick/Backdrop"));
    ASSERT_FALSE(gm().mDiscardPile.empty());
    for (Node* c : gm().mDiscardPile) {
        const engine::Rect r = boxOf(*c);
        EXPECT_TRUE(r.x >= backdrop.x && r.y >= backdrop.y && r.x + r.w <= backdrop.x + backdrop.w &&
                    r.y + r.h <= backdrop.y + backdrop.h)
            << nameOf(c) << " shows beside the backdrop";
    }
    EXPECT_GT(node("Table/LastTrick")->siblingIndex(), node("Table/Deck")->siblingIndex())
        << "the view is drawn over the cards in play";
    eng().releaseKey("L");
    step();
    EXPECT_FALSE(shown("Table/LastTrick"));
}

TEST_F(TableSceneTest, TheTurnTimerSettingDecidesWhetherTheTimerForfeits) {
    for (const int stored : {-1, 1, 0}) {
        SCOPED_TRACE(stored);
        TearDown();
        SetUp();
        if (stored >= 0) engine::Store::instance().setInt("opt_turn_timer", stored);
        openTable(GameManager::CUT_MODE);
        EXPECT_EQ(node("Table/YourBase/TurnTimer")->get<On_Eneble>()->forfeits, stored != 0);
    }
}

TEST_F(TableSceneTest, TheFirstTurnNoticeNamesTheSeatInCapitalsWhateverItsCase) {
    // A city table's opponents carry names as people write them ("Aarav"), the General
    // table's are in capitals: the notice reads the same either way.
    Level_Manager::lvlcount = 1;
    openTable(GameManager::CUT_MODE, {shoeWithTop({"H5", "S1", "C13", "D9"})});
    ASSERT_TRUE(waitFor([&] { return gm().scene.mInfoDialog->isShowing; }, 3));
    const std::string name = seat(1).mName;
    ASSERT_NE(name, engine::toUpperUnicode(name)) << "a name not in capitals";
    EXPECT_EQ(infoMessage(), engine::toUpperUnicode(name) + " WILL TAKE THE FIRST TURN");
}
