// The table at rest: a frame where nothing changed draws nothing, and a change draws again only
// the region around it, with the same pixels a whole new frame would have.
#include <SDL.h>

#include <functional>

#include "app/app.h"
#include "platform/sdl/sdl_front.h"
#include "tests/support/headless.h"

using namespace engine;

namespace {

class PartialRedraw : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        registerScenes();
        load("OnlineGame");
        advance(6);  // dealt, the first turn under way
        SdlFront::Config cfg;
        cfg.headless = true;
        cfg.assetsDir = MINDI_ASSETS_DIR;
        ASSERT_TRUE(front.init(cfg));
        front.render();
    }
    void TearDown() override {
        front.shutdown();
        HeadlessTest::TearDown();
    }

    // The node's box in window pixels (the offscreen canvas is 1280x720, one unit a pixel).
    SDL_Rect pixelsOf(const Node& n) {
        Affine m = n.worldMatrix();
        Rect r = n.localRect();
        Vec2 a = m.apply({r.x, r.y}), b = m.apply({r.x + r.w, r.y + r.h});
        int x0 = int(std::min(a.x, b.x) + 640), x1 = int(std::max(a.x, b.x) + 640);
        int y0 = int(360 - std::max(a.y, b.y)), y1 = int(360 - std::min(a.y, b.y));
        return {x0, y0, x1 - x0, y1 - y0};
    }
    long redrawnArea() {
        long total = 0;
        for (const auto& r : front.lastRedrawn()) total += long(r.w) * r.h;
        return total;
    }
    bool redrawnCovers(const SDL_Rect& box, bool whole) {
        // The centre of the box, and with whole its corners, lie in some redrawn region.
        const std::vector<int> xs = whole ? std::vector<int>{1, box.w / 2, box.w - 2} : std::vector<int>{box.w / 2};
        const std::vector<int> ys = whole ? std::vector<int>{1, box.h / 2, box.h - 2} : std::vector<int>{box.h / 2};
        for (int dx : xs)
            for (int dy : ys) {
                SDL_Point p{box.x + dx, box.y + dy};
                bool in = false;
                for (const auto& r : front.lastRedrawn()) in = in || SDL_PointInRect(&p, &r);
                if (!in) return false;
            }
        return true;
    }

    SdlFront front;
};

} // namespace

TEST_F(PartialRedraw, AFrameWhereNothingChangedDrawsNothing) {
    ASSERT_GT(front.lastDrawCalls(), 20) << "the first frame draws the table";
    front.render();
    EXPECT_EQ(front.lastDrawCalls(), 0);
    EXPECT_TRUE(front.lastRedrawn().empty());
    front.invalidate();
    front.render();
    EXPECT_GT(front.lastDrawCalls(), 20) << "a whole frame draws the table";
}

// A seat's name, a score, a panel, the turn ring: each change draws again around itself only,
// and the frame that comes out is the one a whole redraw makes.
TEST_F(PartialRedraw, AChangeDrawsItsRegionAgainAndMatchesAWholeFrame) {
    struct Case {
        const char* what;
        const char* node;
        std::function<void(Node&)> change;
        bool wholeBox = true;  // the node's whole box is drawn (a text fills only part of its box)
    };
    const Case cases[] = {
        {"seat name", "Table/LeftPlayer/Name", [](Node& n) { n.get<Text>()->setText("MARGARET"); }, false},
        {"score", "Table/OurHandsPanel/Label", [](Node& n) { n.get<Text>()->setText("Hands: 5"); }, false},
        {"score panel", "Table/TheirHandsPanel", [](Node& n) { n.get<Image>()->setColor({0.6f, 0.2f, 0.2f, 1}); }},
        {"seat panel", "Table/TopPlayer/Panel", [](Node& n) { n.setActive(false); }},
        {"turn ring", "Table/YourBase/TurnTimer",
         [](Node& n) {
             // The ring alone: the one-off line about the timer was shown at an earlier table.
             engine::Store::instance().setInt("opt_turn_timer_told", 1);
             n.setActive(true);
             n.get<Image>()->setFillAmount(0.37f);
         },
         false},
    };
    const long screen = 1280L * 720L;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = node(c.node);
        ASSERT_NE(n, nullptr) << c.node;
        c.change(*n);
        front.render();
        ASSERT_FALSE(front.lastRedrawn().empty());
        if (n->activeInHierarchy()) {
            EXPECT_TRUE(redrawnCovers(pixelsOf(*n), c.wholeBox));
        }
        // (A panel under the open dialog draws the dialog again too.)
        EXPECT_LT(redrawnArea(), screen / 2) << "the whole table was drawn again";
        const auto partial = front.readPixels();
        front.invalidate();
        front.render();
        const auto whole = front.readPixels();
        ASSERT_EQ(partial.size(), whole.size());
        size_t differ = 0;
        for (size_t i = 0; i < partial.size(); ++i) differ += partial[i] != whole[i];
        EXPECT_EQ(differ, 0u) << "pixels differ from a whole frame";
    }
}

// What an opaque picture or fill paints over is not drawn under it (the cards of the hand lie
// on each other, the seats on their glows), and the frame is the one drawn without skipping,
// on a whole frame and on the partial frames of a turn.
TEST_F(PartialRedraw, SkippingWhatOpaquePicturesHideLeavesTheFrameAsItWas) {
    auto drawn = [&](bool skip) {
        front.setHiddenSkipped(skip);
        front.invalidate();
        front.render();
        return front.readPixels();
    };
    auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        size_t n = a.size() == b.size() ? 0 : a.size() + b.size();
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n;
    };
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE("after " + std::to_string(step * 1.5) + " s more");
        const auto plain = drawn(false);
        EXPECT_EQ(front.lastHiddenPixels(), 0);
        const auto skipped = drawn(true);
        EXPECT_GT(front.lastHiddenPixels(), 50000) << "the hand's cards hide much of each other";
        EXPECT_EQ(differing(plain, skipped), 0u);
        // A partial frame drawn skipping, against the same frame drawn whole without.
        advance(1.5);
        front.render();
        const auto partial = front.readPixels();
        EXPECT_EQ(differing(partial, drawn(false)), 0u);
    }
}

// Every scene, as it moves: skipping what opaque pictures hide leaves each frame exactly as it
// was, and drawing changing fades from multiplied copies leaves it within a shade of the
// renderer's own fade.
class SceneFrames : public HeadlessTest {};

TEST_F(SceneFrames, ShortcutsOfTheSoftwareRendererLeaveEveryFrameAsItWas) {
    registerScenes();
    for (const char* scene : {"TitleScene", "OnlineGame", "HighLow", "Sratch", "HelpScene"}) {
        SCOPED_TRACE(scene);
        load(scene);
        SdlFront front;
        SdlFront::Config cfg;
        cfg.headless = true;
        cfg.assetsDir = MINDI_ASSETS_DIR;
        ASSERT_TRUE(front.init(cfg));
        for (int step = 0; step < 5; ++step) {
            advance(0.7);
            front.setHiddenSkipped(true);
            front.setFadedCopies(true);
            front.render();
            const auto fast = front.readPixels();
            front.setFadedCopies(false);
            front.invalidate();
            front.render();
            const auto skipped = front.readPixels();
            front.setHiddenSkipped(false);
            front.invalidate();
            front.render();
            const auto plain = front.readPixels();
            ASSERT_EQ(fast.size(), plain.size());
            ASSERT_EQ(skipped.size(), plain.size());
            size_t differ = 0;
            int worst = 0;
            for (size_t i = 0; i < plain.size(); ++i) {
                differ += skipped[i] != plain[i];
                for (int shift = 0; shift < 24; shift += 8)
                    worst = std::max(worst, std::abs(int(fast[i] >> shift & 0xFF) - int(plain[i] >> shift & 0xFF)));
            }
            EXPECT_EQ(differ, 0u) << "step " << step;
            EXPECT_LE(worst, 2) << "step " << step;
            // Back to the game's own settings for the next frame, drawn partly.
            front.setHiddenSkipped(true);
            front.setFadedCopies(true);
        }
        front.shutdown();
    }
}
