#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "platform/picture_codec.h"
#include "platform/http.h"
#include "platform/picture_download.h"
#include "platform/sdl/sdl_front.h"
#include "platform/tween.h"
#include "tests/support/loopback_server.h"
#include "tests/support/jpeg_bytes.h"
#include "tests/support/picture_bytes.h"

using namespace engine;
using testsupport::LoopbackServer;

using testsupport::jpegBytes;
using testsupport::pngBytes;

namespace {

bool pollUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Http::instance().poll();
        Tweens::update(1.0 / 60, 1.0 / 60);  // the main loop's frame, where decoded pictures arrive
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
// A progressive JPEG in 1 + 3 x 63 scans: each AC coefficient of each component alone.
std::string manyScanJpeg(int w, int h) {
    std::vector<jpeg_scan_info> scans;
    jpeg_scan_info dc{};
    dc.comps_in_scan = 3;
    for (int c = 0; c < 3; ++c) dc.component_index[c] = c;
    scans.push_back(dc);
    for (int c = 0; c < 3; ++c)
        for (int k = 1; k < 64; ++k) {
            jpeg_scan_info ac{};
            ac.comps_in_scan = 1;
            ac.component_index[0] = c;
            ac.Ss = k;
            ac.Se = k;
            scans.push_back(ac);
        }
    return testsupport::noiseJpeg(w, h, false, &scans);
}
} // namespace

// A downloaded picture is decoded off the main thread, which goes on with its frames meanwhile,
// and handed over on it.
TEST(PictureDownload, DecodingHappensOffTheMainThreadAndTheAnswerComesBackOnIt) {
    const std::string png = pngBytes(6, 4, 0xff0000ffu);
    std::atomic<bool> decoding{false};
    std::thread::id decodedOn;
    setPictureDecoder([&](const std::string& bytes) {
        decodedOn = std::this_thread::get_id();
        decoding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return decodePngOrJpeg(bytes);
    });
    LoopbackServer server([&](const LoopbackServer::Request&) {
        LoopbackServer::Reply r;
        r.status = 200;
        r.body = png;
        r.contentType = "image/png";
        return r;
    });
    std::optional<Picture> got;
    std::thread::id answeredOn;
    downloadPicture(server.url("/pic.png"), [&](const Picture& p) {
        answeredOn = std::this_thread::get_id();
        got = p;
    });
    int framesWhileDecoding = 0;
    ASSERT_TRUE(pollUntil([&] {
        if (decoding && !got) ++framesWhileDecoding;
        return got.has_value();
    }));
    EXPECT_TRUE(got->valid());
    EXPECT_NE(decodedOn, std::this_thread::get_id());
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_GT(framesWhileDecoding, 10) << "the main loop waited for the decode";
    setPictureDecoder(&decodePngOrJpeg);
}

// A progressive JPEG of many scans is refused like a file too large; an ordinary one is not.
TEST(PictureCodec, AJpegOfTooManyScansIsRefused) {
    const std::string many = manyScanJpeg(64, 48);
    ASSERT_FALSE(many.empty());
    EXPECT_EQ(decodePngOrJpeg(many), nullptr);
    std::string why;
    EXPECT_EQ(decodePictureWithin(many, {kMaxPictureBytes, kMaxPictureSide}, &why), nullptr);
    EXPECT_EQ(why, "could not be decoded");
    const std::string ordinary = jpegBytes(64, 48, 0xff336699u, 80);
    EXPECT_NE(decodePngOrJpeg(ordinary), nullptr);
}

TEST(PictureDownload, DecodesTheBodyIntoPixelsAndRejectsGarbage) {
    setPictureDecoder(&decodePngOrJpeg);
    const std::string png = pngBytes(6, 4, 0xff0000ffu);  // opaque red
    LoopbackServer server([&](const LoopbackServer::Request& req) {
        LoopbackServer::Reply r;
        r.status = 200;
        r.body = req.target == "/pic.png" ? png : "not a picture";
        // The junk goes out with the same status and type as the picture, so its bytes alone can
        // make it fail.
        r.contentType = "image/png";
        return r;
    });
    // Empty means no answer yet; a failed decode must still call back, with a picture that is not
    // valid().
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
    setPictureDecoder(&decodePngOrJpeg);
    const std::string png = pngBytes(6, 4, 0xff0000ffu);
    const std::string jpeg = jpegBytes(20, 10, 0, 80);
    ASSERT_FALSE(jpeg.empty());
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
    EXPECT_EQ(decodePngOrJpeg(svg), nullptr);
    EXPECT_NE(decodePngOrJpeg(png), nullptr);
}

// The decoder's own answers: colours come out in memory order R, G, B, A whatever the format,
// a cut-off file gives nothing, and a written screenshot reads back the same.
TEST(PictureCodec, DecodesPngAndJpegAndRefusesCutFiles) {
    const std::string png = pngBytes(5, 3, 0x80ff0000u);  // half-transparent blue
    const std::string jpeg = jpegBytes(16, 8, 0xff0000ffu, 95);  // opaque red
    ASSERT_FALSE(jpeg.empty());
    auto p = decodePngOrJpeg(png);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::pair(p->width, p->height), std::pair(5, 3));
    EXPECT_EQ(p->rgba[14], 0x80ff0000u);
    auto j = decodePngOrJpeg(jpeg);
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(std::pair(j->width, j->height), std::pair(16, 8));
    const uint32_t px = j->rgba[0];
    EXPECT_GT(px & 0xff, 0xf0u) << std::hex << px;           // red
    EXPECT_LT((px >> 8) & 0xff, 0x10u) << std::hex << px;    // no green
    EXPECT_EQ(px >> 24, 0xffu) << std::hex << px;            // opaque
    for (const std::string& cut : {png.substr(0, png.size() / 2), jpeg.substr(0, 40), png.substr(0, 8), std::string("GIF89a")})
        EXPECT_EQ(decodePngOrJpeg(cut), nullptr) << cut.size();

    const uint32_t argb[6] = {0xff112233u, 0x80445566u, 0x00000000u, 0xffffffffu, 0xff00ff00u, 0x7f0000ffu};
    const std::string path = testing::TempDir() + "mindi_codec_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(writePng(path, 3, 2, argb));
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    ASSERT_NE(rw, nullptr);
    std::string bytes(size_t(SDL_RWsize(rw)), '\0');
    SDL_RWread(rw, bytes.data(), 1, bytes.size());
    SDL_RWclose(rw);
    std::remove(path.c_str());
    auto back = decodePngOrJpeg(bytes);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->rgba.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        // ARGB in, ABGR (R, G, B, A in memory) out.
        const uint32_t a = argb[i];
        const uint32_t want = (a & 0xff00ff00u) | ((a >> 16) & 0xffu) | ((a & 0xffu) << 16);
        if ((a >> 24) == 0) EXPECT_EQ(back->rgba[i] >> 24, 0u) << i;
        else EXPECT_EQ(back->rgba[i], want) << i;
    }
}
