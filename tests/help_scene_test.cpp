// The help scene: a real, readable text that scrolls.
#include "lobby/help_scene.h"
#include "state/stakes.h"
#include "platform/text_util.h"
#include "tests/support/lobby_fixture.h"

namespace {
std::string allText() {
    std::string all;
    for (const auto& s : helpText()) {
        all += s.heading + "\n";
        for (const auto& p : s.paragraphs) all += p + "\n";
    }
    return all;
}
} // namespace

TEST(HelpText, ExplainsBothModesScoringAndEveryTable) {
    const std::string all = allText();
    for (const char* must : {"CUT MODE", "HIDE MODE", "mindi", "13", "four mindis", "trump", "follow"})
        EXPECT_NE(all.find(must), std::string::npos) << must;
    for (int i = 0; i < kTableCount; ++i) {
        const std::string line = std::string(kTableNames[i]) + ":  stake " + engine::groupDigits(tableStake(i)) +
                                 " chips,  a win pays " + engine::groupDigits(tablePrize(i)) + " chips";
        EXPECT_NE(all.find(line), std::string::npos) << line;
    }
}

// The refill comes when a new game starts at a table with an empty purse; with fewer chips
// than any stake the lobby opens no table, so the help promises nothing more.
TEST(HelpText, SaysExactlyWhenTheRefillComes) {
    const std::string all = allText();
    EXPECT_EQ(all.find("run out"), std::string::npos);
    EXPECT_NE(all.find("If your chips are all gone when a new game starts at a table, you get 10,000 chips"),
              std::string::npos);
    EXPECT_NE(all.find("a table opens only while your chips cover its stake"), std::string::npos);
    // The lobby's way back to a table: the free-chips video.
    EXPECT_NE(all.find("the free-chips button beside your chips gives 1,000 chips"), std::string::npos);
}

TEST(HelpText, WrappedHeightGrowsWithTheTextAndShrinksWithTheWidth) {
    const std::string para = allText();
    const float wide = wrappedTextHeight(para, 23, 900), narrow = wrappedTextHeight(para, 23, 450);
    EXPECT_GT(narrow, wide * 1.6f);
    EXPECT_FLOAT_EQ(wrappedTextHeight("one line", 20, 900), 20 * 1.25f);
    EXPECT_FLOAT_EQ(wrappedTextHeight("two\nlines", 20, 900), 2 * 20 * 1.25f);
}

TEST_F(LobbyTest, HelpSceneStacksItsParagraphsAndScrollsThroughThem) {
    load("HelpScene");
    step();
    auto* view = node("Panel/Scroll");
    ASSERT_NE(view, nullptr);
    auto* sv = view->get<engine::ScrollView>();
    ASSERT_NE(sv, nullptr);
    auto* content = sv->content;
    // Paragraph boxes follow one another downwards without overlapping.
    float lastBottom = 0;
    size_t boxes = 0;
    for (const auto& child : content->children()) {
        const float top = child->localPosition().y + child->size().y / 2;
        const float bottom = child->localPosition().y - child->size().y / 2;
        EXPECT_LE(top, lastBottom + 0.01f) << child->name();
        lastBottom = bottom;
        ++boxes;
    }
    EXPECT_GT(boxes, 10u);
    EXPECT_GE(content->size().y, -lastBottom);
    ASSERT_GT(sv->maxScroll(), 0.f) << "the text is longer than its window";

    ASSERT_TRUE(tap("Panel/ScrollDown"));
    EXPECT_GT(sv->scrollY, 0.f);
    eng().pressKey("End");
    step();
    EXPECT_FLOAT_EQ(sv->scrollY, sv->maxScroll());
    eng().pressKey("Home");
    step();
    EXPECT_FLOAT_EQ(sv->scrollY, 0.f);
}
