#include "platform/picture_codec.h"

#include <png.h>
// libjpeg's header needs FILE and size_t declared first.
#include <cstdio>
#include <cstddef>
#include <jpeglib.h>

#include <chrono>
#include <csetjmp>
#include <cstring>

#include "platform/named_file.h"
#include "platform/ui.h"

namespace engine {

namespace {

// Callers ask their own limits from the header first; this only keeps a hostile file from
// making the decoder reserve gigabytes when one does not.
constexpr size_t kMaxSide = 16384;
// The bound is inclusive: 16384 x 16384 passes, which at four bytes a pixel is already 1 GiB,
// while 16385 on either side fails.
bool sidesAcceptable(size_t w, size_t h) { return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide; }

std::shared_ptr<PixelImage> decodePng(const std::string& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return nullptr;
    if (!sidesAcceptable(png.width, png.height)) {
        // The begin call has allocated reader state behind png, so an exit before the finish call
        // has to release it.
        png_image_free(&png);
        return nullptr;
    }
    png.format = PNG_FORMAT_RGBA;  // memory order R, G, B, A
    auto img = std::make_shared<PixelImage>();
    img->width = int(png.width);
    img->height = int(png.height);
    img->rgba.resize(size_t(png.width) * png.height);
    if (!png_image_finish_read(&png, nullptr, img->rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return nullptr;
    }
    return img;
}

// mgr stays the first member: libjpeg hands back a pointer to it, and jpegFail casts that to the
// whole JpegError to reach jump.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so this jumps back to the setjmp in
// decodeJpegInto, which cleans up and reports false.
void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpegQuiet(j_common_ptr) {}

// Called by the decoder as it works through the scans: past the bounds it is stopped.
struct JpegBudget {
    jpeg_progress_mgr mgr;
    std::chrono::steady_clock::time_point deadline;
};

void jpegProgress(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* budget = reinterpret_cast<JpegBudget*>(common->progress);
    if (info->input_scan_number > kMaxJpegScans || std::chrono::steady_clock::now() > budget->deadline)
        jpegFail(common);
}

// Only plain data lives across the jump: the pixels are in an object made before it.
bool decodeJpegInto(const std::string& bytes, PixelImage* img) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.output_message = jpegQuiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    JpegBudget budget;
    budget.mgr.progress_monitor = jpegProgress;
    budget.deadline = std::chrono::steady_clock::now() +
                      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(kMaxDecodeSeconds));
    info.progress = &budget.mgr;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !sidesAcceptable(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    img->width = int(info.output_width);
    img->height = int(info.output_height);
    img->rgba.resize(size_t(info.output_width) * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(img->rgba.data() + size_t(info.output_scanline) * info.output_width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

std::shared_ptr<PixelImage> decodePngOrJpeg(const std::string& bytes) {
    static const unsigned char pngMagic[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngMagic, 8) == 0) return decodePng(bytes);
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8 &&
        static_cast<unsigned char>(bytes[2]) == 0xFF) {
        auto img = std::make_shared<PixelImage>();
        if (!decodeJpegInto(bytes, img.get())) return nullptr;
        return img;
    }
    return nullptr;
}

bool writePng(const std::string& path, int width, int height, const uint32_t* argb, std::string* why) {
    std::string ignored;
    if (!why) why = &ignored;
    // Encoded in memory first: libpng's own file writer removes the file it was given when a
    // write fails, whatever that file was.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(width);
    png.height = png_uint_32(height);
    png.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    std::string bytes;
    bool ok = png_image_write_to_memory(&png, nullptr, &size, 0, argb, 0, nullptr) != 0;
    if (ok) {
        bytes.resize(size);
        ok = png_image_write_to_memory(&png, bytes.data(), &size, 0, argb, 0, nullptr) != 0;
        bytes.resize(size);
    }
    if (!ok) *why = png.message;
    png_image_free(&png);
    return ok && writeNamedFile(path, bytes, why);
}

} // namespace engine
