#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

struct PixelImage;

// A progressive JPEG is decoded once per scan: a small file of many scans can keep the decoder
// busy for seconds. Past either bound it is given up, as a file too large would be.
inline constexpr int kMaxJpegScans = 64;
inline constexpr double kMaxDecodeSeconds = 2.0;

// Downloaded pictures are PNG or JPEG: decoded with libpng and libjpeg, the two codecs the
// font stack maps anyway. Anything else (SVG above all, which would be rasterised) gives null,
// and so does a JPEG past the bounds above.
std::shared_ptr<PixelImage> decodePngOrJpeg(const std::string& bytes);

// Writes `width` x `height` pixels of 0xAARRGGBB (memory order B, G, R, A) as a PNG file,
// replacing `path` whole (see writeNamedFile). False with the reason in `why`.
bool writePng(const std::string& path, int width, int height, const uint32_t* argb, std::string* why = nullptr);

} // namespace engine
