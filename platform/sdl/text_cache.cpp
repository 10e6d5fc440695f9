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

TextCache::TextCache(SDL_Renderer* r) : r_(r) {
    regular_ = SdlFront::findFont(false);
    bold_ = SdlFront::findFont(true);
    if (regular_.empty()) Log::warn("No font found: texts will not be drawn");
}

TextCache::~TextCache() {
    clear();
    for (Face* f : {&regularFace_, &boldFace_}) {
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
    const Uint64 t0 = SDL_GetPerformanceCounter();
    struct Timed {
        Uint64 t0;
        double& total;
        ~Timed() { total += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency()); }
    } timed{t0, renderSeconds};
    SDL_Surface* s = nullptr;
    if (auto ready = prepared_.find(key); ready != prepared_.end()) {
        s = ready->second;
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
    if (!e.tex) return nullptr;
    SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
    bytes_ += e.bytes();
    drawnBytes_ += e.bytes();
    return &(entries_[key] = e);
}

void TextCache::renderWanted() {
    for (auto& [key, w] : wanted_)
        if (SDL_Surface* s = renderSurface(w.text, w.px, w.bold, w.wrapPx, w.c, w.align)) prepared_.emplace(key, s);
    wanted_.clear();
}

void TextCache::endFrame(bool newScale) {
    // Rendered for a first frame that came out otherwise (another window size).
    dropPrepared();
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

int TextCache::width(std::string_view text, int px, bool bold) {
    TTF_Font* f = font(px, bold);
    if (!f || text.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, std::string(text).c_str(), &w, &h) != 0) return 0;
    return w;
}

SDL_Surface* TextCache::renderSurface(const std::string& text, int px, bool bold, int wrapPx, SDL_Color c, int align) {
    TTF_Font* f = font(px, bold);
    if (!f) return nullptr;
    // Wrapped lines line up the way the text box is aligned.
    TTF_SetFontWrappedAlign(f, align == 0 ? TTF_WRAPPED_ALIGN_LEFT
                               : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT : TTF_WRAPPED_ALIGN_CENTER);
    return wrapPx > 0 ? TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), c, Uint32(wrapPx))
                      : TTF_RenderUTF8_Blended(f, text.c_str(), c);
}

std::string TextCache::key(const std::string& text, int px, bool bold, int wrapPx, SDL_Color c, int align) {
    std::string k = text;
    k += '\x1f' + std::to_string(px) + (bold ? "b" : "r") + std::to_string(wrapPx) + "a" + std::to_string(align) + ":" +
         std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    return k;
}

TTF_Font* TextCache::font(int px, bool bold) {
    const bool useBold = bold && !bold_.empty();
    const std::string& path = useBold ? bold_ : regular_;
    if (path.empty()) return nullptr;
    Face& face = useBold ? boldFace_ : regularFace_;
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
        if (fd >= 0) ::close(fd);
        if (!rw) rw = SDL_RWFromFile(path.c_str(), "rb");
        face.font = TTF_OpenFontRW(rw, 1, px);
        face.failed = face.font == nullptr;
        face.px = px;
        if (face.failed) Log::warn("Font unreadable: " + path);
    }
    if (face.font && face.px != px && TTF_SetFontSize(face.font, px) == 0) face.px = px;
    return face.font;
}

const TextCache::Entry* TextCache::drawn(Entry& e) {
    if (e.used != frame_) {
        e.used = frame_;
        drawnBytes_ += e.bytes();
    }
    return &e;
}

} // namespace engine
