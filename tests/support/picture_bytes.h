#pragma once
// Real PNG and JPEG files of one colour, made in memory by SDL_image, for the picture paths
// (downloads, the photo picker, the table's profile pictures) to decode.
#include <SDL.h>
#include <SDL_image.h>

#include <cstddef>
#include <string>

namespace testsupport {

// abgr as SDL_PIXELFORMAT_ABGR8888 packs it: 0xff0000ff is opaque red.
inline std::string pictureBytes(int w, int h, Uint32 abgr, bool jpeg, int quality = 90) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    SDL_FillRect(s, nullptr, abgr);
    std::string out(std::size_t(w) * std::size_t(h) * 4 + 64 * 1024, '\0');
    SDL_RWops* rw = SDL_RWFromMem(out.data(), int(out.size()));
    const int status = jpeg ? IMG_SaveJPG_RW(s, rw, 0, quality) : IMG_SavePNG_RW(s, rw, 0);
    out.resize(status == 0 ? std::size_t(SDL_RWtell(rw)) : 0);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return out;
}

inline std::string pngBytes(int w, int h, Uint32 abgr = 0) { return pictureBytes(w, h, abgr, false); }
inline std::string jpegBytes(int w, int h, Uint32 abgr, int quality) { return pictureBytes(w, h, abgr, true, quality); }

} // namespace testsupport
