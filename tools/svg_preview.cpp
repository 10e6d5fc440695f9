// Renders SVG files through SDL2_image (the same nanosvg rasteriser the game
// uses) into one PNG contact sheet, so art can be checked exactly as it will
// look in the game.
//
// Build: g++ -O2 tools/svg_preview.cpp $(pkg-config --cflags --libs sdl2 SDL2_image) -o /tmp/svg_preview
// Use:   /tmp/svg_preview sheet.png CELL_W CELL_H COLUMNS a.svg b.svg ...
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Opens the file twice: the first load only supplies the natural size, the second rasterises at
// the fitted size, so the art is drawn from its vectors and not stretched from pixels. The caller
// frees the result; null means either step failed.
SDL_Surface* loadFitted(const char* path, int cellW, int cellH) {
    SDL_Surface* native = IMG_Load(path);
    if (native == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, IMG_GetError());
        return nullptr;
    }
    const float sx = static_cast<float>(cellW) / static_cast<float>(native->w);
    const float sy = static_cast<float>(cellH) / static_cast<float>(native->h);
    // The smaller ratio keeps the proportions and fits both sides: a 100x50 picture in a 200x200
    // cell gives 2 and 4, so it is drawn at 200x100.
    const float s = std::min(sx, sy);
    // The cast truncates, so a very thin picture could reach 0; one pixel is the least asked for.
    const int w = std::max(1, static_cast<int>(static_cast<float>(native->w) * s));
    const int h = std::max(1, static_cast<int>(static_cast<float>(native->h) * s));
    SDL_FreeSurface(native);
    SDL_RWops* rw = SDL_RWFromFile(path, "rb");
    if (rw == nullptr) return nullptr;
    SDL_Surface* sized = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return sized;
}

// The two greys show through wherever a picture is transparent.
void fillChecker(SDL_Surface* sheet) {
    const int tile = 16;
    for (int y = 0; y < sheet->h; y += tile) {
        for (int x = 0; x < sheet->w; x += tile) {
            const bool dark = ((x / tile) + (y / tile)) % 2 == 0;
            SDL_Rect r{x, y, tile, tile};
            SDL_FillRect(sheet, &r, dark ? SDL_MapRGB(sheet->format, 90, 90, 100)
                                         : SDL_MapRGB(sheet->format, 120, 120, 130));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s out.png cellW cellH columns files...\n", argv[0]);
        return 2;
    }
    const int cellW = std::atoi(argv[2]);
    const int cellH = std::atoi(argv[3]);
    // A zero or non-numeric argument becomes 1, since the row count and the cell positions divide
    // by this.
    const int columns = std::max(1, std::atoi(argv[4]));
    const int count = argc - 5;
    // Rounds up, so a part-filled last row gets its space: 7 files in 3 columns make 9 / 3 = 3
    // rows.
    const int rows = (count + columns - 1) / columns;
    const int pad = 8;
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(
        0, columns * (cellW + pad) + pad, rows * (cellH + pad) + pad, 32, SDL_PIXELFORMAT_RGBA32);
    if (sheet == nullptr) return 1;
    fillChecker(sheet);
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        SDL_Surface* img = loadFitted(argv[5 + i], cellW, cellH);
        if (img == nullptr) {
            // The cell stays empty and later pictures keep their places; the sheet is still saved,
            // but the exit code becomes 1.
            ++failures;
            continue;
        }
        SDL_SetSurfaceBlendMode(img, SDL_BLENDMODE_BLEND);
        const int col = i % columns;
        const int row = i / columns;
        // Half the leftover space on each axis centres the picture in its cell.
        SDL_Rect dst{pad + col * (cellW + pad) + (cellW - img->w) / 2,
                     pad + row * (cellH + pad) + (cellH - img->h) / 2, img->w, img->h};
        SDL_BlitSurface(img, nullptr, sheet, &dst);
        SDL_FreeSurface(img);
    }
    if (IMG_SavePNG(sheet, argv[1]) != 0) {
        std::fprintf(stderr, "cannot save %s: %s\n", argv[1], IMG_GetError());
        failures++;
    }
    SDL_FreeSurface(sheet);
    return failures == 0 ? 0 : 1;
}
