#pragma once
// Where the desktop window was: kept between runs as "x,y,w,h" (screen coordinates, the window's
// inside), and checked against the displays before it is used again.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct WindowPlace {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowPlace&) const = default;
};

// The smallest and largest window a stored place may ask for.
inline constexpr int kMinWindowW = 320, kMinWindowH = 180;
inline constexpr int kMaxWindowSide = 16384;

// "x,y,w,h" with optional blanks; nothing for any other text or a size out of range.
std::optional<WindowPlace> parseWindowPlace(std::string_view text);
std::string formatWindowPlace(const WindowPlace& place);

// Whether enough of the window lies on one display to be seen and dragged: at least 64 x 32
// pixels of it (all of it, when smaller) inside one display's bounds. A place left by a display
// that is no longer there fails and the window opens centred instead.
bool placeOnSomeDisplay(const WindowPlace& place, std::span<const WindowPlace> displays);

} // namespace engine
