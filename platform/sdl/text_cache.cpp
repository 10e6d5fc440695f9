/*
 * Turns strings into textures and keeps them between frames, so that a text drawn again costs a
 * lookup. get() looks for an entry under its key and, on a miss, makes a texture from a surface
 * rendered on the spot or prepared earlier by note() and renderWanted(). Each entry carries the
 * number of the frame that last drew it, and endFrame() uses these numbers to choose what to free.
 * Rendering and measuring both go through font(), whose faces are opened on first use and resized
 * in place, so they share state and must not run at the same time.
 */
#include "platform/sdl/text_cache.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/log.h"
#include "platform/sdl/front_shared.h"

namespace engine {

// The Indic paths are filled in unchecked; a missing file shows only when font() first opens it.
// The first index, 0 for Devanagari and 1 for Gujarati, must match the one font() computes.
TextCache::TextCache(SDL_Renderer* r, const std::string& fontsDir) : r_(r) {
    regular_ = SdlFront::findFont(false);
    bold_ = SdlFront::findFont(true);
    if (regular_.empty()) Log::warn("No font found: texts will not be drawn");
    const char* names[2][2] = {{"NotoSansDevanagari-Regular.ttf", "NotoSansDevanagari-Bold.ttf"},
                               {"NotoSansGujarati-Regular.ttf", "NotoSansGujarati-Bold.ttf"}};
    for (int script = 0; script < 2; ++script)
        for (int bold = 0; bold < 2; ++bold) indicPaths_[script][bold] = fontsDir + "/" + names[script][bold];
}

// The textures go first, so the renderer must still exist here.
TextCache::~TextCache() {
    clear();
    for (Face* f : {&regularFace_, &boldFace_, &indicFaces_[0][0], &indicFaces_[0][1], &indicFaces_[1][0],
                    &indicFaces_[1][1]}) {
        // The font reads its glyphs from the mapping, so it is closed before the pages are
        // unmapped.
        if (f->font) TTF_CloseFont(f->font);
        if (f->mapped) ::munmap(f->mapped, f->mappedBytes);
    }
}

void TextCache::clear() {
    dropPrepared();
    for (auto& [k, e] : entries_) SDL_DestroyTexture(e.tex);
    entries_.clear();
    bytes_ = 0;
}

// Only records the request. A text that already has a texture is skipped, and a repeated one is
// kept once, by its key.
void TextCache::note(const std::string& text, int px, bool bold, int wrapPx, SDL_Color c, int align) {
    if (text.empty() || px <= 0) return;
    std::string k = key(text, px, bold, wrapPx, c, align);
    if (!entries_.count(k)) wanted_.emplace(std::move(k), Wanted{text, px, bold, wrapPx, c, align});
}

const TextCache::Entry* TextCache::get(const std::string& text, int px, bool bold, int wrapPx, SDL_Color c, int align) {
    if (text.empty() || px <= 0) return nullptr;
    std::string key = this->key(text, px, bold, wrapPx, c, align);
    auto it = entries_.find(key);
    if (it != entries_.end()) return drawn(it->second);
    // Started after the lookup, so renderSeconds counts misses only; the destructor adds the time
    // on each way out, failures included.
    const Uint64 t0 = SDL_GetPerformanceCounter();
    struct Timed {
        Uint64 t0;
        double& total;
        ~Timed() { total += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency()); }
    } timed{t0, renderSeconds};
    SDL_Surface* s = nullptr;
    if (auto ready = prepared_.find(key); ready != prepared_.end()) {
        s = ready->second;
        // The surface now belongs to this call, which frees it below, so it must leave the map.
        prepared_.erase(ready);
    } else {
        s = renderSurface(text, px, bold, wrapPx, c, align);
    }
    if (!s) return nullptr;
    Entry e;
    e.tex = SDL_CreateTextureFromSurface(r_, s);
    e.w = s->w;
    e.h = s->h;
    e.used = frame_;
    e.id = nextTextureId();
    SDL_FreeSurface(s);
    // Nothing is stored on failure, so the next get() tries again.
    if (!e.tex) return nullptr;
    SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
    bytes_ += e.bytes();
    // Counted here because the entry already bears this frame's number, and drawn() will not count
    // it again.
    drawnBytes_ += e.bytes();
    return &(entries_[key] = e);
}

// Makes surfaces only and leaves the renderer alone; get() turns them into textures later. A text
// that fails here is simply absent, and get() renders it itself.
void TextCache::renderWanted() {
    for (auto& [key, w] : wanted_)
        if (SDL_Surface* s = renderSurface(w.text, w.px, w.bold, w.wrapPx, w.c, w.align)) prepared_.emplace(key, s);
    wanted_.clear();
}

void TextCache::endFrame(bool newScale) {
    // Rendered for a first frame that came out otherwise (another window size).
    dropPrepared();
    // Idle bytes are those held but not drawn this frame. Were the limit 2 MiB, 5 held and 2 drawn
    // would leave 3 idle, and the oldest would go until at most 2 remain.
    if (!newScale && bytes_ - drawnBytes_ <= kIdleBytes) return;
    std::vector<std::pair<uint64_t, decltype(entries_)::iterator>> old;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->second.used != frame_) old.emplace_back(it->second.used, it);
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [used, it] : old) {
        if (!newScale && bytes_ - drawnBytes_ <= kIdleBytes) break;
        bytes_ -= it->second.bytes();
        SDL_DestroyTexture(it->second.tex);
        entries_.erase(it);
    }
}

// Adds up the runs' widths, so runs of 40 and 25 pixels give 65. One run that cannot be measured
// makes the whole result 0, not a partial sum.
int TextCache::width(std::string_view text, int px, bool bold) {
    if (text.empty()) return 0;
    int total = 0;
    const std::string whole(text);  // the runs point into it
    for (const ScriptRun& run : runsOf(whole)) {
        TTF_Font* f = font(px, bold, run.script);
        int w = 0, h = 0;
        if (!f || TTF_SizeUTF8(f, std::string(run.text).c_str(), &w, &h) != 0) return 0;
        total += w;
    }
    return total;
}

std::vector<ScriptRun> TextCache::runsOf(const std::string& text) {
    if (!hasIndicScript(text)) return {{Script::Latin, text}};
    return scriptRuns(text);
}

// Sets the runs side by side on one baseline. With ascents 20 and 24 and heights 26 and 34, above
// is 24 and below is 10: the result is 34 high, the first part starts at y 4 and the second at 0.
SDL_Surface* TextCache::renderRuns(const std::vector<ScriptRun>& runs, int px, bool bold, SDL_Color c) {
    std::vector<SDL_Surface*> parts;
    std::vector<int> ascents;
    int width = 0, above = 0, below = 0;
    for (const ScriptRun& run : runs) {
        TTF_Font* f = font(px, bold, run.script);
        SDL_Surface* part = f ? TTF_RenderUTF8_Blended(f, std::string(run.text).c_str(), c) : nullptr;
        // A run that cannot be rendered is left out and takes no width; the others are still
        // drawn.
        if (!part) continue;
        parts.push_back(part);
        ascents.push_back(TTF_FontAscent(f));
        width += part->w;
        above = std::max(above, ascents.back());
        below = std::max(below, part->h - ascents.back());
    }
    SDL_Surface* out = parts.empty() ? nullptr
                                     : SDL_CreateRGBSurfaceWithFormat(0, width, above + below, 32, SDL_PIXELFORMAT_ARGB8888);
    int x = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (out) {
            // Copies colour and alpha unchanged. Blending onto the empty surface would scale the
            // colour by alpha here and again when the texture is drawn, darkening the glyph edges.
            SDL_SetSurfaceBlendMode(parts[i], SDL_BLENDMODE_NONE);
            SDL_Rect at{x, above - ascents[i], parts[i]->w, parts[i]->h};
            SDL_BlitSurface(parts[i], nullptr, out, &at);
        }
        x += parts[i]->w;
        SDL_FreeSurface(parts[i]);
    }
    return out;
}

SDL_Surface* TextCache::renderSurface(const std::string& text, int px, bool bold, int wrapPx, SDL_Color c, int align) {
    Script script = Script::Latin;
    if (hasIndicScript(text)) {
        const std::vector<ScriptRun> runs = scriptRuns(text);
        // A line that needs no wrapping is drawn run by run too.
        if (wrapPx <= 0 || (text.find('\n') == std::string::npos && width(text, px, bold) <= wrapPx))
            return renderRuns(runs, px, bold, c);
        // Text wrapped over lines is drawn in one face, its first Indic script's (which has the
        // digits and most punctuation too).
        for (const ScriptRun& run : runs)
            if (run.script != Script::Latin) {
                script = run.script;
                break;
            }
    }
    TTF_Font* f = font(px, bold, script);
    if (!f) return nullptr;
    // Wrapped lines line up the way the text box is aligned.
    TTF_SetFontWrappedAlign(f, align == 0 ? TTF_WRAPPED_ALIGN_LEFT
                               : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER);
    return wrapPx > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), c, Uint32(wrapPx))
                      : TTF_RenderUTF8_Blended(f, text.c_str(), c);
}

// White bold "Hi" at 20 pixels, unwrapped, align 1, gives "Hi", the separator, then
// "20b0a1:255,255,255". Alpha is not part of the key.
std::string TextCache::key(const std::string& text, int px, bool bold, int wrapPx, SDL_Color c, int align) {
    std::string k = text;
    k += '\x1f' + std::to_string(px) + (bold ? "b" : "r") + std::to_string(wrapPx) + "a" + std::to_string(align) + ":" +
         std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    return k;
}

// One face serves all sizes of a script and weight, so the returned font keeps this size only
// until the next call that asks the same face for another.
TTF_Font* TextCache::font(int px, bool bold, Script script) {
    const bool indic = script != Script::Latin;
    const int which = script == Script::Gujarati ? 1 : 0;
    // Without a bold Latin font, bold text falls back to the regular one.
    const bool useBold = bold && (indic || !bold_.empty());
    const std::string& path = indic ? indicPaths_[which][useBold] : useBold ? bold_ : regular_;
    if (path.empty()) return nullptr;
    Face& face = indic ? indicFaces_[which][useBold] : useBold ? boldFace_ : regularFace_;
    // A failure is remembered, so a bad file is tried and logged once.
    if (!face.font && !face.failed) {
        // Mapped, so that loading a glyph is a memory read rather than a seek and a read of
        // the file (the first lobby frame loads hundreds); only the pages used are resident.
        SDL_RWops* rw = nullptr;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st{};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
            void* at = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (at != MAP_FAILED) {
                face.mapped = at;
                face.mappedBytes = size_t(st.st_size);
                rw = SDL_RWFromConstMem(at, int(st.st_size));
            }
        }
        // The mapping outlives the descriptor.
        if (fd >= 0) ::close(fd);
        if (!rw) rw = SDL_RWFromFile(path.c_str(), "rb");
        // The 1 hands the stream to SDL_ttf, which closes it with the font; the mapped pages
        // remain ours to release.
        face.font = TTF_OpenFontRW(rw, 1, px);
        face.failed = face.font == nullptr;
        face.px = px;
        if (face.failed) Log::warn("Font unreadable: " + path);
        if (face.font && indic) {
            TTF_SetFontScriptName(face.font, script == Script::Gujarati ? "Gujr" : "Deva");
            TTF_SetFontDirection(face.font, TTF_DIRECTION_LTR);
        }
    }
    // The size is recorded only on success, so a failed change is tried again at the next call.
    if (face.font && face.px != px && TTF_SetFontSize(face.font, px) == 0) face.px = px;
    return face.font;
}

// Counts an entry's bytes once per frame however often it is drawn, so that drawnBytes_ can be
// subtracted from bytes_ in endFrame().
const TextCache::Entry* TextCache::drawn(Entry& e) {
    if (e.used != frame_) {
        e.used = frame_;
        drawnBytes_ += e.bytes();
    }
    return &e;
}

} // namespace engine
