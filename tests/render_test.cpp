#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <filesystem>

#include "platform/sdl/sdl_front.h"
#include "tests/support/headless.h"

using namespace engine;

class RenderTest : public HeadlessTest {
protected:
    // The loaded scene drawn offscreen at 1280x720, ARGB row by row.
    std::vector<uint32_t> drawOffscreen() {
        SdlFront front;
        EXPECT_TRUE(front.init(offscreenFront()));
        front.render();
        std::vector<uint32_t> px = front.readPixels();
        EXPECT_EQ(px.size(), size_t(1280) * 720);
        return px;
    }
};

// The headless renderer draws real pixels: a red panel, a picture and a text come out in a PNG.
TEST_F(RenderTest, OffscreenScreenshotHasTheDrawnPixels) {
    eng().registerScene("Paint", [](Node& root) {
        Node& panel = root.addChild("panel");
        panel.setSize({400, 200});
        panel.setLocalPosition({-300, 0, 0});
        panel.add<Image>().setColor({1, 0, 0, 1});
        Node& card = root.addChild("card");
        card.setSize({110, 154});
        card.setLocalPosition({300, 0, 0});
        card.add<Image>(Picture::asset("cards/face.svg"));
        root.addChild("label").add<Text>("Hands: 7", 40);
    });
    load("Paint");
    SdlFront front;
    ASSERT_TRUE(front.init(offscreenFront()));
    front.render();
    // Per process: other checkouts may run this test at the same moment.
    auto path = std::filesystem::temp_directory_path() / ("mindi_render_test_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(front.screenshot(path.string()));
    SDL_Surface* s = IMG_Load(path.string().c_str());
    ASSERT_NE(s, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    auto pixel = [&](float cx, float cy) {
        int x = int(cx + 640), y = int(360 - cy);
        auto* p = static_cast<Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return SDL_Color{p[0], p[1], p[2], p[3]};
    };
    SDL_Color red = pixel(-300, 0);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 40);
    SDL_Color face = pixel(300, 0);  // the card face is light
    EXPECT_GT(int(face.r) + face.g + face.b, 500);
    SDL_Color outside = pixel(600, 300);
    EXPECT_LT(int(outside.r) + outside.g + outside.b, 30);
    // Some text pixels are drawn around the centre.
    int lit = 0;
    for (int x = -60; x < 60; ++x) {
        SDL_Color c = pixel(float(x), 0);
        if (c.r > 128) ++lit;
    }
    EXPECT_GT(lit, 5);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    std::filesystem::remove(path);
}

// The build's pictures are read straight into textures: what comes out on screen is the file's
// own pixels, for an opaque 24-bit background and a 32-bit picture with alpha over it.
TEST_F(RenderTest, BuiltPicturesComeOutAsTheirFilesHoldThem) {
    eng().registerScene("Pictures", [](Node& root) {
        Node& bg = root.addChild("bg");
        bg.setSize({1280, 720});
        bg.add<Image>(Picture::asset("ui/lobby_bg.svg"));
        Node& logo = root.addChild("logo");
        logo.setSize({216, 108});
        logo.add<Image>(Picture::asset("ui/logo.svg"));
    });
    load("Pictures");
    const std::vector<uint32_t> shown = drawOffscreen();
    ASSERT_EQ(shown.size(), size_t(1280) * 720);

    // The same composition from SDL's own BMP reader and blitter.
    const std::string dir = std::string(MINDI_ASSETS_DIR) + "/ui/";
    SDL_Surface* bgFile = SDL_LoadBMP((dir + "lobby_bg.bmp").c_str());
    SDL_Surface* logoFile = SDL_LoadBMP((dir + "logo@216x108.bmp").c_str());
    ASSERT_NE(bgFile, nullptr);
    ASSERT_NE(logoFile, nullptr);
    ASSERT_EQ(bgFile->format->Amask, 0u) << "the background is built without alpha";
    ASSERT_NE(logoFile->format->Amask, 0u) << "the logo is built with alpha";
    SDL_Surface* want = SDL_ConvertSurfaceFormat(bgFile, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_SetSurfaceBlendMode(logoFile, SDL_BLENDMODE_BLEND);
    SDL_Rect at{640 - 108, 360 - 54, 216, 108};
    SDL_BlitSurface(logoFile, nullptr, want, &at);
    int worst = 0;
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const uint32_t a = shown[size_t(y) * 1280 + x];
            const uint32_t b = static_cast<const uint32_t*>(want->pixels)[size_t(y) * (want->pitch / 4) + x];
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
        }
    EXPECT_LE(worst, 2) << "largest channel difference";
    SDL_FreeSurface(want);
    SDL_FreeSurface(logoFile);
    SDL_FreeSurface(bgFile);
}

// A translucent rounded panel is blended once everywhere inside (its pieces neither overlap nor
// leave gaps), the very corner of its box stays background, and the corner edge is smoothed.
TEST_F(RenderTest, TranslucentRoundedPanelBlendsOnceWithSmoothCorners) {
    eng().registerScene("Panel", [](Node& root) {
        Node& bg = root.addChild("bg");
        bg.setSize({1280, 720});
        bg.add<Image>().setColor({0, 0, 1, 1});
        Node& panel = root.addChild("panel");
        panel.setSize({301, 101});  // odd sizes: the pieces meet off the half-pixel
        panel.setLocalPosition({0.3f, -0.4f, 0});
        Image& img = panel.add<Image>();
        img.setColor({1, 0, 0, 0.5f});
        img.cornerRadius = 30;
    });
    load("Panel");
    const std::vector<uint32_t> px = drawOffscreen();
    ASSERT_EQ(px.size(), size_t(1280) * 720);
    auto at = [&](int x, int y) { return px[size_t(y) * 1280 + size_t(x)] & 0xFFFFFFu; };
    // The box spans about x 490..791, y 310..411 on screen.
    const uint32_t inside = at(640, 360);
    EXPECT_NEAR(int(inside >> 16 & 0xFF), 128, 2);
    EXPECT_NEAR(int(inside & 0xFF), 127, 2);
    int seams = 0;
    for (int y = 345; y < 376; ++y)  // rows through the body, across every piece's edge
        for (int x = 494; x < 788; ++x) seams += at(x, y) != inside;
    for (int x = 525; x < 757; ++x)  // columns through the top and bottom strips
        for (int y : {312, 318, 340, 380, 404, 409}) seams += at(x, y) != inside;
    EXPECT_EQ(seams, 0);
    EXPECT_EQ(at(491, 311), 0x0000FFu) << "the box's corner is outside the rounded panel";
    // Along the top-left corner's diagonal the colour passes through in-between values.
    int between = 0;
    for (int d = 0; d < 20; ++d) {
        const uint32_t c = at(491 + d, 311 + d);
        between += c != inside && c != 0x0000FFu;
    }
    EXPECT_GE(between, 1);
}

// A translucent sweep covers the pixels within its angle once each and no others: the pieces
// it is drawn in neither overlap nor leave a seam, whatever quarter it has reached, for a box
// of odd size placed off the pixel grid, upright and turned.
TEST_F(RenderTest, RadialSweepCoversItsAngleOnce) {
    struct Case { float fill; float turn; };
    const Case cases[] = {{0.03f, 0}, {0.2f, 0}, {0.25f, 0}, {0.4f, 0}, {0.5f, 0}, {0.62f, 0},
                          {0.75f, 0}, {0.88f, 0}, {0.999f, 0}, {0.4f, 180}, {0.7f, 180}};
    for (const Case& k : cases) {
        SCOPED_TRACE("fill " + std::to_string(k.fill) + " turned " + std::to_string(k.turn));
        eng().registerScene("Sweep", [k](Node& root) {
            Node& bg = root.addChild("bg");
            bg.setSize({1280, 720});
            bg.add<Image>().setColor({0, 0, 1, 1});
            auto flat = std::make_shared<PixelImage>();
            flat->width = flat->height = 64;
            flat->rgba.assign(64 * 64, 0xFF0000FFu);  // opaque red
            Node& ring = root.addChild("ring");
            ring.setSize({121, 121});
            ring.setLocalPosition({0.3f, -0.4f, 0});
            ring.setLocalEulerAngles({0, 0, k.turn});
            Image& img = ring.add<Image>(Picture{"", flat, {}});
            img.setColor({1, 1, 1, 0.5f});
            img.fillMethod = Image::Fill::Radial360;
            img.setFillAmount(k.fill);
        });
        load("Sweep");
        const std::vector<uint32_t> px = drawOffscreen();
        ASSERT_EQ(px.size(), size_t(1280) * 720);
        const uint32_t background = 0x0000FFu;
        int wrong = 0;
        // The box's centre on screen is about (640.3, 360.4); a turn of half a circle starts the
        // sweep at the bottom.
        const float cx = 640.3f, cy = 360.4f, swept = 2 * 3.14159265f * k.fill;
        for (int y = 295; y < 426; ++y)
            for (int x = 575; x < 706; ++x) {
                const uint32_t c = px[size_t(y) * 1280 + size_t(x)] & 0xFFFFFFu;
                const bool isOnce = std::abs(int(c >> 16) - 0x80) <= 2 && (c >> 8 & 0xFF) == 0 &&
                                    std::abs(int(c & 0xFF) - 0x80) <= 2;
                if (!isOnce && c != background) { ++wrong; continue; }  // blended twice, or torn
                const float dx = x + 0.5f - cx, dy = cy - (y + 0.5f);
                if (std::max(std::fabs(dx), std::fabs(dy)) > 58 || std::hypot(dx, dy) < 4) continue;  // edges, centre
                float a = std::atan2(dx, dy);  // clockwise from the top
                if (k.turn != 0) a += 3.14159265f;
                if (a < 0) a += 2 * 3.14159265f;
                if (a > 2 * 3.14159265f) a -= 2 * 3.14159265f;
                const float margin = 2.5f / std::hypot(dx, dy);  // a pixel or two either side of an edge
                if (a < swept - margin && a > margin) wrong += !isOnce;
                if (a > swept + margin && a < 2 * 3.14159265f - margin) wrong += isOnce;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A picture whose fade or tint changes comes out as the renderer's own fade of it, though it is
// drawn from a copy with the colour multiplied in; the copy goes when the fade is over.
TEST_F(RenderTest, AFadedPictureLooksAsTheRenderersOwnFade) {
    const Color colours[] = {{1, 1, 1, 0.37f}, {1, 0.8f, 0.3f, 0.9f}, {0.5f, 0.5f, 1, 1}, {1, 1, 1, 0.004f}};
    for (const Color& colour : colours) {
        SCOPED_TRACE("alpha " + std::to_string(colour.a) + " green " + std::to_string(colour.g));
        eng().registerScene("Fade", [colour](Node& root) {
            Node& bg = root.addChild("bg");
            bg.setSize({1280, 720});
            bg.add<Image>(Picture::asset("table/felt.svg"));
            Node& glow = root.addChild("glow");
            glow.setSize({205, 225});
            glow.setLocalPosition({0.4f, 0.3f, 0});
            glow.add<Image>(Picture::asset("table/glow.svg")).setColor(colour);
            // The same picture in another colour in the same frame.
            Node& other = root.addChild("other");
            other.setSize({205, 225});
            other.setLocalPosition({-300, 0, 0});
            other.add<Image>(Picture::asset("table/glow.svg")).setColor({colour.r, colour.g, colour.b, colour.a / 2});
            Node& seat = root.addChild("seat");
            seat.setSize({140, 170});
            seat.setLocalPosition({300, 0, 0});
            seat.add<Image>(Picture::asset("table/seat_panel.svg")).setColor(colour);
        });
        load("Fade");
        SdlFront front;
        ASSERT_TRUE(front.init(offscreenFront()));
        front.setFadedCopies(false);
        front.render();
        const std::vector<uint32_t> own = front.readPixels();
        EXPECT_EQ(front.cacheStats().fadedTextures, 0u);
        // A still colour is left to the renderer; one that changes from frame to frame is copied.
        front.setFadedCopies(true);
        front.invalidate();
        front.render();
        EXPECT_EQ(front.cacheStats().fadedTextures, 0u);
        Color before = colour;
        before.a *= 0.9f;
        node("glow")->get<Image>()->setColor(before);
        node("seat")->get<Image>()->setColor(before);
        node("other")->get<Image>()->setColor(colour);
        front.render();
        node("other")->get<Image>()->setColor({colour.r, colour.g, colour.b, colour.a / 2});
        node("glow")->get<Image>()->setColor(colour);
        node("seat")->get<Image>()->setColor(colour);
        front.render();
        const std::vector<uint32_t> copied = front.readPixels();
        EXPECT_EQ(front.cacheStats().fadedTextures, 2u) << "the first glow and the seat";
        ASSERT_EQ(own.size(), copied.size());
        int worst = 0;
        for (size_t i = 0; i < own.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(int(own[i] >> shift & 0xFF) - int(copied[i] >> shift & 0xFF)));
        EXPECT_LE(worst, 2) << "largest channel difference";
        // Faded no more: drawn from the picture itself, and the copy is gone.
        for (const char* name : {"glow", "other", "seat"}) node(name)->get<Image>()->setColor(Color::white());
        front.render();
        EXPECT_EQ(front.cacheStats().fadedTextures, 0u);
        EXPECT_EQ(front.cacheStats().fadedBytes, 0u);
    }
}

// A fill amount shows on every kind of image: a plain box, a rounded one and a picture, upright
// and turned, filled from the left, from the bottom or clockwise from the top. A quarter filled:
// the quarter it fills from is drawn, the far side is not.
TEST_F(RenderTest, EveryKindOfImageHonoursItsFillAmount) {
    enum class Kind { Plain, Rounded, Picture };
    struct Case {
        const char* what;
        Kind kind;
        Image::Fill fill;
        float turn;
        Vec2 drawn, undrawn;  // points in the box, from its centre, canvas units (y up)
    };
    const Case cases[] = {
        {"plain from the left", Kind::Plain, Image::Fill::Horizontal, 0, {-80, 0}, {40, 0}},
        {"rounded from the left", Kind::Rounded, Image::Fill::Horizontal, 0, {-80, 0}, {40, 0}},
        {"picture from the left", Kind::Picture, Image::Fill::Horizontal, 0, {-80, 0}, {40, 0}},
        {"plain from the bottom", Kind::Plain, Image::Fill::Vertical, 0, {0, -80}, {0, 40}},
        {"rounded from the bottom", Kind::Rounded, Image::Fill::Vertical, 0, {0, -80}, {0, 40}},
        {"plain clockwise", Kind::Plain, Image::Fill::Radial360, 0, {40, 40}, {-40, -40}},
        {"rounded clockwise", Kind::Rounded, Image::Fill::Radial360, 0, {40, 40}, {-40, -40}},
        {"plain turned, from the left", Kind::Plain, Image::Fill::Horizontal, 90, {0, -80}, {0, 40}},
        {"plain turned, clockwise", Kind::Plain, Image::Fill::Radial360, 90, {-40, 40}, {40, -40}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        eng().registerScene("Fill", [k](Node& root) {
            Node& bg = root.addChild("bg");
            bg.setSize({1280, 720});
            bg.add<Image>().setColor({0, 0, 1, 1});
            Node& box = root.addChild("box");
            box.setSize({200, 200});
            box.setLocalEulerAngles({0, 0, k.turn});
            Picture pic;
            if (k.kind == Kind::Picture) {
                auto flat = std::make_shared<PixelImage>();
                flat->width = flat->height = 16;
                flat->rgba.assign(16 * 16, 0xFFFFFFFFu);
                pic = Picture{"", flat, {}};
            }
            Image& img = box.add<Image>(pic, Color{1, 0, 0, 1});
            if (k.kind == Kind::Rounded) img.cornerRadius = 12;
            img.fillMethod = k.fill;
            img.setFillAmount(0.25f);
        });
        load("Fill");
        const std::vector<uint32_t> px = drawOffscreen();
        ASSERT_EQ(px.size(), size_t(1280) * 720);
        auto at = [&](Vec2 p) { return px[size_t(360 - int(p.y)) * 1280 + size_t(640 + int(p.x))] & 0xFFFFFFu; };
        EXPECT_EQ(at(k.drawn), 0xFF0000u) << "the filled part";
        EXPECT_EQ(at(k.undrawn), 0x0000FFu) << "the part not filled yet";
    }
}
