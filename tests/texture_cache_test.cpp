// What the renderer keeps between frames: textures of pictures and texts stay within their
// budgets however long the game runs, a resize leaves no textures of the old size behind, and a
// downloaded picture's texture lives no longer than the picture.
#include <SDL.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/picture_list.h"
#include "platform/sdl/sdl_front.h"
#include "tests/support/lobby_fixture.h"

using namespace engine;

namespace {

// A window on SDL's dummy video driver: it can be resized like a real one.
class TextureCaches : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        registerScenes();
        SdlFront::Config cfg;
        cfg.assetsDir = MINDI_ASSETS_DIR;
        ASSERT_TRUE(front.init(cfg));
    }
    void TearDown() override {
        front.shutdown();
        LobbyTest::TearDown();
    }
    void resize(int w, int h) {
        SDL_SetWindowSize(front.window(), w, h);
        front.pumpEvents(0);
    }
    // A scene, opened and drawn as it settles.
    void visit(const char* scene) {
        load(scene);
        for (int i = 0; i < 4; ++i) {
            advance(0.5);
            front.render();
        }
    }

    SdlFront front;
};

TEST_F(TextureCaches, TableVisitsAndResizesLeaveTheCachesAsTheFirstVisitDid) {
    Store::instance().setInt("chips", 1000000);
    visit("TitleScene");
    visit("OnlineGame");
    visit("TitleScene");
    const SdlFront::CacheStats first = front.cacheStats();
    ASSERT_GT(first.pictureTextures, 0u);
    ASSERT_GT(first.textTextures, 0u);
    const std::vector<std::pair<int, int>> sizes{{1024, 600}, {1600, 900}, {800, 450}, {1366, 768}, {1280, 720}};
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        resize(sizes[size_t(round) % sizes.size()].first, sizes[size_t(round) % sizes.size()].second);
        visit("OnlineGame");
        visit("TitleScene");
        const SdlFront::CacheStats now = front.cacheStats();
        // Whatever the size, the lobby drawn and the table kept for a return.
        EXPECT_LE(now.pictureBytes, SdlFront::kIdlePictureBytes + (size_t{16} << 20));
        EXPECT_LE(now.textBytes, SdlFront::kIdleTextBytes + (size_t{2} << 20));
    }
    // Back at the first size, after a table visit there: what the first visit left (give or take
    // the opponents' faces, drawn by chance).
    const SdlFront::CacheStats last = front.cacheStats();
    EXPECT_LE(last.pictureBytes, first.pictureBytes + (size_t{1} << 20));
    EXPECT_LE(last.textBytes, first.textBytes + (size_t{256} << 10));
}

TEST_F(TextureCaches, AResizeFreesTheOldSizesTextures) {
    visit("OnlineGame");
    const SdlFront::CacheStats before = front.cacheStats();
    resize(1600, 900);
    front.render();
    const SdlFront::CacheStats bigger = front.cacheStats();
    // The same pictures and texts, made again for the larger window: none of the old size left.
    EXPECT_LE(bigger.pictureTextures, before.pictureTextures);
    EXPECT_LE(bigger.textTextures, before.textTextures);
    EXPECT_GT(bigger.pictureBytes, before.pictureBytes);
    resize(1280, 720);
    front.render();
    const SdlFront::CacheStats back = front.cacheStats();
    EXPECT_LE(back.pictureTextures, before.pictureTextures);
    EXPECT_LE(back.pictureBytes, before.pictureBytes);
    EXPECT_LE(back.textBytes, before.textBytes);
}

// Every built picture and many texts, one after another: the least recently drawn go.
TEST_F(TextureCaches, ManyPicturesAndTextsOneAfterAnotherStayWithinTheBudgets) {
    std::vector<std::string> names;
    {
        SDL_RWops* rw = SDL_RWFromFile((std::string(MINDI_ASSETS_DIR) + "/pictures.txt").c_str(), "rb");
        ASSERT_NE(rw, nullptr);
        std::string text(size_t(SDL_RWsize(rw)), '\0');
        SDL_RWread(rw, text.data(), 1, text.size());
        SDL_RWclose(rw);
        const PictureList list = PictureList::parse(text);
        for (const auto& [name, built] : list.all()) names.push_back(name);
    }
    Image* image = nullptr;
    Text* label = nullptr;
    eng().registerScene("Gallery", [&](Node& root) {
        Node& pic = root.addChild("picture");
        pic.setSize({1280, 720});
        image = &pic.add<Image>();
        Node& caption = root.addChild("caption");
        caption.setSize({1200, 100});
        label = &caption.add<Text>("", 60);
    });
    load("Gallery");
    size_t peakPictures = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        image->setPicture(Picture::asset(names[i]));
        label->setText("Caption number " + std::to_string(i) + " under " + names[i]);
        front.render();
        peakPictures = std::max(peakPictures, front.cacheStats().pictureBytes);
    }
    const size_t oneFelt = size_t(1280) * 720 * 4;
    EXPECT_LE(peakPictures, SdlFront::kIdlePictureBytes + oneFelt);
    const SdlFront::CacheStats st = front.cacheStats();
    EXPECT_LE(st.textBytes, SdlFront::kIdleTextBytes + (size_t{1} << 20));
    // The most recent are still there: drawing the one before again makes nothing new.
    image->setPicture(Picture::asset(names[names.size() - 2]));
    label->setText("Caption number " + std::to_string(names.size() - 2) + " under " + names[names.size() - 2]);
    front.render();
    EXPECT_EQ(front.cacheStats().pictureTextures, st.pictureTextures);
    EXPECT_EQ(front.cacheStats().textTextures, st.textTextures);
}

// A downloaded picture: its texture goes with it, and a new picture never shows an old one's
// pixels (even where it is made at the old one's address).
TEST_F(TextureCaches, ADownloadedPicturesTextureGoesWithIt) {
    Image* image = nullptr;
    eng().registerScene("Avatar", [&](Node& root) {
        Node& pic = root.addChild("picture");
        pic.setSize({1280, 720});
        image = &pic.add<Image>();
    });
    load("Avatar");
    // Both pictures are made in one place, as an allocator may well do.
    alignas(PixelImage) unsigned char place[sizeof(PixelImage)];
    auto solid = [&](uint32_t rgba) {
        auto* p = new (place) PixelImage;
        p->width = p->height = 8;
        p->rgba.assign(64, rgba);
        return std::shared_ptr<PixelImage>(p, [](PixelImage* q) { q->~PixelImage(); });
    };
    auto centre = [&] {
        const std::vector<uint32_t> px = front.readPixels();
        return px.empty() ? 0u : px[size_t(360) * 1280 + 640] & 0xffffffu;
    };
    front.render();
    const size_t none = front.cacheStats().pictureTextures;
    auto red = solid(0xff0000ffu);
    image->setPicture(Picture{"", red, {}});
    front.render();
    EXPECT_EQ(centre(), 0xff0000u);
    EXPECT_EQ(front.cacheStats().pictureTextures, none + 1);
    image->setPicture(Picture{});
    red.reset();
    auto green = solid(0xff00ff00u);
    image->setPicture(Picture{"", green, {}});
    front.render();
    EXPECT_EQ(centre(), 0x00ff00u);
    EXPECT_EQ(front.cacheStats().pictureTextures, none + 1);
    image->setPicture(Picture{});
    green.reset();
    front.render();
    EXPECT_EQ(front.cacheStats().pictureTextures, none);
}

} // namespace

// The first frame's pictures and texts, read and rendered while the window opens, draw what a
// frame that makes them itself draws; made for another size than the window came out at, they
// are left unused and the frame is still whole.
class FirstFrame : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        registerScenes();
    }
    // Each frame is a first start: counters are built showing the stored balance, and the first
    // load's grant of chips must not reach the second.
    std::vector<uint32_t> plainFrame() {
        engine::Store::instance().deleteAll();
        SdlFront front;
        SdlFront::Config cfg;
        cfg.assetsDir = MINDI_ASSETS_DIR;
        EXPECT_TRUE(front.init(cfg));
        load("TitleScene");
        front.render();
        std::vector<uint32_t> px = front.readPixels();
        front.shutdown();
        return px;
    }
    std::vector<uint32_t> readAheadFrame(int askedW, int askedH, std::string* costs) {
        engine::Store::instance().deleteAll();
        SdlFront front;
        SdlFront::Config cfg;
        cfg.assetsDir = MINDI_ASSETS_DIR;
        cfg.place = WindowPlace{0, 0, askedW, askedH};
        EXPECT_TRUE(front.prepare(cfg));
        load("TitleScene");
        front.prefetchFirstFrame();
        EXPECT_TRUE(front.openWindow());
        if (askedW != 1280 || askedH != 720) {
            SDL_SetWindowSize(front.window(), 1280, 720);
            front.pumpEvents(0);
        }
        front.render();
        *costs = front.loadCosts();
        std::vector<uint32_t> px = front.readPixels();
        front.shutdown();
        return px;
    }
};

TEST_F(FirstFrame, ReadAheadBesideTheWindowDrawsWhatAPlainFrameDraws) {
    const std::vector<uint32_t> plain = plainFrame();
    ASSERT_EQ(plain.size(), size_t(1280) * 720);
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 576}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        std::string costs;
        const std::vector<uint32_t> ahead = readAheadFrame(w, h, &costs);
        EXPECT_NE(costs.find("read ahead"), std::string::npos) << costs;
        ASSERT_EQ(ahead.size(), plain.size());
        size_t differing = 0;
        for (size_t i = 0; i < plain.size(); ++i) differing += (plain[i] & 0xFFFFFFu) != (ahead[i] & 0xFFFFFFu);
        EXPECT_EQ(differing, 0u);
    }
}
