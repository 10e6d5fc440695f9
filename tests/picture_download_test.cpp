#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/http.h"
#include "platform/picture_download.h"
#include "platform/sdl/sdl_front.h"
#include "tests/support/loopback_server.h"

using namespace engine;
using testsupport::LoopbackServer;

namespace {
std::string pngBytes(int w, int h, Uint32 abgr) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(s, nullptr, abgr);
    std::string out(size_t(w) * h * 4 + 1024, '\0');
    SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
    IMG_SavePNG_RW(s, rw, 0);
    out.resize(size_t(SDL_RWtell(rw)));
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

bool pollUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Http::instance().poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
} // namespace

TEST(PictureDownload, DecodesTheBodyIntoPixelsAndRejectsGarbage) {
    setPictureDecoder(&decodeWithSdlImage);
    const std::string png = pngBytes(6, 4, 0xff0000ffu);  // opaque red
    LoopbackServer server([&](const LoopbackServer::Request& req) {
        LoopbackServer::Reply r;
        r.status = 200;
        r.body = req.target == "/pic.png" ? png : "not a picture";
        r.contentType = "image/png";
        return r;
    });
    std::optional<Picture> good, bad;
    downloadPicture(server.url("/pic.png"), [&](const Picture& p) { good = p; });
    downloadPicture(server.url("/junk"), [&](const Picture& p) { bad = p; });
    ASSERT_TRUE(pollUntil([&] { return good && bad; }));
    ASSERT_TRUE(good->valid());
    EXPECT_EQ(good->pixels->width, 6);
    EXPECT_EQ(good->pixels->height, 4);
    EXPECT_EQ(good->pixels->rgba[0], 0xff0000ffu);
    EXPECT_FALSE(bad->valid());
}

// Only PNG and JPEG of a sane size reach the decoder: a small file may claim a huge picture,
// and an SVG would be rasterised at whatever size it asks for.
TEST(PictureDownload, OnlyPngAndJpegOfASaneSizeAreDecoded) {
    setPictureDecoder(&decodeWithSdlImage);
    const std::string png = pngBytes(6, 4, 0xff0000ffu);
    std::string jpeg(64 * 1024, '\0');
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 32, SDL_PIXELFORMAT_ABGR8888);
        SDL_RWops* rw = SDL_RWFromMem(jpeg.data(), int(jpeg.size()));
        ASSERT_EQ(IMG_SaveJPG_RW(s, rw, 0, 80), 0);
        jpeg.resize(size_t(SDL_RWtell(rw)));
        SDL_RWclose(rw);
        SDL_FreeSurface(s);
    }
    std::string huge = png;  // the same file claiming 100000 x 100000
    for (size_t at : {size_t(16), size_t(20)}) {
        huge[at] = 0;
        huge[at + 1] = char(0x01);
        huge[at + 2] = char(0x86);
        huge[at + 3] = char(0xa0);
    }
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100000' height='100000'/>";
    int w = 0, h = 0;
    EXPECT_TRUE(pictureHeaderSize(jpeg, w, h));
    EXPECT_EQ(std::pair(w, h), std::pair(20, 10));
    EXPECT_TRUE(pictureHeaderSize(huge, w, h));
    EXPECT_EQ(std::pair(w, h), std::pair(100000, 100000));
    EXPECT_FALSE(pictureHeaderSize(svg, w, h));

    // What a download without limits of its own gets.
    const PictureLimits plain{kMaxPictureBytes, kMaxPictureSide};
    EXPECT_NE(decodePictureWithin(png, plain), nullptr);
    EXPECT_NE(decodePictureWithin(jpeg, plain), nullptr);
    EXPECT_EQ(decodePictureWithin(huge, plain), nullptr);
    EXPECT_EQ(decodePictureWithin(svg, plain), nullptr);
    // Nor does the decoder itself take anything but PNG and JPEG.
    EXPECT_EQ(decodeWithSdlImage(svg), nullptr);
    EXPECT_NE(decodeWithSdlImage(png), nullptr);
}
