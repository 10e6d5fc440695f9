#include "platform/sdl/sdl_front.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/engine.h"
#include "platform/heap_room.h"
#include "platform/log.h"
#include "platform/picture_codec.h"
#include "platform/picture_download.h"
#include "platform/sdl/display_list.h"
#include "platform/sdl/front_shared.h"
#include "platform/sdl/picture_cache.h"
#include "platform/sdl/text_cache.h"
#include "platform/ui.h"

namespace engine {

namespace {
constexpr float kW = Engine::kWidth, kH = Engine::kHeight;

// Neither turned nor mirrored: the box lands on the screen as an upright rectangle.
bool upright(const Affine& m) { return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f && m.a > 0 && m.d > 0; }

} // namespace

std::string SdlFront::findFont(bool bold) {
    const char* env = SDL_getenv("MINDI_FONT");
    if (env && !bold && fileReadable(env)) return env;
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    // The usual places on Debian and other desktops, then a copy shipped with the assets (phones).
    const char* dirs[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/", "/usr/share/fonts/dejavu/",
                          "/usr/share/fonts/truetype/", "/usr/local/share/fonts/", "assets/fonts/"};
    for (const char* d : dirs) {
        std::string p = std::string(d) + name;
        if (fileReadable(p)) return p;
    }
    return {};
}

SdlFront::SdlFront() = default;
SdlFront::~SdlFront() { shutdown(); }

bool SdlFront::init(const Config& cfg) {
    if (cfg.headless) {
        headless_ = true;
        cfg_ = cfg;
        assetsDir_ = cfg.assetsDir;
        setHints();
        // Offscreen: a surface and a software renderer, no video device at all.
        if (SDL_Init(0) != 0) return false;
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, cfg.width, cfg.height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface_) return false;
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        outW_ = cfg.width;
        outH_ = cfg.height;
        if (!renderer_) {
            Log::warn(std::string("SDL renderer failed: ") + SDL_GetError());
            return false;
        }
        makeCaches();
        attachRenderer();
        return true;
    }
    return prepare(cfg) && openWindow();
}

void SdlFront::setHints() {
    // No GPU here: CPU OpenGL would load LLVM and many threads for nothing.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
}

void SdlFront::makeCaches() {
    TTF_Init();
    pictures_ = std::make_unique<PictureCache>(renderer_, assetsDir_);
    setPictureDecoder(&decodePngOrJpeg);
    texts_ = std::make_unique<TextCache>(renderer_, assetsDir_ + "/fonts");
    // Labels fit themselves with the font that draws them, at the window's scale.
    setTextMeasure([this](std::string_view text, float fontSize, bool bold) {
        const int px = std::max(1, int(std::lround(fontSize * scale_)));
        return float(texts_->width(text, px, bold)) / scale_;
    });
    prev_ = std::make_unique<DisplayList>();
    cur_ = std::make_unique<DisplayList>();
    fullRedraw_ = true;
    updateViewport();
}

void SdlFront::attachRenderer() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // The software renderer draws into memory that keeps the last frame: only what changed is
    // drawn again. Other renderers may hand back any buffer, so they draw every frame whole.
    // Skipping hidden pixels and faded copies, too, spare only a CPU that draws every pixel: a
    // GPU draws them for nothing, and cutting its batches up would cost it more.
    retained_ = headless_ || rendererName() == "software";
    pictures_->setRenderer(renderer_, retained_);
    texts_->setRenderer(renderer_);
    redrawLog_ = SDL_getenv("MINDI_REDRAW_LOG") != nullptr;
    fullRedraw_ = true;
    updateViewport();
}

bool SdlFront::prepare(const Config& cfg) {
    headless_ = false;
    cfg_ = cfg;
    assetsDir_ = cfg.assetsDir;
    setHints();
    // Drawing is laid out for the size asked of the window; openWindow() checks what it got.
    outW_ = cfg.place ? cfg.place->w : cfg.width;
    outH_ = cfg.place ? cfg.place->h : cfg.height;
    makeCaches();
    return true;
}

void SdlFront::prefetchFirstFrame() {
    if (headless_ || renderer_ || !pictures_ || prefetchWorker_.joinable()) return;
    auto& eng = Engine::instance();
    noting_ = true;
    if (Node* root = eng.sceneRoot()) drawNode(*root, 1, false);
    drawNode(eng.persistentRoot(), 1, false);
    noting_ = false;
    cur_->clear();
    clipStack_.clear();
    // The textures are made in heap whose pages are faulted in meanwhile (the texts' are small).
    const size_t room = pictures_->wantedBytes + pictures_->wantedBytes / 8 + (size_t{1} << 20);
    const HeapRoom heap = openHeapRoom(room);
    heapRoomOpen_ = true;
    texts_->openWantedFaces();
    // One worker: the window takes about as long as all of it, and a second one costs more in
    // contention with the window's opening than it saves. Until openWindow() takes its work, it
    // owns the caches and the fonts.
    prefetchWorker_ = std::thread([this, heap] {
        // SDL's counter changes its clock when SDL starts: steady_clock it is.
        const auto t0 = std::chrono::steady_clock::now();
        prefaultPages(heap.at, heap.bytes);
        texts_->renderWanted();
        pictures_->decodeWanted();
        prefetchSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
}

void SdlFront::finishPrefetch() {
    if (prefetchWorker_.joinable()) prefetchWorker_.join();
}

bool SdlFront::openWindow() {
#if defined(__linux__) && !defined(__ANDROID__)
    // With no session bus named, D-Bus would start one for SDL: it forks the whole game (its
    // memory swollen by the read-ahead) to run dbus-launch, and a new bus has none of the
    // services SDL asks of it anyway. The variable is put back as it was once video is up.
    const bool noBus = !SDL_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (noBus) ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/mindi-no-session-bus", 1);
    const int videoUp = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (noBus) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
#else
    const int videoUp = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
#endif
    if (videoUp != 0) {
        Log::warn(std::string("SDL video failed: ") + SDL_GetError());
        finishPrefetch();
        return false;
    }
    bool gpu = fileReadable("/dev/dri/renderD128") && !SDL_getenv("MINDI_SOFTWARE");
    WindowPlace at{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, cfg_.width, cfg_.height};
    if (cfg_.place) {
        std::vector<WindowPlace> displays;
        SDL_Rect b;
        for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
            if (SDL_GetDisplayBounds(i, &b) == 0) displays.push_back({b.x, b.y, b.w, b.h});
        if (placeOnSomeDisplay(*cfg_.place, displays)) at = *cfg_.place;
        else Log::write("Window place " + formatWindowPlace(*cfg_.place) + " is off every display: opening centred");
    }
    window_ = SDL_CreateWindow(cfg_.title.c_str(), at.x, at.y, at.w, at.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_) {
        // The icon (a quarter megabyte sent to the display) waits for the first picture.
        iconPending_ = true;
        renderer_ = SDL_CreateRenderer(window_, -1, gpu ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    finishPrefetch();
    if (!window_) return false;
    if (!renderer_) {
        Log::warn(std::string("SDL renderer failed: ") + SDL_GetError());
        return false;
    }
    attachRenderer();
#if defined(__linux__)
    // The window's pixels are fresh shared memory: their pages are faulted in beside the making
    // of the first frame's textures rather than one by one as it is drawn.
    if (retained_)
        if (SDL_Surface* ws = SDL_GetWindowSurface(window_))
            prefaultWorker_ = std::thread([at = ws->pixels, bytes = size_t(ws->pitch) * size_t(ws->h)] { prefaultPages(at, bytes); });
#endif
    return true;
}

void SdlFront::shutdown() {
    finishPrefetch();
    if (prefaultWorker_.joinable()) prefaultWorker_.join();
    heapRoomOpen_ = false;
    endHeapRoom();
    if (texts_) setTextMeasure(nullptr);
    texts_.reset();
    pictures_.reset();
    dropDiscs();
    if (renderer_) { SDL_DestroyRenderer(renderer_); renderer_ = nullptr; }
    if (surface_) { SDL_FreeSurface(surface_); surface_ = nullptr; }
    if (window_) { SDL_DestroyWindow(window_); window_ = nullptr; }
    if (TTF_WasInit()) TTF_Quit();
}

std::optional<WindowPlace> SdlFront::windowPlace() const {
    if (!window_) return std::nullopt;
    if (fullscreen()) return beforeFullscreen_;
    WindowPlace p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.w, &p.h);
    return p;
}

bool SdlFront::fullscreen() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN); }

void SdlFront::toggleFullscreen() {
    if (!window_) return;
    if (fullscreen()) {
        SDL_SetWindowFullscreen(window_, 0);
        // Not every driver gives the window back its place by itself.
        if (beforeFullscreen_) {
            SDL_SetWindowSize(window_, beforeFullscreen_->w, beforeFullscreen_->h);
            SDL_SetWindowPosition(window_, beforeFullscreen_->x, beforeFullscreen_->y);
        }
    } else {
        beforeFullscreen_ = windowPlace();
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    updateViewport();
    markVisualChange();
}

int SdlFront::frameRate(int wanted) const {
    wanted = std::max(1, wanted);
    return window_ && retained_ ? std::min(wanted, kSoftwareFrameRate) : wanted;
}

std::string SdlFront::loadCosts() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "pictures %.1f, texts %.1f", pictures_ ? pictures_->loadSeconds * 1e3 : 0.0,
                  texts_ ? texts_->renderSeconds * 1e3 : 0.0);
    std::string out = buf;
    if (prefetchSeconds_ > 0) {
        std::snprintf(buf, sizeof buf, ", read ahead beside the window %.1f", prefetchSeconds_ * 1e3);
        out += buf;
    }
    return out;
}

void SdlFront::releaseTextures() {
    dropDiscs();
    if (pictures_) pictures_->clear();
    if (texts_) texts_->clear();
    fullRedraw_ = true;
}

void SdlFront::setFadedCopies(bool on) {
    if (pictures_) pictures_->setFadedCopies(on);
}

SdlFront::CacheStats SdlFront::cacheStats() const {
    CacheStats st;
    if (pictures_) {
        st.pictureTextures = pictures_->textures();
        st.pictureBytes = pictures_->bytes();
        st.fadedTextures = pictures_->fadedTextures();
        st.fadedBytes = pictures_->fadedBytes();
    }
    if (texts_) { st.textTextures = texts_->textures(); st.textBytes = texts_->bytes(); }
    return st;
}

std::string SdlFront::rendererName() const {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) return info.name;
    return "none";
}

void SdlFront::updateViewport() {
    if (window_) SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
    const float before = scale_;
    scale_ = std::min(outW_ / kW, outH_ / kH);
    if (scale_ != before) textMeasureChanged();
    offX_ = (outW_ - kW * scale_) / 2;
    offY_ = (outH_ - kH * scale_) / 2;
    Engine::instance().setPixelMapping({scale_, offX_, offY_});
}

Vec2 SdlFront::toPixels(Vec2 c) const { return {offX_ + (c.x + kW / 2) * scale_, offY_ + (kH / 2 - c.y) * scale_}; }
Vec2 SdlFront::toCanvas(int px, int py) const {
    return {(px - offX_) / scale_ - kW / 2, kH / 2 - (py - offY_) / scale_};
}



void SdlFront::invalidate() { fullRedraw_ = true; }

void SdlFront::render() {
    int oldW = outW_, oldH = outH_;
    updateViewport();
    if (outW_ != oldW || outH_ != oldH) fullRedraw_ = true;
    drawCalls_ = 0;
    hiddenPixels_ = 0;
    std::swap(prev_, cur_);
    cur_->clear();
    clipStack_.clear();
    pictures_->beginFrame();
    texts_->beginFrame();
    auto& eng = Engine::instance();
    if (Node* root = eng.sceneRoot()) drawNode(*root, 1, false);
    drawNode(eng.persistentRoot(), 1, false);
    // What this frame did not draw may go; what it drew stays for the replay below.
    const bool newScale = scale_ != cachedScale_;
    cachedScale_ = scale_;
    pictures_->endFrame(newScale);
    texts_->endFrame(newScale);

    const SDL_Rect screen{0, 0, outW_, outH_};
    std::vector<SDL_Rect> dirty;
    if (fullRedraw_ || !retained_ || !cacheEnabled_) {
        dirty.push_back(screen);
    } else {
        // The lists share a head and a tail; what lies between, in either, is drawn again.
        const auto& a = prev_->items;
        const auto& b = cur_->items;
        size_t head = 0;
        while (head < a.size() && head < b.size() && sameItem(*prev_, a[head], *cur_, b[head])) ++head;
        size_t tail = 0;
        while (tail < a.size() - head && tail < b.size() - head &&
               sameItem(*prev_, a[a.size() - 1 - tail], *cur_, b[b.size() - 1 - tail]))
            ++tail;
        if (a.size() == b.size()) {
            for (size_t i = head; i + tail < a.size(); ++i)
                if (!sameItem(*prev_, a[i], *cur_, b[i])) {
                    dirty.push_back(a[i].bounds);
                    dirty.push_back(b[i].bounds);
                }
        } else {
            for (size_t i = head; i + tail < a.size(); ++i) dirty.push_back(a[i].bounds);
            for (size_t i = head; i + tail < b.size(); ++i) dirty.push_back(b[i].bounds);
        }
    }
    fullRedraw_ = false;
    lastRedrawn_.clear();
    for (auto& r : dirty) r = intersect(r, screen);
    dirty.erase(std::remove_if(dirty.begin(), dirty.end(), [](const SDL_Rect& r) { return area(r) == 0; }), dirty.end());
    if (dirty.empty()) return;  // nothing on screen changed: nothing is drawn

    // A scaled or turned picture cut by a region's edge would be sampled a little differently
    // from the whole: such a picture's region grows to hold all of it.
    if (dirty.size() > 32) {
        SDL_Rect all{};
        for (auto& r : dirty) all = unite(all, r);
        dirty.assign(1, all);
    }
    bool changed = true;
    while (changed) {
        changed = false;
        for (size_t i = 0; i < dirty.size() && !changed; ++i)
            for (size_t j = i + 1; j < dirty.size(); ++j)
                if (overlaps(dirty[i], dirty[j])) {
                    dirty[i] = unite(dirty[i], dirty[j]);
                    dirty.erase(dirty.begin() + long(j));
                    changed = true;
                    break;
                }
        for (size_t i = 0; i < dirty.size() && !changed; ++i)
            for (const auto& it : cur_->items)
                if (!it.exactClip && overlaps(it.bounds, dirty[i])) {
                    SDL_Rect grown = intersect(unite(dirty[i], it.bounds), screen);
                    if (!sameRect(grown, dirty[i])) { dirty[i] = grown; changed = true; }
                }
    }
    long total = 0;
    for (auto& r : dirty) total += area(r);
    if (total * 10 > area(screen) * 6) dirty.assign(1, screen);  // most of it: draw it all

    if (prefaultWorker_.joinable()) prefaultWorker_.join();
    const bool whole = dirty.size() == 1 && sameRect(dirty[0], screen);
    SDL_Rect canvas{int(offX_), int(offY_), int(std::ceil(kW * scale_)), int(std::ceil(kH * scale_))};
    for (const auto& region : dirty) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        if (whole) {
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_RenderClear(renderer_);
        } else {
            SDL_RenderSetClipRect(renderer_, &region);
            SDL_RenderFillRect(renderer_, &region);
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        const SDL_Rect area = intersect(region, canvas);
        const auto& items = cur_->items;
        for (size_t i = 0; i < items.size(); ++i)
            if (overlaps(items[i].bounds, area)) replayUncovered(i, area);
        lastRedrawn_.push_back(region);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // MINDI_REDRAW_LOG=1: each frame's redrawn regions in the log, to see what keeps a scene busy.
    if (redrawLog_) {
        std::string line = "Redrawn:";
        for (auto& r : dirty) line += " " + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "x" + std::to_string(r.h);
        line += " items " + std::to_string(drawCalls_);
        Log::write(line);
    }
    if (whole) presentAll_ = true;
    else pendingPresent_.insert(pendingPresent_.end(), dirty.begin(), dirty.end());
}

// An item drawn only where no later opaque picture or fill paints over it: the pixels come out
// the same, and the software renderer is spared blending what is hidden (the glow under a seat,
// the cards under the next card of the hand). Only items that clip exactly are cut up.
void SdlFront::replayUncovered(size_t i, const SDL_Rect& region) {
    const auto& items = cur_->items;
    const DrawItem& it = items[i];
    if (!cullHidden_ || !retained_ || !it.exactClip || (it.kind != DrawItem::Copy && it.kind != DrawItem::Fill)) {
        replay(it, region);
        return;
    }
    const SDL_Rect seen = intersect(it.bounds, it.clipped ? intersect(it.clip, region) : region);
    // The one later piece that hides most of it.
    SDL_Rect hole{};
    for (size_t j = i + 1; j < items.size(); ++j)
        if (items[j].hides.w > 0) {
            const SDL_Rect h = intersect(items[j].hides, seen);
            if (area(h) > area(hole)) hole = h;
        }
    // Cutting costs a draw call a piece: worth it only for a real saving.
    constexpr long kWorthCutting = 1024;
    if (area(hole) < kWorthCutting) {
        replay(it, region);
        return;
    }
    hiddenPixels_ += area(hole);
    SDL_Rect pieces[4];
    const int n = cutOut(seen, hole, pieces);
    for (int k = 0; k < n; ++k) replay(it, pieces[k]);
}

void SdlFront::replay(const DrawItem& it, const SDL_Rect& region) {
    SDL_Rect clip = it.clipped ? intersect(it.clip, region) : region;
    if (area(clip) == 0) return;
    SDL_RenderSetClipRect(renderer_, &clip);
    ++drawCalls_;
    const DisplayList& l = *cur_;
    switch (it.kind) {
    case DrawItem::Copy:
    case DrawItem::CopyEx:
        SDL_SetTextureBlendMode(it.tex, it.blend);
        SDL_SetTextureColorMod(it.tex, it.color.r, it.color.g, it.color.b);
        SDL_SetTextureAlphaMod(it.tex, it.color.a);
        if (it.kind == DrawItem::Copy) SDL_RenderCopyF(renderer_, it.tex, &it.src, &it.dst);
        else SDL_RenderCopyExF(renderer_, it.tex, &it.src, &it.dst, it.angle, nullptr, it.flip);
        break;
    case DrawItem::Fill:
        SDL_SetRenderDrawColor(renderer_, it.color.r, it.color.g, it.color.b, it.color.a);
        SDL_RenderFillRectF(renderer_, &it.dst);
        break;
    case DrawItem::Geometry:
        if (it.tex) {
            SDL_SetTextureBlendMode(it.tex, SDL_BLENDMODE_BLEND);
            SDL_SetTextureColorMod(it.tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(it.tex, 255);
        }
        SDL_RenderGeometry(renderer_, it.tex, &l.verts[size_t(it.vFirst)], it.vCount, &l.idx[size_t(it.iFirst)], it.iCount);
        break;
    }
}

void SdlFront::present() {
    if (presentAll_ || !retained_ || !window_) {
        if (presentAll_ || !pendingPresent_.empty() || !retained_) SDL_RenderPresent(renderer_);
    } else if (!pendingPresent_.empty()) {
        // Only the regions drawn again go to the window.
        SDL_RenderFlush(renderer_);
        SDL_UpdateWindowSurfaceRects(window_, pendingPresent_.data(), int(pendingPresent_.size()));
    }
    presentAll_ = false;
    pendingPresent_.clear();
    if (heapRoomOpen_) {
        heapRoomOpen_ = false;
        endHeapRoom();
    }
    if (iconPending_ && window_) {
        iconPending_ = false;
        if (SDL_Surface* icon = SDL_LoadBMP((assetsDir_ + "/ui/app_icon.bmp").c_str())) {
            SDL_SetWindowIcon(window_, icon);
            SDL_FreeSurface(icon);
        }
    }
}

void SdlFront::pushItem(DrawItem& it) {
    it.clipped = !clipStack_.empty();
    if (it.clipped) {
        it.clip = clipStack_.back();
        it.bounds = intersect(it.bounds, it.clip);
        it.hides = intersect(it.hides, it.clip);
    }
    if (area(it.bounds) == 0) return;
    cur_->items.push_back(it);
}

void SdlFront::drawNode(const Node& n, float alpha, bool) {
    if (!n.activeSelf() || n.destroyPending()) return;
    if (auto* g = n.get<CanvasGroup>()) alpha *= g->alpha();
    if (alpha <= 0.003f) return;
    if (auto* img = n.get<Image>(); img && img->enabled()) drawImage(n, *img, alpha);
    if (auto* txt = n.get<Text>(); txt && txt->enabled()) drawText(n, *txt, alpha);
    const ScrollView* sv = n.get<ScrollView>();
    if (sv) {
        Affine m = n.worldMatrix();
        Rect r = n.localRect();
        Vec2 a = toPixels(m.apply({r.x, r.y + r.h})), b = toPixels(m.apply({r.x + r.w, r.y}));
        SDL_Rect clip{int(std::min(a.x, b.x)), int(std::min(a.y, b.y)), int(std::fabs(b.x - a.x)), int(std::fabs(b.y - a.y))};
        if (!clipStack_.empty()) clip = intersect(clip, clipStack_.back());
        clipStack_.push_back(clip);
    }
    for (size_t i = 0; i < n.childCount(); ++i) drawNode(*n.child(i), alpha, false);
    if (sv) clipStack_.pop_back();
}

void SdlFront::drawQuad(void* texture, uint64_t texId, const Affine& m, Rect local, Rect uv, Color c, bool opaque,
                        SDL_Rect solid) {
    // Decompose the map into a rotation and two scales (shear is dropped: cards never shear much).
    float sx = std::sqrt(m.a * m.a + m.b * m.b);
    if (sx < 1e-6f) return;
    float sy = m.det() / sx;
    float angle = std::atan2(m.b, m.a);
    Vec2 cLocal{local.x + local.w / 2, local.y + local.h / 2};
    Vec2 centre = toPixels(m.apply(cLocal));
    float w = std::fabs(local.w * sx) * scale_, h = std::fabs(local.h * sy) * scale_;
    if (w < 0.5f || h < 0.5f) return;
    DrawItem it;
    it.dst = {centre.x - w / 2, centre.y - h / 2, w, h};
    it.color = toSdlColor(c);
    auto* tex = static_cast<SDL_Texture*>(texture);
    it.flip = sy < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    double deg = -angle * 180.0 / 3.14159265358979;
    const bool turned = std::fabs(deg) >= 0.01 || it.flip != SDL_FLIP_NONE;
    if (tex) {
        it.tex = tex;
        it.texId = texId;
        it.src = {int(uv.x), int(uv.y), std::max(1, int(uv.w)), std::max(1, int(uv.h))};
        it.blend = opaque && it.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        // The plain copy is several times faster than the rotating one in the software renderer.
        it.kind = turned ? DrawItem::CopyEx : DrawItem::Copy;
        if (turned) it.angle = deg;
        // An unscaled copy clips exactly; a scaled or turned one is resampled when cut.
        const int dw = int(std::lround(it.dst.w)), dh = int(std::lround(it.dst.h));
        it.exactClip = !turned && dw == it.src.w && dh == it.src.h;
        if (!turned && it.color.a == 255) it.hides = hiddenUnder(it, solid);
    } else if (!turned) {
        it.kind = DrawItem::Fill;
        // As the renderer fills it: corner and size truncated.
        if (it.color.a == 255) it.hides = {int(it.dst.x), int(it.dst.y), int(it.dst.w), int(it.dst.h)};
    } else {
        Vec2 corners[4] = {{local.x, local.y}, {local.x + local.w, local.y}, {local.x + local.w, local.y + local.h},
                           {local.x, local.y + local.h}};
        std::vector<SDL_Vertex> v(4);
        for (int i = 0; i < 4; ++i) {
            Vec2 p = toPixels(m.apply(corners[i]));
            v[size_t(i)] = {{p.x, p.y}, it.color, {0, 0}};
        }
        pushGeometry(nullptr, 0, v, {0, 1, 2, 0, 2, 3});
        return;
    }
    if (turned) {
        // The box turned about its centre.
        double rad = deg * 3.14159265358979 / 180.0;
        float cw = float(std::fabs(std::cos(rad))), sw = float(std::fabs(std::sin(rad)));
        float bw = w * cw + h * sw, bh = w * sw + h * cw;
        it.bounds = boundsOf(centre.x - bw / 2, centre.y - bh / 2, centre.x + bw / 2, centre.y + bh / 2);
    } else {
        it.bounds = boundsOf(it.dst.x, it.dst.y, it.dst.x + w, it.dst.y + h);
    }
    pushItem(it);
}

void SdlFront::pushGeometry(void* texture, uint64_t texId, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx) {
    if (v.empty()) return;
    DrawItem it;
    it.kind = DrawItem::Geometry;
    it.tex = static_cast<SDL_Texture*>(texture);
    it.texId = texId;
    it.vFirst = int(cur_->verts.size());
    it.vCount = int(v.size());
    it.iFirst = int(cur_->idx.size());
    it.iCount = int(idx.size());
    float x0 = v[0].position.x, y0 = v[0].position.y, x1 = x0, y1 = y0;
    for (const auto& p : v) {
        x0 = std::min(x0, p.position.x);
        y0 = std::min(y0, p.position.y);
        x1 = std::max(x1, p.position.x);
        y1 = std::max(y1, p.position.y);
    }
    it.bounds = boundsOf(x0, y0, x1, y1);
    size_t before = cur_->items.size();
    pushItem(it);
    if (cur_->items.size() == before) return;
    cur_->verts.insert(cur_->verts.end(), v.begin(), v.end());
    cur_->idx.insert(cur_->idx.end(), idx.begin(), idx.end());
}

void SdlFront::drawImage(const Node& n, const Image& img, float alpha) {
    Vec2 size = n.size();
    if (size.x <= 0 || size.y <= 0) return;
    Color c = img.color();
    c.a *= alpha;
    if (c.a <= 0.003f) return;
    Affine m = n.worldMatrix();
    Rect local = n.localRect();
    const auto& pic = img.picture();
    if (!pic.valid()) {
        if (noting_) return;
        // A plain box fills as a picture does (a progress bar): from the left, from the bottom,
        // or clockwise from the top.
        const float fill = img.fillMethod == Image::Fill::None ? 1.f : img.fillAmount();
        if (fill <= 0) return;
        if (img.fillMethod == Image::Fill::Horizontal) local.w *= fill;
        else if (img.fillMethod == Image::Fill::Vertical) local.h *= fill;
        if (img.fillMethod == Image::Fill::Radial360 && fill < 1) {
            radialFan(nullptr, 0, m, local, fill, c);
            return;
        }
        if (img.cornerRadius > 0 && upright(m)) {
            roundedPanel(m, local, std::min({img.cornerRadius, local.w / 2, local.h / 2}), c);
        } else if (img.cornerRadius > 0) {
            // A turned rounded panel as a triangle fan.
            float r = std::min({img.cornerRadius, local.w / 2, local.h / 2});
            std::vector<SDL_Vertex> v;
            SDL_Color col{Uint8(c.r * 255), Uint8(c.g * 255), Uint8(c.b * 255), Uint8(c.a * 255)};
            Vec2 centre = toPixels(m.apply({local.x + local.w / 2, local.y + local.h / 2}));
            v.push_back({{centre.x, centre.y}, col, {0, 0}});
            Vec2 cs[4] = {{local.x + local.w - r, local.y + local.h - r}, {local.x + r, local.y + local.h - r},
                          {local.x + r, local.y + r}, {local.x + local.w - r, local.y + r}};
            for (int q = 0; q < 4; ++q)
                for (int s = 0; s <= 6; ++s) {
                    float a = (q * 90 + s * 15) * 3.14159265f / 180;
                    Vec2 p = toPixels(m.apply({cs[q].x + r * std::cos(a), cs[q].y + r * std::sin(a)}));
                    v.push_back({{p.x, p.y}, col, {0, 0}});
                }
            std::vector<int> idx;
            int count = int(v.size()) - 1;
            for (int i = 0; i < count; ++i) {
                idx.push_back(0);
                idx.push_back(1 + i);
                idx.push_back(1 + (i + 1) % count);
            }
            pushGeometry(nullptr, 0, v, idx);
        } else {
            drawQuad(nullptr, 0, m, local, {}, c, false);
        }
        return;
    }
    int pw = int(std::ceil(size.x * scale_)), ph = int(std::ceil(size.y * scale_));
    if (noting_) {
        pictures_->note(pic, pw, ph);
        return;
    }
    const auto* e = pictures_->get(pic, pw, ph);
    if (!e) return;
    // Faded or tinted: from a copy with the colour multiplied in, where that is faster.
    const SDL_Color tint = toSdlColor(c);
    if (!sameColor(tint, SDL_Color{255, 255, 255, 255}))
        if (const auto* f = pictures_->faded(*e, tint)) {
            e = f;
            c = Color::white();
        }
    Rect uv{0, 0, float(e->w), float(e->h)};
    if (!pic.sub.empty() && e->natW > 0) {
        float fx = e->w / e->natW, fy = e->h / e->natH;
        uv = {pic.sub.x * fx, pic.sub.y * fy, pic.sub.w * fx, pic.sub.h * fy};
    }
    if (img.preserveAspect && uv.h > 0) {
        float ar = uv.w / uv.h, box = local.w / local.h;
        if (ar > box) { float h = local.w / ar; local.y += (local.h - h) / 2; local.h = h; }
        else { float w = local.h * ar; local.x += (local.w - w) / 2; local.w = w; }
    }
    float fill = img.fillAmount();
    if (img.fillMethod == Image::Fill::Horizontal && fill < 1) {
        if (fill <= 0) return;
        local.w *= fill;
        uv.w *= fill;
    } else if (img.fillMethod == Image::Fill::Vertical && fill < 1) {
        if (fill <= 0) return;
        local.h *= fill;
        uv.y += uv.h * (1 - fill);
        uv.h *= fill;
    } else if (img.fillMethod == Image::Fill::Radial360 && fill < 1) {
        if (fill <= 0) return;
        if (upright(m)) {
            radialSweep(e->tex, e->id, e->w, e->h, m, local, uv, fill, c);
            return;
        }
        radialFan(e->tex, e->id, m, local, fill, c);
        return;
    }
    drawQuad(e->tex, e->id, m, local, uv, c, e->opaque, e->solid);
}

// A clockwise sweep from the top as a fan over the box (and its texture, when it has one): a
// vertex where the sweep starts, one at each corner it passes and one where it ends make the
// wedge's outline exactly, in at most five triangles (the software renderer pays for every one).
void SdlFront::radialFan(SDL_Texture* tex, uint64_t texId, const Affine& m, Rect local, float fill, Color c) {
    SDL_Color col{Uint8(c.r * 255), Uint8(c.g * 255), Uint8(c.b * 255), Uint8(c.a * 255)};
    std::vector<SDL_Vertex> v;
    Vec2 cl{local.x + local.w / 2, local.y + local.h / 2};
    Vec2 cp = toPixels(m.apply(cl));
    v.push_back({{cp.x, cp.y}, col, {0.5f, 0.5f}});
    constexpr float kPi = 3.14159265f;
    const float start = kPi / 2, end = start - 2 * kPi * fill;
    auto edge = [&](float a) {
        float ux = std::cos(a), uy = std::sin(a);
        float k = 1 / std::max(std::fabs(ux), std::fabs(uy));  // out to the box edge
        Vec2 lp{cl.x + ux * k * local.w / 2, cl.y + uy * k * local.h / 2};
        Vec2 p = toPixels(m.apply(lp));
        v.push_back({{p.x, p.y}, col, {0.5f + ux * k / 2, 0.5f - uy * k / 2}});
    };
    edge(start);
    for (float corner : {kPi / 4, -kPi / 4, -3 * kPi / 4, -5 * kPi / 4})
        if (corner > end) edge(corner);
    edge(end);
    std::vector<int> idx;
    for (int s = 1; s + 1 < int(v.size()); ++s) { idx.push_back(0); idx.push_back(s); idx.push_back(s + 1); }
    pushGeometry(tex, texId, v, idx);
}

// An upright clockwise sweep from the top, in whole pixels. The quarters it has passed are
// exact quarters of the box, drawn as plain copies; only the quarter it is in takes triangles
// (the software renderer pays several times more per pixel for a textured triangle). The box is
// the pixels a full copy of it covers, and the pieces meet on whole pixels, so they neither
// overlap nor leave a seam, and the ring does not shift when it fills.
void SdlFront::radialSweep(SDL_Texture* tex, uint64_t texId, int texW, int texH, const Affine& m, Rect local, Rect uv,
                           float fill, Color c) {
    const Vec2 centre = toPixels(m.apply({local.x + local.w / 2, local.y + local.h / 2}));
    const float fw = local.w * m.a * scale_, fh = local.h * m.d * scale_;
    // As the renderer places a copy: each of its corner and size truncated.
    const int x0 = int(centre.x - fw / 2), y0 = int(centre.y - fh / 2), w = int(fw), h = int(fh);
    if (w < 2 || h < 2) return;
    const int x1 = x0 + w, y1 = y0 + h, cx = x0 + w / 2, cy = y0 + h / 2;
    const SDL_Color col = toSdlColor(c);
    // The texture at a point of the box, in texels.
    auto texelX = [&](float x) { return uv.x + uv.w * (x - float(x0)) / float(w); };
    auto texelY = [&](float y) { return uv.y + uv.h * (y - float(y0)) / float(h); };
    // Quarters clockwise from the top: top right, bottom right, bottom left, top left.
    struct Quarter { int qx0, qy0, qx1, qy1; SDL_Point from, corner; };
    const Quarter quarters[4] = {{cx, y0, x1, cy, {cx, y0}, {x1, y0}},
                                 {cx, cy, x1, y1, {x1, cy}, {x1, y1}},
                                 {x0, cy, cx, y1, {cx, y1}, {x0, y1}},
                                 {x0, y0, cx, cy, {x0, cy}, {x0, y0}}};
    const int whole = std::min(3, int(fill * 4));
    for (int q = 0; q < whole; ++q) {
        const Quarter& r = quarters[q];
        if (r.qx1 <= r.qx0 || r.qy1 <= r.qy0) continue;
        DrawItem it;
        it.kind = DrawItem::Copy;
        it.tex = tex;
        it.texId = texId;
        it.color = col;
        const int sx0 = int(std::lround(texelX(float(r.qx0)))), sx1 = int(std::lround(texelX(float(r.qx1))));
        const int sy0 = int(std::lround(texelY(float(r.qy0)))), sy1 = int(std::lround(texelY(float(r.qy1))));
        it.src = {sx0, sy0, std::max(1, sx1 - sx0), std::max(1, sy1 - sy0)};
        it.dst = {float(r.qx0), float(r.qy0), float(r.qx1 - r.qx0), float(r.qy1 - r.qy0)};
        it.bounds = {r.qx0, r.qy0, r.qx1 - r.qx0, r.qy1 - r.qy0};
        it.exactClip = it.src.w == r.qx1 - r.qx0 && it.src.h == r.qy1 - r.qy0;
        pushItem(it);
    }
    // The quarter the sweep is in: from its start on the box edge, past its corner once the
    // sweep is beyond the diagonal, to where the sweep ends on the edge.
    constexpr float kPi = 3.14159265f;
    const float end = kPi / 2 - 2 * kPi * fill;
    const float ux = std::cos(end), uy = std::sin(end);
    const float k = 1 / std::max(std::fabs(ux), std::fabs(uy));
    const float nx = ux * k, ny = uy * k;  // on the edge of the box as [-1, 1] squared, y up
    SDL_FPoint stop{cx + nx * float(nx > 0 ? x1 - cx : cx - x0), cy - ny * float(ny > 0 ? cy - y0 : y1 - cy)};
    // Snapped onto the edge it lies on, so the wedge stays inside its quarter.
    if (std::fabs(nx) >= std::fabs(ny)) stop.x = float(nx > 0 ? x1 : x0);
    else stop.y = float(ny > 0 ? y0 : y1);
    const Quarter& r = quarters[whole];
    const float passed = fill * 4 - float(whole);
    std::vector<SDL_FPoint> outline{{float(cx), float(cy)}, {float(r.from.x), float(r.from.y)}};
    if (passed > 0.5f) outline.push_back({float(r.corner.x), float(r.corner.y)});
    outline.push_back(stop);
    std::vector<SDL_Vertex> v;
    for (const auto& p : outline) v.push_back({p, col, {texelX(p.x) / float(texW), texelY(p.y) / float(texH)}});
    std::vector<int> idx;
    for (int s = 1; s + 1 < int(v.size()); ++s) { idx.push_back(0); idx.push_back(s); idx.push_back(s + 1); }
    pushGeometry(tex, texId, v, idx);
}

// An upright rounded panel in whole pixels: fills for the body and four quarters of a smooth
// disc for the corners. The pieces tile the box without overlapping, so a translucent panel
// blends once everywhere; the software renderer fills these far faster than a triangle fan.
void SdlFront::roundedPanel(const Affine& m, Rect local, float radius, Color c) {
    const Vec2 a = toPixels(m.apply({local.x, local.y + local.h})), b = toPixels(m.apply({local.x + local.w, local.y}));
    const int x0 = int(std::lround(a.x)), y0 = int(std::lround(a.y)), x1 = int(std::lround(b.x)), y1 = int(std::lround(b.y));
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) return;
    const int r = std::min({int(std::lround(radius * std::min(m.a, m.d) * scale_)), w / 2, h / 2});
    const SDL_Color col = toSdlColor(c);
    auto fill = [&](int x, int y, int fw, int fh) {
        if (fw <= 0 || fh <= 0) return;
        DrawItem it;
        it.kind = DrawItem::Fill;
        it.color = col;
        it.dst = {float(x), float(y), float(fw), float(fh)};
        it.bounds = {x, y, fw, fh};
        pushItem(it);
    };
    const Disc* disc = r > 0 ? discOf(r) : nullptr;
    if (!disc) {
        fill(x0, y0, w, h);
        return;
    }
    fill(x0 + r, y0, w - 2 * r, r);
    fill(x0, y0 + r, w, h - 2 * r);
    fill(x0 + r, y1 - r, w - 2 * r, r);
    const int cx[2] = {x0, x1 - r}, cy[2] = {y0, y1 - r};
    for (int q = 0; q < 4; ++q) {
        const int qx = q & 1, qy = q >> 1;
        DrawItem it;
        it.kind = DrawItem::Copy;
        it.tex = disc->tex;
        it.texId = disc->id;
        it.color = col;
        it.src = {qx * r, qy * r, r, r};
        it.dst = {float(cx[qx]), float(cy[qy]), float(r), float(r)};
        it.bounds = {cx[qx], cy[qy], r, r};
        pushItem(it);
    }
}

// A white disc of the given pixel radius, its edge smoothed in the alpha, tinted when drawn.
const SdlFront::Disc* SdlFront::discOf(int r) {
    if (auto it = discs_.find(r); it != discs_.end()) return &it->second;
    const int side = 2 * r;
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side, side);
    if (!tex) return nullptr;
    std::vector<Uint32> px(size_t(side) * size_t(side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            const float cover = std::clamp(float(r) - d + 0.5f, 0.f, 1.f);
            px[size_t(y) * size_t(side) + size_t(x)] = Uint32(std::lround(cover * 255)) << 24 | 0xFFFFFFu;
        }
    SDL_UpdateTexture(tex, nullptr, px.data(), side * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    return &(discs_[r] = Disc{tex, nextTextureId()});
}

void SdlFront::dropDiscs() {
    for (auto& [r, d] : discs_) SDL_DestroyTexture(d.tex);
    discs_.clear();
}

void SdlFront::drawText(const Node& n, const Text& txt, float alpha) {
    if (txt.text().empty()) return;
    Color c = txt.color();
    c.a *= alpha;
    if (c.a <= 0.003f) return;
    const FittedLine& line = txt.fitted();
    int px = std::max(1, int(std::lround(line.fontSize * scale_)));
    Vec2 box = n.size();
    int wrap = txt.wrap && box.x > 0 ? int(box.x * scale_) : 0;
    if (noting_) {
        texts_->note(line.text, px, txt.bold, wrap, SDL_Color{255, 255, 255, 255}, int(txt.align()));
        return;
    }
    const auto* e = texts_->get(line.text, px, txt.bold, wrap, SDL_Color{255, 255, 255, 255}, int(txt.align()));
    if (!e) return;
    float w = e->w / scale_, h = e->h / scale_;
    Rect r = n.localRect();
    // A line cut at the node's edges starts at its left edge, moved by the label's scroll.
    const bool cut = cutsAtEdges(txt.fit) && !txt.wrap && box.x > 0 && w > box.x;
    float x;
    if (cut) x = r.x - txt.scrollX();
    else if (box.x <= 0) x = -w / 2;
    else if (txt.align() == Align::Left) x = r.x;
    else if (txt.align() == Align::Right) x = r.x + r.w - w;
    else x = r.x + (r.w - w) / 2;
    float y = box.y > 0 ? r.y + (r.h - h) / 2 : -h / 2;
    if (txt.wrap && box.y > 0 && h > box.y) y = r.y + r.h - h;  // long text starts at the top
    Affine m = n.worldMatrix();
    if (cut) {
        Vec2 a = toPixels(m.apply({r.x, r.y + r.h})), b = toPixels(m.apply({r.x + r.w, r.y}));
        SDL_Rect clip{int(std::floor(std::min(a.x, b.x))), int(std::floor(std::min(a.y, b.y))),
                      int(std::ceil(std::fabs(b.x - a.x))), int(std::ceil(std::fabs(b.y - a.y)))};
        if (!clipStack_.empty()) clip = intersect(clip, clipStack_.back());
        clipStack_.push_back(clip);
    }
    if (txt.outline.a > 0) {
        Color o = txt.outline;
        o.a *= alpha;
        Affine shifted = m;
        shifted.tx += 1.5f;
        shifted.ty -= 1.5f;
        drawQuad(e->tex, e->id, shifted, {x, y, w, h}, {0, 0, float(e->w), float(e->h)}, o, false);
    }
    drawQuad(e->tex, e->id, m, {x, y, w, h}, {0, 0, float(e->w), float(e->h)}, c, false);
    if (cut) clipStack_.pop_back();
}

std::vector<uint32_t> SdlFront::readPixels() {
    std::vector<uint32_t> px(size_t(outW_) * size_t(outH_));
    SDL_RenderFlush(renderer_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), outW_ * 4) != 0) px.clear();
    return px;
}

bool SdlFront::screenshot(const std::string& path, std::string* why) {
    std::string reason;
    render();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, outW_, outH_, 32, SDL_PIXELFORMAT_ARGB8888);
    bool ok = shot != nullptr;
    if (ok && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) != 0) {
        ok = false;
        reason = SDL_GetError();
    }
    if (!shot) reason = SDL_GetError();
    ok = ok && writePng(path, outW_, outH_, static_cast<const uint32_t*>(shot->pixels), &reason);
    SDL_FreeSurface(shot);
    if (!ok) Log::warn("Screenshot failed: " + path + " (" + reason + ")");
    if (why) *why = reason;
    return ok;
}

namespace {
std::string keyName(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE: return "Escape";
    case SDLK_AC_BACK: return "AC Back";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return "Return";
    default: return SDL_GetKeyName(k);
    }
}
} // namespace

bool SdlFront::pumpEvents(double waitSeconds) {
    auto& eng = Engine::instance();
    SDL_Event ev;
    bool got = waitSeconds > 0 ? SDL_WaitEventTimeout(&ev, int(std::ceil(waitSeconds * 1000))) != 0
                               : SDL_PollEvent(&ev) != 0;
    bool alive = true;
    bool textWanted = Input::focusedField() != nullptr;
    if (textWanted && !SDL_IsTextInputActive()) SDL_StartTextInput();
    if (!textWanted && SDL_IsTextInputActive()) SDL_StopTextInput();
    while (got) {
        switch (ev.type) {
        case SDL_QUIT: alive = false; break;
        case SDL_MOUSEBUTTONDOWN:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                eng.pointerDown(toCanvas(ev.button.x, ev.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
                eng.pointerUp(toCanvas(ev.button.x, ev.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which != SDL_TOUCH_MOUSEID && (ev.motion.state & SDL_BUTTON_LMASK))
                eng.pointerMove(toCanvas(ev.motion.x, ev.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // Multi-touch off: only the finger that went down first is followed.
            if (ev.type == SDL_FINGERDOWN) {
                if (activeFinger_ >= 0) break;
                activeFinger_ = ev.tfinger.fingerId;
            } else if (ev.tfinger.fingerId != activeFinger_) {
                break;
            }
            if (ev.type == SDL_FINGERUP) activeFinger_ = -1;
            Vec2 p = toCanvas(int(ev.tfinger.x * outW_), int(ev.tfinger.y * outH_));
            if (ev.type == SDL_FINGERDOWN) eng.pointerDown(p);
            else if (ev.type == SDL_FINGERUP) eng.pointerUp(p);
            else eng.pointerMove(p);
            break;
        }
        case SDL_KEYDOWN:
            if (ev.key.keysym.sym == SDLK_F11) {
                if (!ev.key.repeat) toggleFullscreen();  // the window's own key, not the game's
            } else if (!ev.key.repeat) {
                eng.pressKey(keyName(ev.key.keysym.sym));
            }
            break;
        case SDL_KEYUP:
            if (ev.key.keysym.sym != SDLK_F11) eng.releaseKey(keyName(ev.key.keysym.sym));
            break;
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            const float notches = float(ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y);
            // Wheel down shows what comes later in the list.
            eng.scrollWheel(toCanvas(mx, my), -notches);
            break;
        }
        case SDL_TEXTINPUT: eng.typeText(ev.text.text); break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
                updateViewport();
                fullRedraw_ = true;
                markVisualChange();
            }
            break;
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET:
            releaseTextures();
            markVisualChange();
            break;
        case SDL_APP_WILLENTERBACKGROUND: eng.pressKey("__background"); break;
        case SDL_DROPFILE:
            if (ev.drop.file) {
                const std::string path = ev.drop.file;
                SDL_free(ev.drop.file);
                if (onFileDropped) onFileDropped(path);
            }
            break;
        default: break;
        }
        // The rest of what that pump brought in: pumping the X connection again for each event
        // costs a round of reads every time.
        got = SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
    }
    return alive;
}

} // namespace engine
