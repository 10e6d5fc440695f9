// Picture checks and hashing for mindi-server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace server {

inline constexpr std::size_t kMaxPictureBytes = 256 * 1024;
inline constexpr int kMaxPictureSide = 512;

struct PictureInfo {
    std::string mime;       // "image/png" or "image/jpeg"
    std::string extension;  // "png" or "jpg"
    int width = 0;
    int height = 0;
};

// A PNG or JPEG, at most 256 KiB and 512 px a side, that decodes whole; otherwise why not.
std::variant<PictureInfo, std::string> checkPicture(std::string_view bytes);

std::string extensionOf(std::string_view mime);

std::string sha256Hex(std::string_view data);

// Bytes from the kernel's random source; throws when it fails.
void randomBytes(void* out, std::size_t size);
std::int64_t randomKey();  // uniform in [0, 2^63)
// `bytes` random bytes in lower-case hex (a secret's text form).
std::string randomHex(std::size_t bytes);

}  // namespace server
