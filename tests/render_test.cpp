#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <filesystem>

#include "platform/sdl/sdl_front.h"
#include "tests/support/headless.h"

using namespace engine;

class RenderTest : public HeadlessTest {};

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
    SdlFront::Config cfg;
    cfg.headless = true;
    cfg.assetsDir = std::string(MINDI_ASSETS_DIR);
    ASSERT_TRUE(front.init(cfg));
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
