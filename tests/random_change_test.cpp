// The table's opponents, its picture, the random name label and the connection guard.
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "table/online_game_layout.h"
#include "tests/support/lobby_fixture.h"

using testsupport::LoopbackServer;

namespace {
// A table scene with just the pieces the opponent chooser works on.
void buildSeats(engine::Node& root) {
    // Fills the chooser's fields by hand with bare nodes. The node names matter: the tests find
    // the seats and labels again by "Seat1", "Name1" and so on.
    auto& rcm = root.addChild("Opponents").add<Random_Change_Manager>();
    auto image = [&root](const char* name) -> engine::Image* { return &root.addChild(name).add<engine::Image>(); };
    auto label = [&root](const char* name) -> engine::Text* { return &root.addChild(name).add<engine::Text>(); };
    rcm.USer1 = image("Seat1");
    rcm.USer2 = image("Seat2");
    rcm.USer3 = image("Seat3");
    rcm.U1_txt = label("Name1");
    rcm.U2_txt = label("Name2");
    rcm.U3_txt = label("Name3");
    rcm.Team1 = label("Team1");
    rcm.Team2 = label("Team2");
    auto& panel = root.addChild("NetworkPenal");
    // Hidden at the start, so a visible panel later means that a failed probe has opened it.
    panel.setActive(false);
    rcm.NetworkPenal = &panel;
}
} // namespace

class RandomChangeTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        eng().registerScene("OnlineGame", buildSeats);
    }
    Random_Change_Manager& chooser() { return *node("Opponents")->get<Random_Change_Manager>(); }
    // The table index is static and must be set before the scene loads, since the opponents are
    // chosen from it while the table opens. 0 is the general table, the tests use 1 to 6 for the
    // city tables, and kNoTable means none was chosen.
    void openTable(int index) {
        Level_Manager::lvlcount = index;
        load("OnlineGame");
        step();
    }
    std::string seatPicture(int seat) {
        return node("Seat" + std::to_string(seat))->get<engine::Image>()->picture().path;
    }
};

TEST_F(RandomChangeTest, RosterMatchesTheOpponentListOfTheAssets) {
    std::ifstream in(std::string(MINDI_SOURCE_DIR) + "/assets/avatars/opponents.txt");
    ASSERT_TRUE(in);
    std::stringstream ss;
    ss << in.rdbuf();
    const auto fromFile = parseOpponentList(ss.str());
    // Sizes must match before the loop indexes both lists. Order counts as well, since entries are
    // compared position by position.
    ASSERT_EQ(fromFile.size(), opponentRoster().size());
    for (size_t i = 0; i < fromFile.size(); ++i) {
        EXPECT_EQ(fromFile[i].picture, opponentRoster()[i].picture);
        EXPECT_EQ(fromFile[i].name, opponentRoster()[i].name);
    }
}

TEST_F(RandomChangeTest, CityOpponentsAreNamedAfterTheirPictures) {
    std::map<int, std::set<std::string>> drawn;
    // Sixty seeds visit each of the six city tables ten times: seed 5 opens table 6 and seed 6
    // opens table 1.
    for (int seed = 1; seed <= 60; ++seed) {
        engine::Random::seed(uint64_t(seed));
        openTable(1 + seed % 6);
        const std::string names[3] = {Random_Change_Manager::player1, Random_Change_Manager::player2,
                                      Random_Change_Manager::player3};
        for (int seat = 1; seat <= 3; ++seat) {
            const std::string& name = names[seat - 1];
            EXPECT_EQ(Random_Change_Manager::pictureName(engine::Picture::asset(seatPicture(seat))), name);
            EXPECT_EQ(textOf("Name" + std::to_string(seat)), name);
            drawn[seat].insert(name);
        }
        EXPECT_EQ(std::set<std::string>(names, names + 3).size(), 3u) << "three different people";
        // Seats 1 and 3 play together; the player's partner is seat 2, as the "YOU + SOPHIA" label
        // of the general table shows.
        EXPECT_EQ(textOf("Team2"), names[0] + " + " + names[2]);
    }
    // An instance outside any scene still holds the built-in candidate lists, which are compared
    // with what was drawn. Equality works both ways: no candidate is left out and no name comes
    // from elsewhere.
    const Random_Change_Manager fresh;
    const std::vector<NamedPicture>* lists[3] = {&fresh.U1_Sprite, &fresh.U2_Sprite, &fresh.U3_Sprite};
    for (int seat = 1; seat <= 3; ++seat) {
        std::set<std::string> all;
        for (const auto& c : *lists[seat - 1]) all.insert(c.name);
        EXPECT_EQ(drawn[seat], all) << "every candidate of seat " << seat << " can be drawn";
    }
}

TEST_F(RandomChangeTest, SocialTableWithNoTableChosenAlsoGetsRandomOpponents) {
    openTable(kNoTable);
    EXPECT_NE(Random_Change_Manager::player1, "");
    // "Erica" sits in seat 1 of the general table, so getting her here would mean the fixed
    // opponents were used.
    EXPECT_NE(Random_Change_Manager::player1, "Erica");
}

TEST_F(RandomChangeTest, GeneralTableKeepsItsOwnThreeOpponents) {
    openTable(0);
    EXPECT_EQ(Random_Change_Manager::player1, "Erica");
    EXPECT_EQ(Random_Change_Manager::player2, "Sophia");
    EXPECT_EQ(Random_Change_Manager::player3, "Shawn");
    for (int seat = 1; seat <= 3; ++seat)
        EXPECT_EQ(seatPicture(seat), Random_Change_Manager::generalSeat(seat).picture.path);
    EXPECT_EQ(textOf("Team1"), "YOU + SOPHIA");
    EXPECT_EQ(textOf("Team2"), "Erica + Shawn");
}

TEST_F(RandomChangeTest, TeamLabelCarriesThePlayersNameAsStoredInCapitals) {
    struct Case {
        std::optional<std::string> stored;
        std::string team1;
    };
    // "YOU" only when no name is stored; a blank name is used as it is.
    for (const Case& c : {Case{std::nullopt, "YOU + SOPHIA"}, Case{std::string("kavya"), "KAVYA + SOPHIA"},
                          Case{std::string(""), " + SOPHIA"}, Case{std::string("  "), "   + SOPHIA"}}) {
        SCOPED_TRACE(c.stored ? "\"" + *c.stored + "\"" : "absent");
        // Each case starts from a fresh fixture, so a name stored by one does not reach the next.
        // The calls stay paired with the framework's own SetUp before the loop and TearDown after
        // it.
        TearDown();
        SetUp();
        // Stored before the table opens, because the label is put together then.
        if (c.stored) engine::Store::instance().setString("username", *c.stored);
        openTable(0);
        EXPECT_EQ(textOf("Team1"), c.team1);
    }
}

TEST_F(RandomChangeTest, AFailedProbeFreezesTheTableAndALaterSuccessResumesIt) {
    // Atomic because the handler runs on the server's side while the test goes on stepping.
    std::atomic<int> calls{0};
    LoopbackServer server([&calls](const auto&) {
        // The first probe is slow and fails; the next succeeds.
        if (calls++ == 0) return LoopbackServer::Reply{200, "", "text/plain", {}, 0.3};
        // Both replies have status 200; it is the body that decides, and an empty one counts as a
        // failed probe.
        return LoopbackServer::Reply{200, "ok"};
    });
    setProbeUrl(server.url("/"));
    openTable(2);
    chooser().InternetChack();
    // Waits until the first request has reached the server. Its reply is held back for 0.3
    // seconds, so the two calls below fall while it is still in flight.
    ASSERT_TRUE(stepUntilReal([&] { return server.requestCount() == 1; }));
    chooser().InternetChack();  // one at a time: neither of these is sent
    chooser().InternetChack();
    ASSERT_TRUE(stepUntilReal([&] { return engine::Time::timeScale() == 0.f; }));
    EXPECT_TRUE(shown("NetworkPenal"));
    // Still one request: the extra calls were dropped, not queued for later.
    EXPECT_EQ(server.requestCount(), 1u);
    chooser().InternetChack();
    ASSERT_TRUE(stepUntilReal([&] { return engine::Time::timeScale() == 1.f; }));
    EXPECT_FALSE(shown("NetworkPenal"));
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(RandomChangeTest, TheGeneralTableIsNeverProbed) {
    // An empty body would count as a failed probe and freeze the table, so a time scale of 1 at
    // the end also shows that no probe took effect.
    LoopbackServer server([](const auto&) { return LoopbackServer::Reply{200, ""}; });
    setProbeUrl(server.url("/"));
    openTable(0);
    chooser().InternetChack();
    // Thirty steps with pauses give a stray request at least 60 milliseconds to arrive before the
    // count is read.
    for (int i = 0; i < 30; ++i) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

TEST_F(RandomChangeTest, LeavingTheFrozenTableReturnsToTheLobbyUnfrozen) {
    openTable(3);
    // The frozen state is set up by hand here, without a probe, to test the way out alone.
    engine::Time::setTimeScale(0);
    node("NetworkPenal")->setActive(true);
    chooser().btn();
    // Time must run again as soon as btn() returns, and still after the step that brings in the
    // lobby.
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    step();
    EXPECT_EQ(eng().sceneName(), "TitleScene");
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

// With exitTable set, btn() calls it exactly once and must still unfreeze time itself.
TEST_F(RandomChangeTest, LeavingUsesTheTablesOwnExitWhenItHasOne) {
    openTable(3);
    int exits = 0;
    chooser().exitTable = [&exits] { ++exits; };
    engine::Time::setTimeScale(0);
    chooser().btn();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

TEST_F(RandomChangeTest, TablePictureFollowsTheTableIndex) {
    for (int index : {0, 1, 4, 6, kNoTable}) {
        SCOPED_TRACE(index);
        Level_Manager::lvlcount = index;
        // The tree is built without a scene and awake() is called directly, so the index set above
        // is the only input that changes from round to round.
        engine::Node root("Root");
        auto& n = root.addChild("Picture");
        auto& img = n.add<engine::Image>(engine::Picture::asset("table/felt.svg"));
        auto& c = n.add<Change_Img>();
        c.randomImage = &img;
        c.awake();
        // Indexes 0 to 6 each pick their own felt; kNoTable leaves the picture the image was
        // created with.
        EXPECT_EQ(img.picture().path, index <= 6 ? std::string(table_layout::TABLE_FELTS[size_t(index)]) : "table/felt.svg");
    }
}

// The draw leaves out the last of several names, but a single name is still used and an empty list
// leaves the label's text alone. The forty seeds must also bring up both "Ruby" and "Pearl", since
// the sets are compared for equality.
TEST_F(RandomChangeTest, NameLabelNeverShowsTheLastEntry) {
    struct Case {
        std::vector<std::string> names;
        std::set<std::string> expected;
    };
    const Case cases[] = {
        {{"Ruby", "Pearl", "Jade"}, {"Ruby", "Pearl"}},
        {{"Only"}, {"Only"}},
        {{}, {"as laid out"}},
    };
    for (const auto& c : cases) {
        std::set<std::string> seen;
        for (int seed = 1; seed <= 40; ++seed) {
            engine::Random::seed(uint64_t(seed));
            engine::Node root("Root");
            auto& t = root.addChild("Label").add<engine::Text>("as laid out", 20);
            auto& m = root.addChild("Names").add<Text_Manager>();
            m.names = c.names;
            m.Name = &t;
            m.start();
            seen.insert(t.text());
        }
        EXPECT_EQ(seen, c.expected);
    }
}
