// Display names as mindi-server stores and serves them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

inline constexpr std::size_t kMaxNameChars = 32;  // a seat label holds about this many at its smallest size

// The name without control, format (bidi overrides, zero-width joiners and the like) or line
// separator characters, cut to kMaxNameChars characters, broken UTF-8 replaced, spaces trimmed.
std::string displayName(std::string_view raw);

}  // namespace server
