/*
 * Downloads pictures and turns their bytes into pixels under size limits, leaving the decoding
 * itself to a function installed at run time. A downloaded body goes to decodePictureAsync, which
 * decodes on a detached worker, while a zero-delay call on the main thread renews itself until the
 * worker reports that it has finished and then runs the callback. The limits are held against the
 * header before the decoder runs and against the pixels after it. The decoder sits in one unlocked
 * slot and is copied into each job by the calling thread, so the worker does not read the slot.
 */
#include "platform/picture_download.h"

#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>

#include "platform/http.h"
#include "platform/log.h"
#include "platform/tween.h"

namespace engine {

namespace {
PictureDecoder& decoderSlot() {
    static PictureDecoder d;
    return d;
}

// Most significant byte first: 0x01 0x00 with bytes = 2 gives 256. The caller must have checked
// that at + bytes lies within b.
uint32_t bigEndian(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + size_t(i)]);
    return v;
}

// IHDR comes first in a PNG, so the sides sit at fixed places: 8 signature bytes, a 4 byte length,
// the name at 12, width at 16, height at 20; hence the 24 byte minimum.
bool pngSize(const std::string& b, int& w, int& h) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (b.size() < 24 || b.compare(0, 8, kSignature, 8) != 0 || b.compare(12, 4, "IHDR") != 0) return false;
    w = int(bigEndian(b, 16, 4) & 0x7fffffff);
    h = int(bigEndian(b, 20, 4) & 0x7fffffff);
    return true;
}

// Walks the segments after the FF D8 start. Each has a two byte length that counts itself but not
// the marker: a segment of length 16 at offset 2 leads to 2 + 2 + 16 = 20.
bool jpegSize(const std::string& b, int& w, int& h) {
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return false;
        const unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) { ++at; continue; }  // fill byte
        // These markers stand alone, with no length field to read.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { at += 2; continue; }
        const size_t length = bigEndian(b, at + 2, 2);
        if (length < 2) return false;
        // Start of frame (every kind but DHT, JPG and DAC) carries the sides.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Length (2), precision (1), height (2) and width (2) follow the marker, so height
            // comes first.
            if (at + 9 > b.size()) return false;
            h = int(bigEndian(b, at + 5, 2));
            w = int(bigEndian(b, at + 7, 2));
            return true;
        }
        if (marker == 0xDA) return false;  // image data before any frame header
        at += 2 + length;
    }
    return false;
}
} // namespace

void setPictureDecoder(PictureDecoder decoder) { decoderSlot() = std::move(decoder); }

std::shared_ptr<PixelImage> decodePicture(const std::string& bytes) {
    if (bytes.empty() || !decoderSlot()) return nullptr;
    return decoderSlot()(bytes);
}

bool pictureHeaderSize(const std::string& bytes, int& width, int& height) {
    return pngSize(bytes, width, height) || jpegSize(bytes, width, height);
}

namespace {
// Cheapest checks first, so a refused file has cost no pixel memory. A size equal to a limit still
// passes.
std::shared_ptr<PixelImage> decodeWithin(const std::string& bytes, const PictureLimits& limits,
                                         const PictureDecoder& decoder, std::string* why) {
    auto refuse = [&](std::string reason) -> std::shared_ptr<PixelImage> {
        if (why) *why = std::move(reason);
        return nullptr;
    };
    if (limits.maxBytes > 0 && bytes.size() > limits.maxBytes)
        return refuse("larger than " + std::to_string(limits.maxBytes) + " bytes");
    int w = 0, h = 0;
    if (!pictureHeaderSize(bytes, w, h)) return refuse("not a PNG or JPEG picture");
    if (w <= 0 || h <= 0) return refuse("a picture without pixels");
    if (limits.maxSide > 0 && (w > limits.maxSide || h > limits.maxSide))
        return refuse(std::to_string(w) + " x " + std::to_string(h) + " px, over " + std::to_string(limits.maxSide) +
                      " px");
    auto pixels = bytes.empty() || !decoder ? nullptr : decoder(bytes);
    if (!pixels) return refuse("could not be decoded");
    // The header promised one size; a decoder that made another is not trusted either.
    if (limits.maxSide > 0 && (pixels->width > limits.maxSide || pixels->height > limits.maxSide))
        return refuse("decoded over " + std::to_string(limits.maxSide) + " px");
    return pixels;
}


// Shared by the worker and the main thread. The worker fills pixels and why before it sets
// finished, and they are read only once that is seen, so they need no lock.
struct DecodeJob {
    std::shared_ptr<PixelImage> pixels;
    std::string why;
    std::atomic<bool> finished{false};
};

// Looks in once a frame, on the main thread, until the worker has finished.
void deliverWhenDecoded(std::shared_ptr<DecodeJob> job, DecodeDone done, std::weak_ptr<const void> owner,
                        bool owned) {
    Tweens::delayedCall(0, [job = std::move(job), done = std::move(done), owner = std::move(owner), owned]() mutable {
        if (!job->finished.load(std::memory_order_acquire)) {
            deliverWhenDecoded(std::move(job), std::move(done), std::move(owner), owned);
            return;
        }
        // An empty weak_ptr also counts as expired, so without the flag a call made with no owner
        // would never be answered.
        if (owned && owner.expired()) return;
        if (done) done(std::move(job->pixels), job->why);
    })->setUnscaled();
}
} // namespace

std::shared_ptr<PixelImage> decodePictureWithin(const std::string& bytes, const PictureLimits& limits,
                                                std::string* why) {
    return decodeWithin(bytes, limits, decoderSlot(), why);
}

void decodePictureAsync(std::string bytes, const PictureLimits& limits, DecodeDone done,
                        std::weak_ptr<const void> owner) {
    // Ordering by owner tells a weak_ptr that never had an owner from one whose owner has already
    // died; expired() is true for both.
    const bool owned = owner.owner_before(std::weak_ptr<const void>{}) || std::weak_ptr<const void>{}.owner_before(owner);
    auto job = std::make_shared<DecodeJob>();
    // A decode can take a while (a large progressive JPEG): never on the thread that draws.
    auto work = [job, bytes = std::move(bytes), limits, decoder = decoderSlot()] {
        job->pixels = decodeWithin(bytes, limits, decoder, &job->why);
        job->finished.store(true, std::memory_order_release);
    };
    try {
        // The thread gets a copy of work, so the catch below still has the bytes to decode.
        std::thread(work).detach();
    } catch (const std::system_error&) {
        work();  // no thread to be had: decoded here rather than not at all
    }
    deliverWhenDecoded(std::move(job), std::move(done), std::move(owner), owned);
}

void downloadPicture(const std::string& url, std::function<void(const Picture&)> done,
                     std::weak_ptr<const void> owner) {
    downloadPicture(url, PictureLimits{kMaxPictureBytes, kMaxPictureSide}, std::move(done), std::move(owner));
}

void downloadPicture(const std::string& url, const PictureLimits& limits, std::function<void(const Picture&)> done,
                     std::weak_ptr<const void> owner) {
    HttpRequestOptions options;
    options.maxBodyBytes = limits.maxBytes;
    Http::instance().get(
        url, options,
        [done = std::move(done), limits, owner](const HttpResult& r) {
            if (r.ok) {
                // The owner goes to both the request and the decode, since it may die during
                // either.
                decodePictureAsync(
                    r.body, limits,
                    [done](std::shared_ptr<PixelImage> pixels, const std::string& why) {
                        if (!pixels) Log::write("Picture download refused: " + why);
                        Picture p;
                        p.pixels = std::move(pixels);
                        if (done) done(p);
                    },
                    owner);
                return;
            }
            if (r.tooLarge)
                Log::write("Picture download refused: larger than " + std::to_string(limits.maxBytes) + " bytes");
            if (done) done(Picture{});
        },
        owner);
}

} // namespace engine
