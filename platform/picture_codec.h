#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

struct PixelImage;

// Downloaded pictures are PNG or JPEG: decoded with libpng and libjpeg, the two codecs the
// font stack maps anyway. Anything else (SVG above all, which would be rasterised) gives null.
std::shared_ptr<PixelImage> decodePngOrJpeg(const std::string& bytes);

// Writes `width` x `height` pixels of 0xAARRGGBB (memory order B, G, R, A) as a PNG file.
bool writePng(const std::string& path, int width, int height, const uint32_t* argb);

} // namespace engine
