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
// Nor has it sides of thousands of pixels: a small file can claim a huge picture.
inline constexpr int kMaxPictureSide = 4096;

// Width and height from a PNG or JPEG header, without decoding; false for anything else.
bool pictureHeaderSize(const std::string& bytes, int& width, int& height);

// Bounds on what a picture may cost before it is decoded; 0 means no bound of our own.
struct PictureLimits {
    size_t maxBytes = 0;
    int maxSide = 0;
};
// Decodes within the limits: PNG or JPEG only, sides read from the header first, so a small
// file that would unpack into a huge picture is refused. Null with `why` set when refused.
std::shared_ptr<PixelImage> decodePictureWithin(const std::string& bytes, const PictureLimits& limits,
                                                std::string* why = nullptr);

// The same off the main thread: the decode runs on a worker of its own, and `done` gets the
// pixels (or null and why) on the main thread in a later frame, unless `owner` has gone by then.
// The decoder in use when it is called is the one used.
using DecodeDone = std::function<void(std::shared_ptr<PixelImage> pixels, const std::string& why)>;
void decodePictureAsync(std::string bytes, const PictureLimits& limits, DecodeDone done,
                        std::weak_ptr<const void> owner = {});

// Downloads a picture and hands it over as a texture-backed Picture, on the main thread; it is
// decoded off it.
// A failed download or an undecodable body gives an invalid Picture. Dropped when the owner dies.
// Without limits of its own: kMaxPictureBytes and kMaxPictureSide.
void downloadPicture(const std::string& url, std::function<void(const Picture&)> done,
                     std::weak_ptr<const void> owner = {});
// The same, refusing (invalid Picture, one log line) what goes over the limits.
void downloadPicture(const std::string& url, const PictureLimits& limits, std::function<void(const Picture&)> done,
                     std::weak_ptr<const void> owner = {});

} // namespace engine
