#include "platform/sdl/display_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }
bool sameItem(const DisplayList& la, const DrawItem& a, const DisplayList& lb, const DrawItem& b) {
    if (a.kind != b.kind || a.texId != b.texId || a.flip != b.flip || a.blend != b.blend || a.angle != b.angle ||
        a.clipped != b.clipped || !sameRect(a.src, b.src) || a.dst.x != b.dst.x || a.dst.y != b.dst.y ||
        a.dst.w != b.dst.w || a.dst.h != b.dst.h || a.color.r != b.color.r || a.color.g != b.color.g ||
        a.color.b != b.color.b || a.color.a != b.color.a || (a.clipped && !sameRect(a.clip, b.clip)))
        return false;
    if (a.kind != DrawItem::Geometry) return true;
    return a.vCount == b.vCount && a.iCount == b.iCount &&
           std::memcmp(&la.verts[size_t(a.vFirst)], &lb.verts[size_t(b.vFirst)], sizeof(SDL_Vertex) * size_t(a.vCount)) == 0 &&
           std::equal(la.idx.begin() + a.iFirst, la.idx.begin() + a.iFirst + a.iCount, lb.idx.begin() + b.iFirst);
}
bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r{};
    if (!SDL_IntersectRect(&a, &b, &r)) return {0, 0, 0, 0};
    return r;
}
SDL_Rect boundsOf(float x0, float y0, float x1, float y1) {
    // Two pixels of margin: edges are filtered and rounded.
    int ix0 = int(std::floor(x0)) - 2, iy0 = int(std::floor(y0)) - 2;
    return {ix0, iy0, int(std::ceil(x1)) + 2 - ix0, int(std::ceil(y1)) + 2 - iy0};
}
long area(const SDL_Rect& r) { return long(std::max(0, r.w)) * std::max(0, r.h); }

// The window pixels an upright copy paints over opaquely: its solid texels, where the renderer
// puts them (it truncates the corner and the size). A scaled copy filters across texels, so a
// pixel's margin is given up there.
SDL_Rect hiddenUnder(const DrawItem& it, const SDL_Rect& solid) {
    const SDL_Rect s = intersect(solid, it.src);
    if (area(s) == 0 || it.src.w <= 0 || it.src.h <= 0) return {};
    const int dx = int(it.dst.x), dy = int(it.dst.y), dw = int(it.dst.w), dh = int(it.dst.h);
    if (dw == it.src.w && dh == it.src.h) return {dx + s.x - it.src.x, dy + s.y - it.src.y, s.w, s.h};
    const double fx = double(dw) / it.src.w, fy = double(dh) / it.src.h;
    const int x0 = int(std::ceil(dx + (s.x - it.src.x) * fx)) + 1, x1 = int(std::floor(dx + (s.x + s.w - it.src.x) * fx)) - 1;
    const int y0 = int(std::ceil(dy + (s.y - it.src.y) * fy)) + 1, y1 = int(std::floor(dy + (s.y + s.h - it.src.y) * fy)) - 1;
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// What is left of `r` outside `hole` (which lies inside it): up to four bands.
int cutOut(const SDL_Rect& r, const SDL_Rect& hole, SDL_Rect out[4]) {
    int n = 0;
    auto add = [&](int x, int y, int w, int h) { if (w > 0 && h > 0) out[n++] = {x, y, w, h}; };
    add(r.x, r.y, r.w, hole.y - r.y);
    add(r.x, hole.y + hole.h, r.w, r.y + r.h - hole.y - hole.h);
    add(r.x, hole.y, hole.x - r.x, hole.h);
    add(hole.x + hole.w, hole.y, r.x + r.w - hole.x - hole.w, hole.h);
    return n;
}

} // namespace engine
