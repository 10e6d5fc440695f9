#pragma once
// The front end's rendered texts (TextCache): one texture per text, size, colour and wrap.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/script_runs.h"
#include "platform/sdl/sdl_front.h"

namespace engine {

// Rendered text kept between frames, as SdlFront's budget says.
class TextCache {
public:
    static constexpr size_t kIdleBytes = SdlFront::kIdleTextBytes;

    // fontsDir holds the faces of the Indic scripts (Noto Sans Devanagari and Gujarati).
    explicit TextCache(SDL_Renderer* r, const std::string& fontsDir = "assets/fonts");
    ~TextCache();
    void setRenderer(SDL_Renderer* r) { r_ = r; }
    void clear();
    struct Entry {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        uint64_t used = 0;
        uint64_t id = 0;
        size_t bytes() const { return size_t(w) * size_t(h) * 4; }
    };
    double renderSeconds = 0;  // spent opening the fonts and rendering new texts
    // Notes a text get() would render, to be rendered ahead.
    void note(const std::string& text, int px, bool bold, int wrapPx, SDL_Color c, int align);

    const Entry* get(const std::string& text, int px, bool bold, int wrapPx, SDL_Color c, int align = 1);
    // Opens the faces the noted texts use here, so that the worker rendering them has nothing
    // to open (or to log).
    void openWantedFaces() {
        for (const auto& [key, w] : wanted_)
            for (const ScriptRun& run : runsOf(w.text)) font(w.px, w.bold, run.script);
    }
    // Renders the noted texts ahead; get() makes their textures from there. Runs on a worker
    // thread while nothing else touches the cache or the fonts.
    void renderWanted();
    void beginFrame() {
        ++frame_;
        drawnBytes_ = 0;
    }
    void endFrame(bool newScale);
    size_t textures() const { return entries_.size(); }
    size_t bytes() const { return bytes_; }

    // Width in pixels of one line, as get() would draw it.
    int width(std::string_view text, int px, bool bold);
    // The surface get() makes its texture from; the caller frees it.
    SDL_Surface* renderSurface(const std::string& text, int px, bool bold, int wrapPx, SDL_Color c, int align);

private:
    struct Wanted {
        std::string text;
        int px;
        bool bold;
        int wrapPx;
        SDL_Color c;
        int align;
    };
    void dropPrepared() {
        for (auto& [k, surface] : prepared_) SDL_FreeSurface(surface);
        prepared_.clear();
    }
    static std::string key(const std::string& text, int px, bool bold, int wrapPx, SDL_Color c, int align);
    std::unordered_map<std::string, Wanted> wanted_;          // noted, to be rendered ahead
    std::unordered_map<std::string, SDL_Surface*> prepared_;  // rendered ahead, by key

    // One opened face each for regular and bold, per script; the size is switched on it as
    // texts need. An Indic face is set to its script so SDL_ttf's HarfBuzz shapes its runs.
    TTF_Font* font(int px, bool bold, Script script = Script::Latin);
    static std::vector<ScriptRun> runsOf(const std::string& text);
    // Runs drawn one after another on one line, on a common baseline.
    SDL_Surface* renderRuns(const std::vector<ScriptRun>& runs, int px, bool bold, SDL_Color c);
    struct Face {
        TTF_Font* font = nullptr;
        void* mapped = nullptr;
        size_t mappedBytes = 0;
        int px = 0;
        bool failed = false;
    };
    Face regularFace_, boldFace_;
    Face indicFaces_[2][2];  // [Devanagari, Gujarati][regular, bold]
    SDL_Renderer* r_;
    std::string regular_, bold_;
    std::string indicPaths_[2][2];
    const Entry* drawn(Entry& e);

    std::unordered_map<std::string, Entry> entries_;
    uint64_t frame_ = 0;
    size_t bytes_ = 0, drawnBytes_ = 0;  // all texts; those the current frame drew
};

} // namespace engine
