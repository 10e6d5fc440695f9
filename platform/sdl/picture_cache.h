#pragma once
// The front end's picture textures (PictureCache) and what it reads them from: the BMPs the
// build makes of the art, and pictures decoded in memory.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/picture_codec.h"
#include "platform/picture_list.h"
#include "platform/sdl/sdl_front.h"
#include "platform/ui.h"

namespace engine {

// The build's own BMPs: 24-bit BGR, or 32-bit ARGB in bit fields, rows bottom-up. Anything else
// is left to SDL's own reader.
struct BuiltBmp {
    int w = 0, h = 0, bits = 0;
    size_t fileRow = 0;
    Uint32 format = 0;  // of the texture it becomes
};

// A built BMP read whole into memory, ready to become a texture (on a worker thread).
struct DecodedBmp {
    BuiltBmp layout;
    std::vector<Uint8> pixels;  // top-down, 4 bytes a pixel
    SDL_Rect solid{};
};

// Pictures read from the raster files the build made of the SVG art, one texture per built
// size, and textures of pictures made in memory (downloads), kept as SdlFront's budgets say.
// A picture drawn at another size is scaled by the renderer.
class PictureCache {
public:
    static constexpr size_t kIdleBytes = SdlFront::kIdlePictureBytes;

    PictureCache(SDL_Renderer* r, std::string dir) : r_(r), dir_(std::move(dir)) { readList(); }
    ~PictureCache() { clear(); }
    // Drawn by the CPU, a built picture's texels are kept readable: a picture drawn faded is
    // then drawn from a copy with its alpha multiplied in (see faded()). The software
    // renderer's textures are plain memory either way.
    void setRenderer(SDL_Renderer* r, bool cpuDrawn) {
        r_ = r;
        access_ = cpuDrawn ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
    }
    void clear();
    struct Entry {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;          // texture pixels
        float natW = 0, natH = 0;  // the picture's own size, for sub-rectangles
        uint64_t version = 0;
        uint64_t id = 0;      // changes with the texture's content
        bool opaque = false;  // drawn without blending when no alpha is asked for
        SDL_Rect solid{};     // texels all opaque, about the middle
        uint64_t used = 0;    // the frame that last drew it
        bool missing = false; // no such file: said once, never read again
        std::weak_ptr<const PixelImage> image;  // a picture made in memory: the texture's owner
        size_t bytes() const { return tex ? size_t(w) * size_t(h) * 4 : 0; }
    };
    double loadSeconds = 0;  // spent reading pictures, for the start-up log
    size_t wantedBytes = 0;  // the pixels of the noted files' textures, about

    // Notes the built file get() would read for this picture at this size, to be read ahead.
    void note(const Picture& p, int pw, int ph);

    // Reads the noted files into memory; get() makes their textures from there. Runs on a
    // worker thread while nothing else touches the cache.
    void decodeWanted();

    void beginFrame() {
        ++frame_;
        drawnBytes_ = 0;
    }
    // After a frame's pictures are in (it draws only what it fetched).
    void endFrame(bool newScale);

    const Entry* get(const Picture& p, int pw, int ph);

    // A built picture whose fade or tint is changing, with the colour multiplied into a copy of
    // its texels: the software renderer blends a picture several times faster when it need not
    // multiply each texel on the way, and a changing colour draws it every frame. Null where it
    // does not pay: a still tint (drawn again only now and then, not worth the memory), small
    // pictures, pictures kept by the GPU, opaque ones (which it fades fast itself).
    static constexpr long kFadedMinPixels = 4096, kFadedMaxPixels = 256 * 1024;
    const Entry* faded(const Entry& e, SDL_Color c);

    void setFadedCopies(bool on) { fadedCopies_ = on; }
    size_t fadedTextures() const;
    size_t fadedBytes() const;

    size_t textures() const;
    size_t bytes() const { return bytes_; }

private:
    struct LookupKey {
        std::string path;
        int w, h;
        bool operator==(const LookupKey& o) const { return w == o.w && h == o.h && path == o.path; }
    };
    struct LookupHash {
        size_t operator()(const LookupKey& k) const {
            return std::hash<std::string>()(k.path) ^ (size_t(k.w) * 73856093u) ^ (size_t(k.h) * 19349663u);
        }
    };

    const Entry* drawn(Entry& e);
    void drop(Entry& e);

    void readList();

    // An entry for a texture made of one of the build's pictures.
    static Entry builtEntry(SDL_Texture* tex, int w, int h, bool opaque, SDL_Rect solid, const BuiltPicture* built);

    Entry load(const std::string& file, const BuiltPicture* built);

    const Entry* getPixels(const std::shared_ptr<PixelImage>& img);
    SDL_Renderer* r_;
    std::string dir_;
    PictureList list_;
    std::unordered_map<std::string, Entry> assets_;  // node-stable: lookups_ points into it
    std::unordered_map<LookupKey, Entry*, LookupHash> lookups_;
    std::unordered_map<const PixelImage*, Entry> pixels_;
    struct Faded {
        Entry entry;          // the copy, while the colour changes
        SDL_Color color{};    // the copy's
        SDL_Color last{};     // the picture's, the last frame it was drawn
        int stillFrames = 0;  // drawn since in the same colour
        uint64_t used = 0;    // the frame that last drew it; 0 before the first
    };
    static constexpr int kStillFrames = 30;
    std::unordered_map<uint64_t, Faded> faded_;  // by the id of the picture's texture
    SDL_TextureAccess access_ = SDL_TEXTUREACCESS_STATIC;
    bool fadedCopies_ = true;
    std::vector<std::string> wanted_;                    // noted, to be read ahead
    std::unordered_map<std::string, DecodedBmp> prepared_;  // read ahead, by file
    uint64_t frame_ = 0;
    size_t bytes_ = 0, drawnBytes_ = 0;  // all textures; those the current frame drew
};

} // namespace engine
