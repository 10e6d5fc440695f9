// Names of any length in the labels that show them: a label shrinks its text or ends it with an
// ellipsis, so nothing leaves its box; characters are counted as a reader counts them.
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/sdl_front.h"
#include "platform/text_fit.h"
#include "platform/text_util.h"
#include "highlow/highlow_scene.h"
#include "rewards/scratch_scene.h"
#include "state/diamond_manager.h"
#include "table/online_game_scene.h"
#include "tests/support/lobby_fixture.h"

using engine::FittedLine;
using engine::Node;
using engine::TextFit;
using namespace lobby_paths;

namespace {

// A measure where every character is 10 units wide at size 10, whatever it is.
float monospace(std::string_view s, float size, bool) { return float(engine::characterCount(s)) * size; }

// Carries two opposite corners through the world matrix and takes the smaller coordinates as the
// origin, so a mirrored node still gets a positive width and height. Two corners are enough for
// moved and scaled nodes; a rotated one would need all four.
engine::Rect worldBox(const Node& n) {
    const engine::Rect r = n.localRect();
    const engine::Affine m = n.worldMatrix();
    const engine::Vec2 a = m.apply({r.x, r.y}), b = m.apply({r.x + r.w, r.y + r.h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Touching edges count as inside. The 0.01 absorbs float rounding from the matrix products, so a
// box that exactly fills its holder still passes.
bool inside(const engine::Rect& in, const engine::Rect& out) {
    const float e = 0.01f;
    return in.x >= out.x - e && in.y >= out.y - e && in.x + in.w <= out.x + out.w + e &&
           in.y + in.h <= out.y + out.h + e;
}

} // namespace

// Byte length must not leak into the count: "Zoë" is 4 bytes, the same name with a combining mark
// 5, and "Łódź" 7, yet they count as 3, 3 and 4.
TEST(TextFit, CharactersAreWhatAReaderCounts) {
    EXPECT_EQ(engine::characterCount("Zoe"), 3u);
    EXPECT_EQ(engine::characterCount("Zoë"), 3u) << "ë is two bytes, one character";
    EXPECT_EQ(engine::characterCount("Zoe\u0308"), 3u) << "e with a combining diaeresis is one character";
    EXPECT_EQ(engine::characterCount("Łódź"), 4u);
    EXPECT_EQ(engine::characterCount(""), 0u);
    EXPECT_EQ(engine::characterCount("\xff\xfe"), 2u) << "broken text is counted byte by byte";
}

// With a measure of characters times size, each expectation can be worked out by hand. Twelve
// letters need 120 at size 10 and 108 at 9, so they settle at 8, which is 96. Twenty letters still
// need 140 at the floor of 7, so 13 letters and the ellipsis remain, 98 wide. A cut without
// shrinking keeps nine letters and the ellipsis, exactly 100.
TEST(TextFit, ShrinksThenCutsAtWholeCharacters) {
    // The measure is shared by the whole program, not owned by this test, so it has to be taken
    // back at the end.
    engine::setTextMeasure(monospace);
    struct Case {
        const char* what;
        std::string text;
        TextFit fit;
        // Drops the start of the text instead of its end: "…DEFGHIJKL" keeps the last nine
        // letters.
        bool keepEnd;
        FittedLine expect;
    };
    // Width 100 at size 10 holds ten characters; at the floor of 7, fourteen.
    const Case cases[] = {
        {"fits", "Ravi", TextFit::ShrinkThenEllipsis, false, {"Ravi", 10}},
        {"exactly fits", "ABCDEFGHIJ", TextFit::ShrinkThenEllipsis, false, {"ABCDEFGHIJ", 10}},
        {"shrinks", "ABCDEFGHIJKL", TextFit::ShrinkThenEllipsis, false, {"ABCDEFGHIJKL", 8}},
        {"shrinks, then cuts", "ABCDEFGHIJKLMNOPQRST", TextFit::ShrinkThenEllipsis, false, {"ABCDEFGHIJKLM\u2026", 7}},
        {"cuts only", "ABCDEFGHIJKL", TextFit::Ellipsis, false, {"ABCDEFGHI\u2026", 10}},
        {"cut drops the blank", "ABCDEFGH JKL", TextFit::Ellipsis, false, {"ABCDEFGH\u2026", 10}},
        {"accents stay whole", "Zoe\u0308 Zoe\u0308 Zoe\u0308 Zoe\u0308", TextFit::Ellipsis, false,
         {"Zoe\u0308 Zoe\u0308 Z\u2026", 10}},
        {"keeps the end", "ABCDEFGHIJKL", TextFit::Ellipsis, true, {"\u2026DEFGHIJKL", 10}},
        {"no fit asked", "ABCDEFGHIJKL", TextFit::None, false, {"ABCDEFGHIJKL", 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The floor of 7 is passed in every case, but only the shrinking ones may go below 10: the
        // cases that only cut, or ask for no fit, expect size 10.
        const FittedLine got = engine::fitLine(c.text, 10, false, 100, c.fit, 7, c.keepEnd);
        EXPECT_EQ(got.text, c.expect.text);
        EXPECT_FLOAT_EQ(got.fontSize, c.expect.fontSize);
    }
    // The checks above are EXPECTs, which do not leave the function, so this runs even after a
    // failed case and later tests are not measured with the fixed widths.
    engine::setTextMeasure(nullptr);
}

// Every label that shows the player's name, with the real font, against names that fit, fit
// exactly, run long, and carry letters outside ASCII.
class LabelFitTest : public LobbyTest {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body but still call TearDown, so
    // shutdown() can run on a front whose init() did not succeed.
    void SetUp() override {
        LobbyTest::SetUp();
        ASSERT_FALSE(engine::SdlFront::findFont(true).empty()) << "the labels are measured with the game's font";
        ASSERT_TRUE(front.init(offscreenFront()));
    }
    // Undoes SetUp in reverse: the front goes before the lobby fixture it was started on.
    void TearDown() override {
        front.shutdown();
        LobbyTest::TearDown();
    }
    // The level count, mode and chips are statics, which outlive a scene, so each call sets them
    // again before loading and every table starts from the same values.
    void openTableScene() {
        registerTableScenes();
        Level_Manager::lvlcount = 0;
        GameManager::mGameMode = GameManager::CUT_MODE;
        GameManager::mChips = 1000;
        load("OnlineGame");
        step();
    }
    engine::SdlFront front;
};

// Works in two passes for each label. The first opens the scene with a short name and uses the
// label's own font and width to find the longest name that fits; the second opens the scene anew
// for each name and checks the fitted text, its size, its cut and the label's box.
TEST_F(LabelFitTest, LongNamesShrinkOrEndInAnEllipsisAndNeverLeaveTheirLabel) {
    struct Label {
        const char* what;
        bool table;             // the table scene, else the lobby
        std::string path, parent;  // parent empty: the window
        // Serves both passes: it gives the text to measure when looking for the exact fit, and the
        // text the label must hold. Team labels add the partner's name, so what must fit is the
        // whole line, not the player's name alone.
        std::function<std::string(const std::string&)> shows;  // the label's text for a name
    };
    auto upper = [](const std::string& s) { return engine::toUpperUnicode(s); };
    const Label labels[] = {
        {"lobby name pill", false, kNameLabel, kProfile, upper},
        {"name field", false, std::string(kNameField) + "/Text", kNameField, upper},
        {"the player's seat", true, "Table/YourBase/Name", "Table/YourBase", [](auto& n) { return n; }},
        {"our team label", true, "Table/OurTeam", "", [&](auto& n) { return upper(n + " + Sophia"); }},
        {"win dialog", true, "Table/WinDialog/Panel/OurTeam", "Table/WinDialog/Panel",
         [](auto& n) { return n + " & Sophia"; }},
        {"loss dialog", true, "Table/LossDialog/Panel/OurTeam", "Table/LossDialog/Panel",
         [](auto& n) { return n + " & Sophia"; }},
    };
    for (const Label& label : labels) {
        // The longest name whose label still fits at full size, found with the label itself.
        std::string exact;
        {
            // The trace lasts until the end of this block, so it does not pile up with the one set
            // for each name below. The node and text found here go out of scope with it, since the
            // next opening builds another scene.
            SCOPED_TRACE(label.what);
            // The short name only brings up the label so that its size, weight and width can be
            // read; the candidates below are measured without being shown.
            engine::Store::instance().setString("username", "A");
            if (label.table) openTableScene();
            else openLobby(1000);
            Node* n = node(label.path);
            ASSERT_NE(n, nullptr);
            const engine::Text& t = *n->get<engine::Text>();
            const std::string letters = "Abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz";
            // Tries prefixes of one to 52 letters and stops at the first that is too wide, leaving
            // the one before it in exact. The size used is the label's full size, not the fitted
            // one.
            for (size_t k = 1; k <= letters.size(); ++k) {
                const std::string name = letters.substr(0, k);
                if (engine::measureText(label.shows(name), t.fontSize(), t.bold) > n->size().x) break;
                exact = name;
            }
            // Empty means that not even one letter fits at full size, and then there would be no
            // exact fit to test.
            ASSERT_FALSE(exact.empty());
        }
        // Names are at most 24 characters; the longest of them are wider than any label.
        const std::string names[] = {"Ana", exact, "Maximilian Thompson-Hale", "WWWWWWWWWWWWWWWWWWWWWWWW",
                                     "Zoë", "Zoë Ångström-Łukasiewicz"};
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(label.what) + ", \"" + name + "\"");
            // The name goes straight into the store, before the scene is opened, so the limits of
            // the name field play no part.
            engine::Store::instance().setString("username", name);
            if (label.table) openTableScene();
            else openLobby(1000);
            step();
            Node* n = node(label.path);
            ASSERT_NE(n, nullptr);
            const engine::Text& t = *n->get<engine::Text>();
            const std::string full = label.shows(name);
            // Fatal, because the checks below compare the fitted line with full and would mean
            // nothing if the label held another text. Fitting changes only what is drawn, not
            // text().
            ASSERT_EQ(t.text(), full) << "the label holds the whole name";
            const FittedLine& line = t.fitted();
            // Measured at the fitted size; the half unit leaves room for rounding in the font's
            // widths.
            EXPECT_LE(engine::measureText(line.text, line.fontSize, t.bold), n->size().x + 0.5f);
            EXPECT_GE(line.fontSize, t.minFontSize);
            // Has no half unit of slack, so that it agrees with the search above: the exact name
            // passed this same comparison there and must come out unshrunk and uncut.
            if (engine::measureText(full, t.fontSize(), t.bold) <= n->size().x) {
                EXPECT_EQ(line.text, full) << "a name that fits is shown as it is";
                EXPECT_FLOAT_EQ(line.fontSize, t.fontSize());
            } else {
                // Shrinking alone or cutting alone is enough; a line that is too wide must show at
                // least one of them.
                EXPECT_TRUE(line.fontSize < t.fontSize() || line.text != full);
            }
            // No ellipsis means the text was only shrunk, and there is no cut to check.
            const size_t cut = line.text.rfind(engine::kEllipsis);
            if (cut != std::string::npos && line.text != full) {
                const std::string kept = line.text.substr(0, cut);
                EXPECT_EQ(full.compare(0, kept.size(), kept), 0) << "the start of the name, cut";
                // These are byte offsets. In "Zoë" the last letter takes bytes 2 and 3, so a cut
                // after 2 or 4 bytes falls between characters, while one after 3 would split the
                // letter.
                const auto starts = engine::characterStarts(full);
                EXPECT_TRUE(std::find(starts.begin(), starts.end(), kept.size()) != starts.end())
                    << "cut between two characters";
            }
            // The label's box lies inside what holds it.
            const engine::Rect box = worldBox(*n);
            // World coordinates have their origin in the middle of the window, so it runs from
            // minus half to plus half its width and height.
            if (label.parent.empty())
                EXPECT_TRUE(inside(box, {-engine::Engine::kWidth / 2, -engine::Engine::kHeight / 2,
                                         engine::Engine::kWidth, engine::Engine::kHeight}));
            else
                EXPECT_TRUE(inside(box, worldBox(*node(label.parent))));
        }
    }
}

// A balance of nine digits shows whole, grouped, in every counter, clear of the counter's icon
// and its "+" button.
TEST_F(LabelFitTest, NineDigitBalancesShowWholeInEveryCounter) {
    // These scenes have to be registered before load() is asked for them by name.
    registerHighLowScenes();
    registerScratchScene();
    struct Counter {
        const char* scene;
        std::string label;
        // Not always siblings in the tree: High-Low's chips text sits under MainMenu but must also
        // keep clear of the diamond icon under TopBar.
        std::vector<std::string> clearOf;  // siblings the text must not touch
        std::string within;                // the pill it sits on, if any
    };
    const Counter counters[] = {
        {"TitleScene", "TopBar/Chips/Text", {"TopBar/Chips/Icon", "TopBar/Chips/FreeChips"}, "TopBar/Chips"},
        {"TitleScene", "TopBar/Diamonds/Text", {"TopBar/Diamonds/Icon", "TopBar/Diamonds/FreeDiamonds"},
         "TopBar/Diamonds"},
        {"Sratch", "TopBar/Chips/Text", {"TopBar/Chips/Icon", "TopBar/Title"}, "TopBar/Chips"},
        {"Sratch", "TopBar/Diamonds/Text", {"TopBar/Diamonds/Icon"}, "TopBar/Diamonds"},
        {"HighLow", "HighLow/Canvas/TopBar/DiamondText", {"HighLow/Canvas/TopBar/DiamondIcon"}, ""},
        {"HighLow", "HighLow/Canvas/MainMenu/ChipsText",
         {"HighLow/Canvas/MainMenu/ChipsIcon", "HighLow/Canvas/TopBar/DiamondIcon"}, ""},
    };
    // Strict comparisons, so boxes that only share an edge do not overlap.
    const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (const Counter& c : counters) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.label);
        engine::Store::instance().setInt("chips", 123456789);
        engine::Store::instance().setInt("Daimond", 123456789);
        // The diamond balance lives in a static as well as in the store; both get the same value
        // so that they cannot disagree.
        Diamond_Manager::Daimond = 123456789;
        load(c.scene);
        advance(2);  // past High-Low's opening, to its menu
        Node* n = node(c.label);
        ASSERT_NE(n, nullptr);
        const engine::Text& t = *n->get<engine::Text>();
        EXPECT_EQ(t.text(), "123,456,789");
        const FittedLine& line = t.fitted();
        // Stricter than for names: a counter may shrink, but an ellipsis would hide part of the
        // balance.
        EXPECT_EQ(line.text, "123,456,789") << "no digit cut";
        const float width = engine::measureText(line.text, line.fontSize, t.bold);
        EXPECT_LE(width, n->size().x + 0.5f);
        // Without a lower bound the width check could be met by digits too small to read.
        EXPECT_GE(line.fontSize, 14.f);
        // The drawn text, where the label's alignment puts it.
        engine::Rect box = worldBox(*n);
        // Narrows the label's box to the text. In a box 200 wide, text of 120 starts 40 in when
        // centred and 80 in when aligned right; aligned left it needs no shift. The height stays
        // that of the whole label.
        if (t.align() == engine::Align::Center) box.x += (box.w - width) / 2;
        else if (t.align() == engine::Align::Right) box.x += box.w - width;
        box.w = width;
        EXPECT_TRUE(inside(box, {-engine::Engine::kWidth / 2, -engine::Engine::kHeight / 2, engine::Engine::kWidth,
                                 engine::Engine::kHeight}));
        // Counters without a pill are held only to the window check above.
        if (!c.within.empty()) EXPECT_TRUE(inside(box, worldBox(*node(c.within))));
        for (const std::string& other : c.clearOf) {
            Node* o = node(other);
            ASSERT_NE(o, nullptr) << other;
            EXPECT_FALSE(overlap(box, worldBox(*o))) << "touches " << other;
        }
    }
}

// The statistics table stands inside the panel's gold corners, and the profile's warning has a
// line of its own, apart from the social row under the field.
TEST_F(LabelFitTest, StatisticsAndProfileTextsStandClearOfTheFrameAndOfEachOther) {
    openLobby(1000);
    // Gives the box of the text as drawn, not of the label, since a wide label may reach under the
    // ornaments while its text stays clear. The node must have a Text; it is used without a check.
    const auto drawn = [](Node& n) {
        const engine::Text& t = *n.get<engine::Text>();
        const FittedLine& line = t.fitted();
        const float width = engine::measureText(line.text, line.fontSize, t.bold);
        engine::Rect box = worldBox(n);
        if (t.align() == engine::Align::Center) box.x += (box.w - width) / 2;
        else if (t.align() == engine::Align::Right) box.x += box.w - width;
        box.w = width;
        return box;
    };
    const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    // The frame's corner ornaments reach 98 units in from the panel's sides (1120 wide).
    const float clearX = 1120.f / 2 - 98;
    Node* panel = node("Comforts/StatisticsPanel/Panel");
    ASSERT_NE(panel, nullptr);
    int texts = 0;
    // A std::function rather than auto, because the lambda calls itself by name through the
    // reference capture.
    std::function<void(Node&)> walk = [&](Node& n) {
        // Only the title's own text is exempt; the walk still goes on to its children. Empty texts
        // draw nothing and are not counted.
        if (n.get<engine::Text>() && !n.get<engine::Text>()->text().empty() && n.name() != "Title") {
            const engine::Rect r = drawn(n);
            // The limit is 560 - 98 = 462 on each side of the world's middle.
            EXPECT_GE(r.x, -clearX) << n.path() << " reaches the left corners";
            EXPECT_LE(r.x + r.w, clearX) << n.path() << " reaches the right corners";
            ++texts;
        }
        for (size_t i = 0; i < n.childCount(); ++i)
            if (n.child(i)->name() != "Confirm" && n.child(i)->name() != "CloseButton") walk(*n.child(i));
    };
    walk(*panel);
    // Guards against an empty pass: if the rows were missing or the walk stopped early, no edge
    // check would fail.
    EXPECT_GT(texts, 70) << "the names, headers and cells were all looked at";

    // The dialog is never opened here; the warning is judged where the layout puts it.
    Node* warn = node(std::string(kProfileDialog) + "/InvalidText");
    ASSERT_NE(warn, nullptr);
    for (const char* other : {"NameField", "DialogUsername", "SocialLabel", "PickHint", "Avatar3", "Avatar4", "Avatar5"}) {
        Node* o = node(std::string(kProfileDialog) + "/" + other);
        ASSERT_NE(o, nullptr) << other;
        // Sets the warning's drawn text against the whole box of each neighbour, which also covers
        // neighbours that are not texts.
        EXPECT_FALSE(overlap(drawn(*warn), worldBox(*o))) << "the warning covers " << other;
    }
}

// Counters are built showing the stored balance: a scene that comes back under an advert (the
// scratch card after each card) stands still until it closes, and its "0" stayed up that long.
TEST_F(LabelFitTest, CountersAreBuiltShowingTheStoredBalance) {
    // Only the store is written here, not Diamond_Manager::Daimond. The two values differ, so
    // swapped counters would fail, and 7000 also shows the grouping.
    engine::Store::instance().setInt("chips", 7000);
    engine::Store::instance().setInt("Daimond", 23);
    struct Built {
        const char* scene;
        std::function<void(Node&)> build;
        std::vector<std::pair<std::string, std::string>> texts;
    };
    const Built builds[] = {
        {"TitleScene", buildTitleScene, {{"TopBar/Chips/Text", "7,000"}, {"TopBar/Diamonds/Text", "23"}}},
        {"Sratch", buildScratchScene, {{"TopBar/Chips/Text", "7,000"}, {"TopBar/Diamonds/Text", "23"}}},
        {"HighLow", buildHighLowScene,
         {{"HighLow/Canvas/TopBar/DiamondText", "23"}, {"HighLow/Canvas/MainMenu/ChipsText", "7,000"}}},
    };
    for (const Built& b : builds) {
        SCOPED_TRACE(b.scene);
        // A root of its own, outside the running engine, which is why paths are looked up with
        // root.find() and not node(). The tree goes away at the end of each round.
        Node root("Built");
        b.build(root);  // no frame has run: no update has written anything yet
        for (const auto& [path, text] : b.texts) {
            Node* n = root.find(path);
            ASSERT_NE(n, nullptr) << path;
            EXPECT_EQ(n->get<engine::Text>()->text(), text) << path;
        }
    }
}
