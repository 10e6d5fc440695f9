#pragma once
// What the SDL front end's pieces (the picture and text caches, the drawing) share.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/ui.h"

namespace engine {

// Every texture's content gets its own number: frames compare these, not pointers.
inline uint64_t nextTextureId() {
    static uint64_t next = 0;
    return ++next;
}

// A colour as the renderer takes it: each channel clamped, in 1/255.
inline SDL_Color toSdlColor(const Color& c) {
    return {Uint8(std::clamp(c.r, 0.f, 1.f) * 255), Uint8(std::clamp(c.g, 0.f, 1.f) * 255),
            Uint8(std::clamp(c.b, 0.f, 1.f) * 255), Uint8(std::clamp(c.a, 0.f, 1.f) * 255)};
}
inline bool sameColor(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

inline bool fileReadable(const std::string& path) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

} // namespace engine
