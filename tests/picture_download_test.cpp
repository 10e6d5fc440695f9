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
