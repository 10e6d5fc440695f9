// The social player's table: their own name and picture, three opponents from the game server,
// and what a guest, a broken reply, a hanging server or a failing social network leave.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/text_util.h"
#include "services/net_text.h"
#include "state/stakes.h"
#include "table/online_game_layout.h"
#include "tests/support/loopback_server.h"
#include "tests/support/picture_bytes.h"
#include "tests/support/social_table.h"

using testsupport::LoopbackServer;

namespace {

// Matched as a prefix by the fake server, so this path with whatever query counts as a script
// request; the tests append the query to check the exact target.
const std::string kScript = "/webserver/Trevu_Server.php";

std::string pngBytes(int w, int h) { return testsupport::pngBytes(w, h, 0xff00ff00u); }

// Builds the reply in the order given, with ids counted from 1 as strings. Names and addresses are
// pasted in without escaping, so a case can pass raw bytes or a ready JSON escape through to the
// parser, but a plain quote or backslash would break the body.
std::string players(std::initializer_list<std::pair<std::string, std::string>> list) {
    std::string body = R"({"Profiles":{"player":[)";
    int i = 0;
    for (const auto& [name, url] : list) {
        // Here i is still the number of records already written, since it rises only in the id
        // below; the first record therefore gets no comma and the id "1".
        if (i) body += ",";
        body += R"({"id":")" + std::to_string(++i) + R"(","name":")" + name + R"(","avatarUrl":")" + url + R"("})";
    }
    return body + "]}}";
}

// A game server that answers every script request with `body` and records what was asked.
struct FakeGameServer {
    // The handler captures this and reads body and pictures under the mutex for as long as the
    // server runs. The tests that change either of them after construction do so before serveFrom,
    // so before the table knows where to ask.
    explicit FakeGameServer(std::string replyBody)
        : body(std::move(replyBody)), server([this](const LoopbackServer::Request& r) {
              std::lock_guard<std::mutex> lock(mutex);
              if (r.target.rfind(kScript, 0) == 0) return LoopbackServer::Reply{200, body, "application/json"};
              // The lookup uses the path alone: "/pic/wide.png?width=122&height=122" becomes
              // "/pic/wide.png". Without a question mark find returns npos and substr keeps the
              // whole target.
              auto it = pictures.find(r.target.substr(0, r.target.find('?')));
              if (it != pictures.end()) return LoopbackServer::Reply{200, it->second, "image/png"};
              return LoopbackServer::Reply{404, "{}"};
          }) {}
    // The order of these members matters: body, mutex and pictures are built before the server
    // whose handler uses them, and destroyed after it. Moving server up would let a request reach
    // members that do not exist yet or any more.
    std::string body;
    std::mutex mutex;
    std::map<std::string, std::string> pictures;
    LoopbackServer server;
};

class TableProfilesTest : public SocialTableTest {};

TEST_F(TableProfilesTest, AGuestOrAPlayerWithoutNetworkAsksNobodyAndPlaysAtOnce) {
    FakeGameServer game(players({{"Mira", ""}, {"Ravi", ""}, {"Lena", ""}}));
    serveFrom(game.server.url(""));
    // The first pass is a guest with a working network, the second a social player without one, so
    // each pass has a single reason to stay with the local names.
    for (bool guest : {true, false}) {
        SCOPED_TRACE(guest ? "guest" : "no network");
        ConstantsNew::IS_GUEST = guest;
        ConstantsNew::networkReachableCheck = [guest] { return guest; };
        Level_Manager::lvlcount = 0;
        openTable();
        EXPECT_EQ(engine::toUpperUnicode(label(1)), "ERICA");
        EXPECT_EQ(engine::toUpperUnicode(label(2)), "SOPHIA");
        EXPECT_EQ(engine::toUpperUnicode(label(3)), "SHAWN");
        EXPECT_TRUE(advanceUntil([&] { return playing(); }, 2));
        EXPECT_TRUE(sdk->graphRequests.empty());
        EXPECT_EQ(game.server.requestCount(), 0u);
    }
}

// Follows the chain in order: opening the table asks the social network for the name, one step
// later the name is shown and the search for players is announced, and the server's reply then
// fills the three other seats.
TEST_F(TableProfilesTest, ASocialPlayerSeesTheirNameAndThreeServerProfilesBeforeTheDeal) {
    FakeGameServer game(players({{"Mira", ""}, {"Ravi", ""}, {"Lena", ""}}));
    serveFrom(game.server.url(""));
    openTable();
    EXPECT_EQ(sdk->graphRequests, std::vector<std::string>{"/me?fields=first_name"});
    step();
    EXPECT_EQ(label(0), "Asha");
    EXPECT_EQ(progressText(), "Looking for other players...");
    EXPECT_FALSE(playing()) << "no cards before the server has answered";
    // The reply crosses a real socket, so the wait runs on real time. Once the last seat has its
    // name the other two are checked with no further step, which means all three must be filled
    // together.
    const bool got = stepUntilReal([&] { return label(3) == "Lena"; });
    // The captured log is printed before the assertion below leaves the test, as it tells how far
    // the request came.
    if (!got) for (auto& l : engine::Log::captured()) std::cerr << l << "\n";
    ASSERT_TRUE(got);
    EXPECT_EQ(label(1), "Mira");
    EXPECT_EQ(label(2), "Ravi");
    EXPECT_EQ(progressText(), "");
    EXPECT_EQ(game.server.targets().front(), kScript + "?command=getRandomPlayers&id=1001");
    EXPECT_EQ(seat(0).mAvatarUrl, engine::Settings::current().graphEndpoint + "/1001/picture?width=90&height=90");
    EXPECT_EQ(Random_Change_Manager::player1, "Mira") << "the result dialogs name the same people";
    EXPECT_TRUE(advanceUntil([&] { return playing(); }, 2));
}

// Two different rules meet here. The player's own name is cut in the label itself, by counting
// characters; a server name of this length stays whole in the label, and only its drawn form is
// made smaller or cut to the width of the node.
TEST_F(TableProfilesTest, TheOwnNameIsShortenedByCharactersAndServerNamesOnlyToFit) {
    FakeGameServer game(players({{"Bartholomew-Alexander", ""}, {"Ravi", ""}, {"Lena", ""}}));
    serveFrom(game.server.url(""));
    struct Case {
        std::string firstName, shown;
    };
    // In the control character case the doubled backslashes put the JSON escapes themselves into
    // firstName; "Joy" comes out only when they are first decoded and then dropped. In the third
    // case the nine characters kept are "Zoë Ångst", which is eleven bytes, so a cut by bytes
    // would give a shorter name.
    const Case cases[] = {
        {"Abcdefghij", "Abcdefghij"},     // 10: whole
        {"Abcdefghijk", "Abcdefghi..."},  // 11: nine and an ellipsis
        {"Zoë Ångström", "Zoë Ångst..."}, // letters of two bytes count once
        {"ÉÉÉÉÉÉÉÉÉÉ", "ÉÉÉÉÉÉÉÉÉÉ"},     // 10 characters, 20 bytes
        {"Jo\\u0001\\u007fy", "Joy"},     // control characters dropped
        {"", ""},                         // empty: the name all the same
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstName);
        sdk->firstName = c.firstName;
        openTable();
        // The third seat's name shows that the server's reply has been applied, so the labels of
        // both kinds can be compared.
        ASSERT_TRUE(stepUntilReal([&] { return label(2) == "Ravi"; }));
        EXPECT_EQ(label(0), c.shown);
        // All 21 characters stay, although the player's own name would have been cut after ten.
        EXPECT_EQ(label(1), "Bartholomew-Alexander");
        const engine::Node* node = seat(1).mProfile->find("Name");
        const auto* text = node->get<engine::Text>();
        // Smaller first, and cut only where it would not be readable any more.
        EXPECT_LT(text->fitted().fontSize, text->fontSize());
        EXPECT_GE(text->fitted().fontSize, table_layout::NAME_MIN_FONT);
        // Whether the name fits at the smallest font depends on the font's metrics, so the test
        // measures it and then demands the matching result: the whole name if it fits, otherwise a
        // cut one that still begins with its first ten letters.
        if (engine::measureText("Bartholomew-Alexander", table_layout::NAME_MIN_FONT, text->bold) <= node->size().x) {
            EXPECT_EQ(text->fitted().text, "Bartholomew-Alexander");
        } else {
            EXPECT_EQ(text->fitted().text.rfind("Bartholome", 0), 0u) << text->fitted().text;
        }
    }
}

// Two cuts follow each other: the label keeps 24 of the 5000 letters, and because W is so wide
// even those do not fit at the smallest readable font, so the drawn text is cut again and ends in
// an ellipsis.
TEST_F(TableProfilesTest, AServerNameTooLongToReadIsCutNotShrunkToALine) {
    FakeGameServer game(players({{std::string(5000, 'W'), ""}, {"Ravi", ""}, {"Lena", ""}}));
    serveFrom(game.server.url(""));
    openTable();
    ASSERT_TRUE(stepUntilReal([&] { return label(2) == "Ravi"; }));
    const auto* text = seat(1).mProfile->find("Name")->get<engine::Text>();
    EXPECT_EQ(text->text(), std::string(24, 'W')) << "cut where a typed name stops";
    EXPECT_GE(text->fitted().fontSize, table_layout::NAME_MIN_FONT);
    const std::string& shown = text->fitted().text;
    // Must stop the test when it fails: the sizes are unsigned, so for a shorter text the
    // subtraction below would wrap round and substr would throw.
    ASSERT_GE(shown.size(), engine::kEllipsis.size());
    EXPECT_EQ(shown.substr(shown.size() - engine::kEllipsis.size()), engine::kEllipsis);
}

// Whatever the reply holds, play must begin. Records fill the seats from the first on, and a seat
// without a usable name keeps its local one; a reply that cannot be read as a whole fills none.
TEST_F(TableProfilesTest, MalformedRepliesStartTheGameWithTheSeatsTheyCanFill) {
    // The 70 KiB of spaces after the object leave it valid JSON, so its size is the only ground
    // for refusing it: 71680 bytes against a limit of 65536.
    const std::string big = players({{"Mira", ""}, {"Ravi", ""}, {"Lena", ""}}) + std::string(70 * 1024, ' ');
    std::string ten = R"({"Profiles":{"player":[)";
    // These records have a name but no id or avatarUrl, so the case also shows that a name alone
    // is enough to fill a seat.
    for (int i = 0; i < 10; ++i) ten += std::string(i ? "," : "") + R"({"name":"P)" + std::to_string(i) + R"("})";
    ten += "]}}";
    struct Case {
        const char* what;
        std::string body;
        std::array<const char*, 3> names;  // nullptr: the seat keeps its local name
    };
    // Empty braces leave all three names null, so every seat must keep its local name. A number is
    // taken as its text, 42 as "42", while a null name fills nothing. In the bad UTF-8 case the
    // hex escapes end before "r" and "n" because these are not hex digits; a letter from a to f in
    // that place would be read into the escape.
    const Case cases[] = {
        {"empty", "", {}},
        {"null", "null", {}},
        {"an array", "[]", {}},
        {"no Profiles", R"({"players":[{"name":"X"}]})", {}},
        {"player not an array", R"({"Profiles":{"player":{"name":"X"}}})", {}},
        {"numbers and nulls", R"({"Profiles":{"player":[{"id":7,"name":42,"avatarUrl":null},{"name":null}]}})",
         {"42", nullptr, nullptr}},
        {"one record", players({{"Mira", ""}}), {"Mira", nullptr, nullptr}},
        {"two records", players({{"Mira", ""}, {"Ravi", ""}}), {"Mira", "Ravi", nullptr}},
        {"ten records", ten, {"P0", "P1", "P2"}},
        {"over 64 KiB", big, {}},
        {"bad UTF-8 in one name", players({{"Mi\xff\xfera", ""}, {"Ravi", ""}, {"L\xc3na", ""}}), {"Mira", "Ravi", "Lna"}},
        {"a lone surrogate", R"({"Profiles":{"player":[{"name":"\ud800"}]}})", {}},
        {"control characters", R"({"Profiles":{"player":[{"name":"Mi\u0007ra\u009b"}]}})", {"Mira", nullptr, nullptr}},
        {"bad schemes", players({{"Mira", "ftp://127.0.0.1/a.png"}, {"Ravi", "javascript:alert(1)"}, {"Lena", "http://example.com/a.png"}}),
         {"Mira", "Ravi", "Lena"}},
        {"trailing garbage", players({{"Mira", ""}}) + "}", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGameServer game(c.body);
        serveFrom(game.server.url(""));
        openTable();
        // Play is what every case has in common; waiting for a name would hang on the replies that
        // bring none.
        ASSERT_TRUE(stepUntilReal([&] { return playing(); }));
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(label(k), c.names[size_t(k - 1)] ? c.names[size_t(k - 1)] : localNames[size_t(k)]) << k;
        // Only script requests: no picture was fetched from a refused address.
        for (const auto& t : game.server.targets()) EXPECT_EQ(t.rfind(kScript, 0), 0u) << t;
    }
}

TEST_F(TableProfilesTest, PicturesAskForTheSeatSizeAndAreShownWholeWithinBounds) {
    // The body starts empty because the picture addresses contain the server's own address, which
    // is known only once the server has been built.
    FakeGameServer game("");
    game.body = players({{"Mira", game.server.url("/pic/square.png?width=400&sig=x")},
                         {"Ravi", game.server.url("/pic/wide.png")},
                         {"Lena", game.server.url("/pic/huge.png?width=2000")}});
    game.pictures = {{"/pic/square.png", pngBytes(122, 122)},
                     {"/pic/wide.png", pngBytes(200, 60)},
                     {"/pic/huge.png", pngBytes(1100, 20)}};
    serveFrom(game.server.url(""));
    openTable();
    // Taken before the reply can arrive, as the picture the third seat must still show at the end.
    const engine::Picture before = avatar(3);
    // Four requests are the script's and one for each of the three pictures.
    ASSERT_TRUE(stepUntilReal([&] { return game.server.requestCount() >= 4 && avatar(2).pixels; }));
    ASSERT_TRUE(stepUntilReal([&] { return avatar(1).pixels != nullptr; }));
    auto targets = game.server.targets();
    // The pictures may be asked for in any order, so the targets are searched and not compared by
    // position.
    auto asked = [&](const std::string& t) { return std::find(targets.begin(), targets.end(), t) != targets.end(); };
    EXPECT_TRUE(asked("/pic/square.png?width=122&height=122")) << "the query is replaced";
    EXPECT_TRUE(asked("/pic/wide.png?width=122&height=122")) << "a size query is added";
    EXPECT_EQ(avatar(1).pixels->width, 122);
    // Another size is shown whole, not cut to 122 x 122.
    EXPECT_EQ(avatar(2).pixels->width, 200);
    EXPECT_EQ(avatar(2).sub.w, 0);
    // The refusal must be in the log before the seat is compared. Checked earlier, the picture
    // would be unchanged simply because the download had not finished.
    ASSERT_TRUE(stepUntilReal([&] { return logged("Picture download refused"); }));
    EXPECT_TRUE(avatar(3) == before) << "a picture over 1024 px leaves the seat as it was";
}

TEST_F(TableProfilesTest, AHangingServerLeavesTheLocalNamesAfterTheTimeOut) {
    // Keeps the test short and well inside the five real seconds allowed for the time-out below.
    engine::Http::instance().setTimeoutSeconds(0.5);
    LoopbackServer hang(LoopbackServer::Mode::Hang);
    serveFrom(hang.url(""));
    openTable();
    step();
    EXPECT_EQ(progressText(), "Looking for other players...");
    // The time-out comes in real time; from then on the table goes on by its own clock, however
    // busy the machine.
    ASSERT_TRUE(stepUntilReal([&] { return logged("WebClientNew: timed out"); }, 5));
    ASSERT_TRUE(advanceUntil([&] { return playing(); }, 5));
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(label(k), localNames[size_t(k)]);
}

TEST_F(TableProfilesTest, AFailingSocialNetworkKeepsTheNoticeAndTheQuitDialogLeaves) {
    FakeGameServer game(players({{"Mira", ""}}));
    serveFrom(game.server.url(""));
    sdk->graphError = "Invalid OAuth access token";
    openTable();
    // Five seconds of table time pass to show that the table neither starts the deal by itself nor
    // asks the game server without the player's info.
    advance(5);
    EXPECT_EQ(progressText(), "Getting your info...");
    EXPECT_FALSE(gm().mDealing);
    EXPECT_EQ(game.server.requestCount(), 0u);
    EXPECT_TRUE(logged("FBUserInfoAPIcallback: Invalid OAuth access token"));
    back();
    ASSERT_TRUE(gm().scene.mQuitDialog->isShowing);
    ASSERT_TRUE(tap("Table/QuitDialog/Panel/YesButton"));
    EXPECT_TRUE(advanceUntil([&] { return eng().sceneName() == "TitleScene"; }, 5));
}

TEST_F(TableProfilesTest, AReplyAfterTheTableWasLeftDoesNothing) {
    // Raised in the server's handler and read by the test, hence atomic. It is declared before the
    // server so that it outlives the handler that refers to it.
    std::atomic<int> answered{0};
    LoopbackServer slow([&](const LoopbackServer::Request&) {
        ++answered;
        return LoopbackServer::Reply{200, players({{"Mira", ""}}), "application/json", {}, 0.3};
    });
    serveFrom(slow.url(""));
    openTable();
    // The scene is left only after the request has gone out; otherwise there would be no late
    // reply to ignore.
    ASSERT_TRUE(stepUntilReal([&] { return slow.requestCount() > 0; }));
    eng().loadScene("TitleScene");
    step();
    ASSERT_TRUE(stepUntilReal([&] { return answered > 0; }));
    // The counter rises before the reply's 0.3 seconds have passed, so it does not yet mean that
    // the reply has come. Stepping on for 600 ms, twice that delay, gives the reply time to reach
    // the new scene.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < until) step();
    EXPECT_FALSE(logged("onOtherPlayersJoined"));
    EXPECT_EQ(eng().sceneName(), "TitleScene");
}

TEST_F(TableProfilesTest, TheIdIsPercentEncodedInTheRequest) {
    struct Case {
        std::string id, sent;
    };
    // With "&" and "=" encoded, the second id stays one value and cannot add a parameter of its
    // own. A letter of two bytes becomes two escapes, an id of 65 characters is not shortened, and
    // an empty one still sends "id=" with nothing after it.
    const Case cases[] = {
        {"a b", "a%20b"},
        {"a&command=getPlayer", "a%26command%3DgetPlayer"},
        {"100%", "100%25"},
        {"o'neil", "o%27neil"},
        {"é", "%C3%A9"},
        {std::string(65, 'x'), std::string(65, 'x')},
        {"", ""},
        {"A-z_0.9~", "A-z_0.9~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        FakeGameServer game(players({{"Mira", ""}}));
        serveFrom(game.server.url(""));
        sdk->id = c.id;
        openTable();
        ASSERT_TRUE(stepUntilReal([&] { return playing(); }));
        // Calling front on an empty list is undefined, so a missing request has to end the test
        // here.
        ASSERT_FALSE(game.server.targets().empty());
        EXPECT_EQ(game.server.targets().front(), kScript + "?command=getRandomPlayers&id=" + c.sent);
    }
}

TEST_F(TableProfilesTest, TheSeatsNameNobodyUntilTheProfilesComeAndTheDialogsFollowThem) {
    // The handler holds back every reply until this is set, so the test can look at the waiting
    // table for as long as it needs, independent of the machine's speed.
    std::atomic<bool> release{false};
    const std::string body = players({{"Mira", ""}, {"Ravi", ""}, {"Lena", ""}});
    LoopbackServer server([&](const LoopbackServer::Request&) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return LoopbackServer::Reply{200, body, "application/json"};
    });
    serveFrom(server.url(""));
    // Names left in the shared statics and in the store, as if from an earlier game. While the
    // table waits, none of them may show at the other seats or in the team lines.
    Random_Change_Manager::player1 = "Marcus";
    Random_Change_Manager::player2 = "Priya";
    Random_Change_Manager::player3 = "Chen";
    engine::Store::instance().setString("username", "Stored");
    openTable();
    auto text = [&](const char* path) { return node(path)->get<engine::Text>()->text(); };
    const std::string waiting(engine::kEllipsis);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(label(k), waiting) << k;
    EXPECT_EQ(text("Table/OurTeam"), waiting);
    EXPECT_EQ(text("Table/TheirTeam"), waiting);
    ASSERT_TRUE(stepUntilReal([&] { return label(0) == "Asha"; }));
    step(3);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(label(k), waiting) << "never another person's name";
    release = true;
    ASSERT_TRUE(stepUntilReal([&] { return label(3) == "Lena"; }));
    // Seats 0 and 2 form our team, seats 1 and 3 theirs. The lines at the table join the names
    // with a plus sign, the result dialogs below with an ampersand.
    EXPECT_EQ(engine::toUpperUnicode(text("Table/OurTeam")), "ASHA + RAVI");
    EXPECT_EQ(text("Table/TheirTeam"), "Mira + Lena");
    for (const char* dialog : {"Table/WinDialog/Panel", "Table/LossDialog/Panel"}) {
        SCOPED_TRACE(dialog);
        EXPECT_EQ(text((std::string(dialog) + "/OurTeam").c_str()), "Asha & Ravi");
        EXPECT_EQ(text((std::string(dialog) + "/TheirTeam").c_str()), "Mira & Lena");
    }
}

// A player logged in to the social network sits with the picture the lobby shows, at a guest's
// table as at the social one; a logged-out player with the chosen avatar.
TEST_F(TableProfilesTest, TheOwnSeatShowsThePlayersSocialPicture) {
    engine::Picture own;
    own.pixels = std::make_shared<engine::PixelImage>();
    own.pixels->width = own.pixels->height = 2;
    // Four values for the 2 x 2 pixels; the buffer has to match width times height.
    own.pixels->rgba.assign(4, 0xff123456u);
    social::setPlayerPicture(own);
    ConstantsNew::IS_GUEST = true;
    Level_Manager::lvlcount = 2;
    openTable();
    EXPECT_EQ(avatar(0), own);
    sdk->loggedIn = false;
    openTable();
    EXPECT_NE(avatar(0), own);
    // The picture is kept outside the fixture, so it is cleared for later tests. The checks above
    // are EXPECTs, which lets this line run even after one has failed.
    social::setPlayerPicture({});
}

} // namespace
