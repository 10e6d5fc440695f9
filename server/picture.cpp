/*
 * Decides whether bytes are an acceptable PNG or JPEG, and supplies hashing and random values.
 * checkPicture() goes from cheap to costly: total size, signature, dimensions read by hand from
 * the header, then a full decode by libpng or libjpeg whose pixels are thrown away. Each stage can
 * end the check with a message, and success returns the type and size found in the header. The
 * hash and random functions keep no state and throw on failure.
 */
#include "server/picture.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>

#include <gnutls/crypto.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace server {
namespace {

// The caller makes sure that four bytes are there. Each goes through uint8_t first, because a
// signed char such as 0x89 would otherwise spread its sign bit over the higher bytes. 00 00 02 00
// gives 512.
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
    // Eight bytes of signature, four of length and four of chunk type put the width at 16 and the
    // height at 20.
    const std::uint32_t w = be32(b, 16);
    const std::uint32_t h = be32(b, 20);
    // Compared while still unsigned: a huge value cast to int could turn negative and be reported
    // as having no size.
    if (w > 1u << 30 || h > 1u << 30) return std::string("picture is larger than 512 px a side");
    return sized({"image/png", "png", int(w), int(h)});
}

std::variant<PictureInfo, std::string> checkJpeg(std::string_view b) {
    // Walk the marker segments to the first start-of-frame, which holds the size.
    std::size_t at = 2;
    // Four bytes are enough for a marker and its length, so the reads in the loop stay inside the
    // data.
    while (at + 4 <= b.size()) {
        if (std::uint8_t(b[at]) != 0xFF) return std::string("broken JPEG marker");
        const std::uint8_t marker = std::uint8_t(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone. Taking the next two bytes for a length would lose the segment
        // boundaries.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) break;  // end of image or scan before any frame
        const unsigned length = be16(b, at + 2);
        // The length counts its own two bytes but not the marker. A segment at 2 with length 16 is
        // followed by the next marker at 20.
        if (length < 2 || at + 2 + length > b.size()) return std::string("broken JPEG segment");
        // C4, C8 and CC lie in the frame range but do not start a frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8) return std::string("broken JPEG frame");
            // After marker, length and one byte of precision come the height at 5 and the width at
            // 7.
            return sized({"image/jpeg", "jpg", int(be16(b, at + 7)), int(be16(b, at + 5))});
        }
        at += 2 + length;
    }
    return std::string("JPEG without a frame header");
}

// Whole decodes, so a picture cut short or with garbage inside is refused rather than stored and
// served for a year. Both libraries report errors by longjmp, so these keep to plain C objects.
constexpr int kMaxJpegScans = 64;  // a progressive JPEG of thousands of tiny scans costs seconds to decode

// Shared by the read and error callbacks: the input with the position reached, and the text of the
// first error.
struct PngRead {
    const unsigned char* data;
    std::size_t size;
    std::size_t at;
    png_bytep row;  // here rather than in the decoding frame, which longjmp leaves unreliable
    char why[160];
};

// Returns null on success. A message may point into in.why, so it must be used while in is alive.
const char* decodePng(std::string_view bytes, PngRead& in) {
    in = PngRead{reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0, nullptr, {}};
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, &in,
        [](png_structp p, png_const_charp message) {
            auto* r = static_cast<PngRead*>(png_get_error_ptr(p));
            std::snprintf(r->why, sizeof r->why, "broken PNG: %s", message);
            // libpng does not allow its error handler to return, so this jumps to the cleanup
            // below.
            png_longjmp(p, 1);
        },
        [](png_structp, png_const_charp) {});
    if (png == nullptr) return "out of memory";
    png_infop info = png_create_info_struct(png);
    // Reached directly if the info struct is missing, or again by a jump from any later libpng
    // error. The row may still be null then, which png_free accepts.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_free(png, in.row);
        png_destroy_read_struct(&png, &info, nullptr);
        return in.why[0] != '\0' ? in.why : "broken PNG";
    }
    png_set_read_fn(png, &in, [](png_structp p, png_bytep out, png_size_t n) {
        auto* r = static_cast<PngRead*>(png_get_io_ptr(p));
        // Since at never passes size, the subtraction cannot wrap, while at + n might.
        if (r->size - r->at < n) png_error(p, "the file ends early");
        std::memcpy(out, r->data + r->at, n);
        r->at += n;
    });
    // Set before png_read_info, so that the limits already hold when the header is parsed.
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(png, kMaxPictureBytes * 4);
    png_set_chunk_cache_max(png, 64);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    const int passes = png_set_interlace_handling(png);
    // Must follow the transformations and precede png_get_rowbytes: expanded rows are longer,
    // eight 1-bit grey pixels growing from one byte to eight, and the buffer has to fit them.
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    in.row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
    // An interlaced picture takes seven passes. One row buffer serves them all because the pixels
    // are not kept.
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, in.row, nullptr);
    }
    png_read_end(png, nullptr);  // through IEND, checking every chunk's CRC on the way
    png_free(png, in.row);
    png_destroy_read_struct(&png, &info, nullptr);
    return nullptr;
}

// base has to stay the first member: libjpeg passes back a pointer to it, which the handlers cast
// to the whole struct.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char why[JMSG_LENGTH_MAX + 16];
};

// As with decodePng(), null means success and a message may live in errors.
const char* decodeJpeg(std::string_view bytes, JpegErrors& errors) {
    jpeg_decompress_struct cinfo{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.why[0] = '\0';
    errors.base.error_exit = [](j_common_ptr c) {
        auto* e = reinterpret_cast<JpegErrors*>(c->err);
        char message[JMSG_LENGTH_MAX];
        c->err->format_message(c, message);
        std::snprintf(e->why, sizeof e->why, "broken JPEG: %s", message);
        std::longjmp(e->jump, 1);
    };
    // A warning is damage in the data (extraneous bytes, an early end): refused like an error.
    errors.base.emit_message = [](j_common_ptr c, int level) {
        // Negative levels are warnings; trace messages are ignored.
        if (level < 0) c->err->error_exit(c);
    };
    jpeg_progress_mgr progress{};
    progress.progress_monitor = [](j_common_ptr c) {
        auto* d = reinterpret_cast<j_decompress_ptr>(c);
        if (d->input_scan_number > kMaxJpegScans) {
            auto* e = reinterpret_cast<JpegErrors*>(c->err);
            std::snprintf(e->why, sizeof e->why, "JPEG has more than %d scans", kMaxJpegScans);
            std::longjmp(e->jump, 1);
        }
    };
    // Armed before the first call that can fail. cinfo starts zeroed, so destroying it is harmless
    // even if creation did not finish.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return errors.why[0] != '\0' ? errors.why : "broken JPEG";
    }
    jpeg_create_decompress(&cinfo);
    // Assigned after jpeg_create_decompress, which clears the struct apart from its error handler.
    cinfo.progress = &progress;
    cinfo.mem->max_memory_to_use = 16L << 20;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Comes before jpeg_start_decompress, which allocates according to the picture's size.
    if (cinfo.image_width > unsigned(kMaxPictureSide) || cinfo.image_height > unsigned(kMaxPictureSide)) {
        jpeg_destroy_decompress(&cinfo);
        return "picture is larger than 512 px a side";
    }
    jpeg_start_decompress(&cinfo);
    // Allocated from the image pool, so destroying cinfo frees it on the error path too.
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                     cinfo.output_width * JDIMENSION(cinfo.output_components), 1);
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, row, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
}

// The header's answer, kept only when the whole picture decodes.
std::variant<PictureInfo, std::string> decoded(std::variant<PictureInfo, std::string> header, std::string_view bytes) {
    const PictureInfo* info = std::get_if<PictureInfo>(&header);
    if (info == nullptr) return header;
    const char* why = nullptr;
    if (info->mime == "image/png") {
        PngRead in{};
        why = decodePng(bytes, in);
        // Copied while in still exists, since why may point into it; the JPEG branch does the same
        // with errors.
        if (why != nullptr) return std::string(why);
    } else {
        JpegErrors errors{};
        why = decodeJpeg(bytes, errors);
        if (why != nullptr) return std::string(why);
    }
    return header;
}

}  // namespace

std::variant<PictureInfo, std::string> checkPicture(std::string_view bytes) {
    if (bytes.size() > kMaxPictureBytes) return std::string("picture is larger than 256 KiB");
    constexpr std::string_view png("\x89PNG\r\n\x1a\n", 8);
    // substr stops at the end of the data, so shorter input simply compares unequal.
    if (bytes.substr(0, png.size()) == png) return decoded(checkPng(bytes), bytes);
    if (bytes.size() >= 3 && std::uint8_t(bytes[0]) == 0xFF && std::uint8_t(bytes[1]) == 0xD8 &&
        std::uint8_t(bytes[2]) == 0xFF) {
        return decoded(checkJpeg(bytes), bytes);
    }
    return std::string("not a PNG or JPEG picture");
}

std::string extensionOf(std::string_view mime) { return mime == "image/jpeg" ? "jpg" : "png"; }

// Gives 64 lower-case digits, high half of each byte first: 0xAF becomes "af".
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

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on
// from where it stopped.
void randomBytes(void* out, std::size_t size) {
    auto* p = static_cast<unsigned char*>(out);
    while (size > 0) {
        const ssize_t n = getrandom(p, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random bytes");
        }
        p += n;
        size -= std::size_t(n);
    }
}

// The result has two digits per byte, so 16 bytes give 32.
std::string randomHex(std::size_t bytes) {
    std::string raw(bytes, '\0');
    randomBytes(raw.data(), raw.size());
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes * 2);
    for (unsigned char b : raw) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}

std::int64_t randomKey() {
    std::uint64_t v = 0;
    randomBytes(&v, sizeof v);
    // Dropping one bit keeps the key between 0 and 2^63 - 1, never negative.
    return std::int64_t(v >> 1);
}

}  // namespace server
