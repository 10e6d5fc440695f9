#pragma once
// What a frame draws, recorded as a list (DisplayList), and the rectangles of window pixels that
// the partial redraw works out from two such lists.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine {

// One thing drawn, as recorded in a frame's list: two lists compare item by item, and only the
// regions where they differ are drawn again.
struct DrawItem {
    enum Kind : uint8_t { Copy, CopyEx, Fill, Geometry };
    Kind kind = Copy;
    bool clipped = false;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Texture* tex = nullptr;
    uint64_t texId = 0;  // the texture's content: a pointer may be reused by a new texture
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_Color color{};
    int vFirst = 0, vCount = 0, iFirst = 0, iCount = 0;  // geometry, in the list's arrays
    SDL_Rect clip{};
    SDL_Rect bounds{};  // every pixel it may touch
    SDL_Rect hides{};   // pixels it paints over opaquely: what is under them need not be drawn
    bool exactClip = true;  // drawn clipped, its pixels are those of the whole draw
};

struct DisplayList {
    std::vector<DrawItem> items;
    std::vector<SDL_Vertex> verts;
    std::vector<int> idx;
    void clear() { items.clear(); verts.clear(); idx.clear(); }
};

// Rectangles of window pixels, as the partial redraw works with them.
bool sameRect(const SDL_Rect& a, const SDL_Rect& b);
bool sameItem(const DisplayList& la, const DrawItem& a, const DisplayList& lb, const DrawItem& b);
bool overlaps(const SDL_Rect& a, const SDL_Rect& b);
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b);
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b);
SDL_Rect boundsOf(float x0, float y0, float x1, float y1);
long area(const SDL_Rect& r);
// The window pixels an upright copy paints over opaquely: its solid texels, where the renderer
// puts them (it truncates the corner and the size). A scaled copy filters across texels, so a
// pixel's margin is given up there.
SDL_Rect hiddenUnder(const DrawItem& it, const SDL_Rect& solid);
// What is left of `r` outside `hole` (which lies inside it): up to four bands.
int cutOut(const SDL_Rect& r, const SDL_Rect& hole, SDL_Rect out[4]);

} // namespace engine
