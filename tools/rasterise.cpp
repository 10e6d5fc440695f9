// Build-time rasteriser: the SVG art in assets/ is the source, the game reads only the raster
// files this program writes (through SDL2_image's nanosvg, so they look exactly as the SVG always
// drew). They are uncompressed BMP, which SDL itself reads: with the texture made from it, a
// lobby's worth of pictures is in after about 18 ms against 49 ms from PNG.
//
//   mindi_rasterise IN.svg OUT_BASE LINE_FILE NAME [WxH ...]
//       writes OUT_BASE.bmp at the picture's own size and OUT_BASE@WxH.bmp, exactly W x H pixels,
//       for every extra size,
//       and LINE_FILE with the picture's line of the manifest: "NAME natW natH [WxH ...]".
//   mindi_rasterise --join MANIFEST LINE_FILE...
//       gathers the lines into the manifest the game reads at start (assets/pictures.txt).
//
// Pictures with no transparent pixel are written without an alpha channel (24 bits a pixel): the
// game then draws them without blending. The others are 32-bit ARGB, the renderer's own format.
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool opaque(SDL_Surface* s) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!c) return false;
    bool all = true;
    for (int y = 0; y < c->h && all; ++y) {
        const auto* row = static_cast<const Uint8*>(c->pixels) + y * c->pitch;
        for (int x = 0; x < c->w; ++x)
            if (row[x * 4 + 3] != 255) { all = false; break; }
    }
    SDL_FreeSurface(c);
    return all;
}

bool save(SDL_Surface* s, const std::string& path) {
    SDL_Surface* out = SDL_ConvertSurfaceFormat(s, opaque(s) ? SDL_PIXELFORMAT_BGR24 : SDL_PIXELFORMAT_ARGB8888, 0);
    if (!out) return false;
    // Written beside and renamed, so an interrupted build never leaves half a picture.
    const std::string tmp = path + ".tmp";
    bool ok = SDL_SaveBMP(out, tmp.c_str()) == 0 && std::rename(tmp.c_str(), path.c_str()) == 0;
    SDL_FreeSurface(out);
    if (!ok) {
        std::fprintf(stderr, "mindi_rasterise: cannot write %s: %s\n", path.c_str(), SDL_GetError());
        std::remove(tmp.c_str());
    }
    return ok;
}

int join(int argc, char** argv) {
    std::ostringstream all;
    all << "# picture natural-width natural-height [extra sizes]; written by the build\n";
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i]);
        std::string line;
        if (!std::getline(in, line)) {
            std::fprintf(stderr, "mindi_rasterise: no line in %s\n", argv[i]);
            return 1;
        }
        all << line << '\n';
    }
    std::ofstream out(argv[2], std::ios::trunc);
    out << all.str();
    return out.good() ? 0 : 1;
}

int rasterise(int argc, char** argv) {
    const std::string in = argv[1], base = argv[2], lineFile = argv[3], name = argv[4];
    SDL_Surface* natural = IMG_Load(in.c_str());
    if (!natural) {
        std::fprintf(stderr, "mindi_rasterise: cannot read %s: %s\n", in.c_str(), IMG_GetError());
        return 1;
    }
    std::ostringstream line;
    const int natW = natural->w, natH = natural->h;
    line << name << ' ' << natW << ' ' << natH;
    bool ok = save(natural, base + ".bmp");
    SDL_FreeSurface(natural);
    for (int i = 5; i < argc && ok; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
            std::fprintf(stderr, "mindi_rasterise: bad size %s for %s\n", argv[i], name.c_str());
            return 1;
        }
        // nanosvg scales both ways alike: rasterise to cover the box, then fit it exactly, so a
        // picture the scene stretches is built as drawn.
        const float scale = std::max(float(w) / float(natW), float(h) / float(natH));
        SDL_RWops* rw = SDL_RWFromFile(in.c_str(), "rb");
        SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, int(std::ceil(natW * scale)), int(std::ceil(natH * scale))) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (s && (s->w != w || s->h != h)) {
            SDL_Surface* exact = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, s->format->format);
            if (exact && SDL_SoftStretchLinear(s, nullptr, exact, nullptr) != 0) { SDL_FreeSurface(exact); exact = nullptr; }
            SDL_FreeSurface(s);
            s = exact;
        }
        if (!s) {
            std::fprintf(stderr, "mindi_rasterise: cannot rasterise %s at %s\n", in.c_str(), argv[i]);
            return 1;
        }
        ok = save(s, base + "@" + std::to_string(w) + "x" + std::to_string(h) + ".bmp");
        SDL_FreeSurface(s);
        line << ' ' << w << 'x' << h;
    }
    if (!ok) return 1;
    std::ofstream out(lineFile, std::ios::trunc);
    out << line.str() << '\n';
    return out.good() ? 0 : 1;
}

} // namespace

// --png IN.svg OUT.png W H: one PNG, for what is not the game's (the desktop's icon).
int png(char** argv) {
    SDL_RWops* rw = SDL_RWFromFile(argv[2], "rb");
    SDL_Surface* s = rw ? IMG_LoadSizedSVG_RW(rw, std::atoi(argv[4]), std::atoi(argv[5])) : nullptr;
    if (rw) SDL_RWclose(rw);
    bool ok = s && IMG_SavePNG(s, argv[3]) == 0;
    if (s) SDL_FreeSurface(s);
    if (!ok) std::fprintf(stderr, "mindi_rasterise: cannot make %s\n", argv[3]);
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--join") == 0) return join(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "--png") == 0) return png(argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: mindi_rasterise IN.svg OUT_BASE LINE_FILE NAME [WxH ...]\n"
                             "       mindi_rasterise --join MANIFEST LINE_FILE...\n");
        return 2;
    }
    return rasterise(argc, argv);
}
