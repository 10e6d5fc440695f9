/*
 * Tells a PNG from a JPEG by the leading bytes and reads width and height from the header, without
 * decoding pixels. checkPicture tests the byte limit first, then hands over to the checker for
 * that format, and both checkers end in one shared size test. A refused picture comes back as text
 * in the variant, while a failed hash or random source throws.
 */
#include "server/picture.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include <gnutls/crypto.h>

namespace server {
namespace {

// The caller makes sure that at + 3 is inside b. Going through uint8_t stops a byte such as 0x89
// from being sign-extended over the higher ones; 00 00 02 00 gives 512.
std::uint32_t be32(std::string_view b, std::size_t at) {
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint32_t(std::uint8_t(b[at + 3]));
}

unsigned be16(std::string_view b, std::size_t at) {
    return (unsigned(std::uint8_t(b[at])) << 8) | unsigned(std::uint8_t(b[at + 1]));
}

std::variant<PictureInfo, std::string> sized(PictureInfo info) {
    if (info.width <= 0 || info.height <= 0) return std::string("picture has no size");
    if (info.width > kMaxPictureSide || info.height > kMaxPictureSide) {
        return std::string("picture is larger than 512 px a side");
    }
    return info;
}

std::variant<PictureInfo, std::string> checkPng(std::string_view b) {
    // The first chunk must be IHDR: length 13, then width and height.
    if (b.size() < 8 + 8 + 13 + 4 || be32(b, 8) != 13 || b.substr(12, 4) != "IHDR") {
        return std::string("broken PNG header");
    }
    // The length test above covers signature 8, chunk length and type 8, data 13 and checksum 4,
    // 33 bytes in all, so both reads stay inside b.
    const std::uint32_t w = be32(b, 16);
    const std::uint32_t h = be32(b, 20);
    // Caught before the cast to int, where 0xFFFFFFFF would turn negative and be reported as
    // having no size.
    if (w > 1u << 30 || h > 1u << 30) return std::string("picture is larger than 512 px a side");
    return sized({"image/png", "png", int(w), int(h)});
}

std::variant<PictureInfo, std::string> checkJpeg(std::string_view b) {
    // Walk the marker segments to the first start-of-frame, which holds the size.
    std::size_t at = 2;
    while (at + 4 <= b.size()) {
        if (std::uint8_t(b[at]) != 0xFF) return std::string("broken JPEG marker");
        const std::uint8_t marker = std::uint8_t(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            // Step one byte, not two: the second 0xFF may itself be the prefix of the real marker.
            ++at;
            continue;
        }
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // end of image or scan before any frame
        // The length counts its own two bytes but not the marker, so a length of 16 moves at on by
        // 18.
        const unsigned length = be16(b, at + 2);
        if (length < 2 || at + 2 + length > b.size()) return std::string("broken JPEG segment");
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8) return std::string("broken JPEG frame");
            // Height is stored before width, after the length and one precision byte.
            return sized({"image/jpeg", "jpg", int(be16(b, at + 7)), int(be16(b, at + 5))});
        }
        at += 2 + length;
    }
    return std::string("JPEG without a frame header");
}

}  // namespace

std::variant<PictureInfo, std::string> checkPicture(std::string_view bytes) {
    if (bytes.size() > kMaxPictureBytes) return std::string("picture is larger than 256 KiB");
    constexpr std::string_view png("\x89PNG\r\n\x1a\n", 8);
    if (bytes.substr(0, png.size()) == png) return checkPng(bytes);
    if (bytes.size() >= 3 && std::uint8_t(bytes[0]) == 0xFF && std::uint8_t(bytes[1]) == 0xD8 &&
        std::uint8_t(bytes[2]) == 0xFF) {
        return checkJpeg(bytes);
    }
    return std::string("not a PNG or JPEG picture");
}

std::string extensionOf(std::string_view mime) { return mime == "image/jpeg" ? "jpg" : "png"; }

std::string sha256Hex(std::string_view data) {
    std::array<unsigned char, 32> digest{};
    if (gnutls_hash_fast(GNUTLS_DIG_SHA256, data.data(), data.size(), digest.data()) != 0) {
        throw std::runtime_error("sha256 failed");
    }
    static constexpr char hex[] = "0123456789abcdef";
    std::string out(64, '0');
    for (std::size_t i = 0; i < digest.size(); ++i) {
        out[2 * i] = hex[digest[i] >> 4];
        out[2 * i + 1] = hex[digest[i] & 15];
    }
    return out;
}

void randomBytes(void* out, std::size_t size) {
    auto* p = static_cast<unsigned char*>(out);
    while (size > 0) {
        // The kernel may hand over fewer bytes than asked, so the loop goes on from where the last
        // call stopped.
        const ssize_t n = getrandom(p, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random bytes");
        }
        p += n;
        size -= std::size_t(n);
    }
}

std::int64_t randomKey() {
    std::uint64_t v = 0;
    randomBytes(&v, sizeof v);
    // Shifting before the cast clears the sign bit; all ones becomes 2^63 - 1.
    return std::int64_t(v >> 1);
}

}  // namespace server
