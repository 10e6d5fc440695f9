#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui.h"

namespace engine {

// Turns downloaded bytes (PNG, JPEG) into pixels; the SDL front end installs the decoder.
using PictureDecoder = std::function<std::shared_ptr<PixelImage>(const std::string& bytes)>;
void setPictureDecoder(PictureDecoder decoder);
std::shared_ptr<PixelImage> decodePicture(const std::string& bytes);

// A profile picture is a few hundred kilobytes at most; larger replies fail.
inline constexpr size_t kMaxPictureBytes = size_t{8} * 1024 * 1024;

// Downloads a picture and hands it over as a texture-backed Picture, on the main thread.
// A failed download or an undecodable body gives an invalid Picture. Dropped when the owner dies.
void downloadPicture(const std::string& url, std::function<void(const Picture&)> done,
                     std::weak_ptr<const void> owner = {});

} // namespace engine
