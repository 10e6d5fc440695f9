#pragma once
#include <SDL_rect.h>
#include <SDL_render.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/node.h"
#include "platform/window_place.h"

struct SDL_Window;
struct SDL_Surface;

namespace engine {

class PictureCache;
class TextCache;
struct DisplayList;
struct DrawItem;

// The SDL2 front end: a window (or an offscreen surface when headless), drawing of the active
// trees at the 1280x720 canvas, letterboxed, and the translation of SDL events into engine input.
class SdlFront {
public:
    struct Config {
        bool headless = false;
        std::string assetsDir = "assets";
        std::string title = "Mindi";
        int width = 1280, height = 720;
        // The window's place from the last run; used when it is on some display.
        std::optional<WindowPlace> place;
    };
    SdlFront();
    ~SdlFront();
    // prepare() and openWindow() in one go (or the offscreen surface when headless).
    bool init(const Config& cfg);
    // A window in three steps, so that the first frame's pictures and texts are made while the
    // window opens: prepare() sets up drawing at the size the window will have, the scene is
    // built, prefetchFirstFrame() reads and renders what it shows on a worker thread, and
    // openWindow() opens the window and takes its work.
    bool prepare(const Config& cfg);
    void prefetchFirstFrame();
    bool openWindow();
    void shutdown();

    // Draws the running scene and the persistent nodes, every picture in. Only the regions where
    // this frame differs from the last are drawn again (nothing at all when nothing changed);
    // the rest of the last frame, the felt and seats that do not move, stays as it was.
    void render();
    // The next render draws everything.
    void invalidate();
    // Off: every render that has anything to draw draws the whole frame (for benchmarks).
    void setPartialRedraw(bool on) { cacheEnabled_ = on; }
    // Off: what an opaque picture or fill paints over is drawn all the same (tests compare).
    void setHiddenSkipped(bool on) { cullHidden_ = on; }
    // Off: a faded or tinted picture is multiplied by the renderer as it is drawn (tests compare).
    void setFadedCopies(bool on);
    // Pixels the last render left undrawn because something opaque was drawn over them.
    long lastHiddenPixels() const { return hiddenPixels_; }
    // The regions (window pixels) the last render drew; empty when nothing changed.
    const std::vector<SDL_Rect>& lastRedrawn() const { return lastRedrawn_; }
    void present();
    // The pixels last drawn, ARGB, row by row (tests compare frames).
    std::vector<uint32_t> readPixels();
    // Renders everything and writes it to a PNG.
    bool screenshot(const std::string& path, std::string* why = nullptr);
    // Pumps SDL events into the engine; returns false when the window was closed.
    bool pumpEvents(double waitSeconds);
    // A file dragged onto the window (its path).
    std::function<void(const std::string&)> onFileDropped;
    bool headless() const { return headless_; }
    // The frame rate the window runs at while anything moves: the game's own, but at most
    // kSoftwareFrameRate when the CPU draws every pixel (no GPU).
    static constexpr int kSoftwareFrameRate = 30;
    int frameRate(int wanted) const;
    std::string rendererName() const;
    SDL_Window* window() const { return window_; }
    // The window's place out of full screen; nothing when headless.
    std::optional<WindowPlace> windowPlace() const;
    // F11: the desktop's full screen and back.
    void toggleFullscreen();
    bool fullscreen() const;
    // Milliseconds spent so far reading pictures and rendering texts, for the start-up log.
    std::string loadCosts() const;

    // A frame keeps every texture it draws. Of the pictures and texts it does not draw, the least
    // recently drawn go beyond these bytes (about a scene's worth, for a quick return to it).
    // After a change of the window's scale, what the first frame at the new scale does not draw
    // goes at once: it was made for the old size.
    static constexpr size_t kIdlePictureBytes = size_t{24} << 20;
    static constexpr size_t kIdleTextBytes = size_t{2} << 20;
    // Textures held for pictures and for rendered texts, and their pixel bytes.
    struct CacheStats {
        size_t pictureTextures = 0, pictureBytes = 0, textTextures = 0, textBytes = 0;
        size_t fadedTextures = 0, fadedBytes = 0;  // copies of pictures drawn faded, this frame's only
    };
    CacheStats cacheStats() const;
    // Frees every texture of the caches; the next render makes what it draws again.
    void releaseTextures();

    // Draw calls made in the last render (for benchmarks and tests).
    int lastDrawCalls() const { return drawCalls_; }

    static std::string findFont(bool bold);

private:
    void drawNode(const Node& n, float alpha, bool clip);
    void drawImage(const Node& n, const class Image& img, float alpha);
    void drawText(const Node& n, const class Text& txt, float alpha);
    void drawQuad(void* texture, uint64_t texId, const Affine& m, Rect local, Rect uv, struct Color c, bool opaque,
                  SDL_Rect solid = {});
    void pushGeometry(void* texture, uint64_t texId, const std::vector<SDL_Vertex>& v, const std::vector<int>& idx);
    void roundedPanel(const Affine& m, Rect local, float radius, struct Color c);
    void radialFan(SDL_Texture* tex, uint64_t texId, const Affine& m, Rect local, float fill, struct Color c);
    void radialSweep(SDL_Texture* tex, uint64_t texId, int texW, int texH, const Affine& m, Rect local, Rect uv,
                     float fill, struct Color c);
    struct Disc {
        SDL_Texture* tex = nullptr;
        uint64_t id = 0;
    };
    const Disc* discOf(int pixelRadius);
    void dropDiscs();
    void pushItem(DrawItem& it);
    void replay(const DrawItem& it, const SDL_Rect& region);
    void replayUncovered(size_t item, const SDL_Rect& region);
    Vec2 toPixels(Vec2 canvas) const;
    Vec2 toCanvas(int px, int py) const;
    void updateViewport();
    void finishPrefetch();
    void setHints();
    void makeCaches();
    void attachRenderer();

    Config cfg_;
    bool noting_ = false;        // walking the scene for what its first frame needs, drawing nothing
    bool heapRoomOpen_ = false;  // until the first present
    std::thread prefetchWorker_, prefaultWorker_;
    double prefetchSeconds_ = 0;  // the read-ahead's time, for the start-up log; set before the join

    bool headless_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    std::unique_ptr<PictureCache> pictures_;
    std::unique_ptr<TextCache> texts_;
    std::map<int, Disc> discs_;  // corner pieces of rounded panels, by pixel radius
    float scale_ = 1, offX_ = 0, offY_ = 0;
    float cachedScale_ = 0;  // the scale the caches' textures were last drawn at
    int outW_ = 1280, outH_ = 720;
    int drawCalls_ = 0;
    long hiddenPixels_ = 0;
    bool cullHidden_ = true;
    std::unique_ptr<DisplayList> prev_, cur_;
    std::vector<SDL_Rect> clipStack_, lastRedrawn_, pendingPresent_;
    bool presentAll_ = false, fullRedraw_ = true, retained_ = false, cacheEnabled_ = true, redrawLog_ = false;
    bool iconPending_ = false;
    long long activeFinger_ = -1;
    std::string assetsDir_;
    std::optional<WindowPlace> beforeFullscreen_;
};

} // namespace engine
