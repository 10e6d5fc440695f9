/*
 * Turns picture files and in-memory images into SDL textures and keeps them between frames. get()
 * picks a raster file for the drawn size, loads it once into assets_ and remembers the answer in
 * lookups_, which points into assets_; in-memory images go by address through pixels_. note() and
 * decodeWanted() can decode files ahead, leaving load() to upload them. Drawing stamps an entry
 * with frame_, and endFrame() goes by those stamps to free idle textures, the longest unused
 * first. faded() keeps tinted copies apart from the bytes_ total.
 */
#include "platform/sdl/picture_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/log.h"
#include "platform/picture_download.h"
#include "platform/sdl/front_shared.h"

namespace engine {

namespace {
// A missing file, an unknown size and a short read all give an empty string, so a cut-off file is
// not passed on as a whole one.
std::string readFile(const std::string& path) {
    std::string bytes;
    if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
        const Sint64 n = SDL_RWsize(rw);
        if (n > 0) {
            bytes.resize(size_t(n));
            if (SDL_RWread(rw, bytes.data(), 1, size_t(n)) != size_t(n)) bytes.clear();
        }
        SDL_RWclose(rw);
    }
    return bytes;
}

// Put together byte by byte, so the field needs no alignment and the machine's byte order does not
// matter.
Uint32 le32(const Uint8* p) { return Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16 | Uint32(p[3]) << 24; }

// Accepts two layouts: 24-bit uncompressed, and 32-bit with masks for ARGB. On success the stream
// stands at the first stored row, where both callers start reading.
bool readBuiltBmpHeader(SDL_RWops* rw, BuiltBmp& b) {
    // The 14-byte file header and 56 bytes of info header, which end with the alpha mask at 66. A
    // shorter file is refused.
    Uint8 head[70];
    if (SDL_RWread(rw, head, 1, sizeof head) != sizeof head || head[0] != 'B' || head[1] != 'M') return false;
    const Uint32 offset = le32(head + 10), infoSize = le32(head + 14);
    const Sint32 width = Sint32(le32(head + 18)), height = Sint32(le32(head + 22));
    const int planes = head[26] | head[27] << 8, bits = head[28] | head[29] << 8;
    const Uint32 compression = le32(head + 30);
    // A negative height would mean rows stored top-down, which convertBmpRows() would turn upside
    // down. The upper limit also bounds the buffers sized from these fields.
    if (planes != 1 || width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    if (bits == 24 && compression == 0) {
        // BMP rows are padded to a multiple of 4 bytes: 5 texels take 15 bytes and are stored in
        // 16.
        b.fileRow = (size_t(width) * 3 + 3) & ~size_t(3);
        // SDL's RGB888 takes 32 bits a texel with one byte unused, so these rows grow from 3 to 4
        // bytes a texel too.
        b.format = SDL_PIXELFORMAT_RGB888;
    } else if (bits == 32 && compression == 3 && infoSize >= 56 && le32(head + 54) == 0x00FF0000u &&
               le32(head + 58) == 0x0000FF00u && le32(head + 62) == 0x000000FFu && le32(head + 66) == 0xFF000000u) {
        b.fileRow = size_t(width) * 4;
        b.format = SDL_PIXELFORMAT_ARGB8888;
    } else {
        return false;
    }
    b.w = int(width);
    b.h = int(height);
    b.bits = bits;
    return SDL_RWseek(rw, offset, RW_SEEK_SET) >= 0;
}

// n file rows, as read (bottom-up), into n texture rows top-down.
void convertBmpRows(const BuiltBmp& b, const Uint8* in, Uint8* out, int n) {
    const size_t outRow = size_t(b.w) * 4;
    for (int i = 0; i < n; ++i) {
        const Uint8* src = in + size_t(i) * b.fileRow;
        // Row order is turned over within the block: of 3 rows, the first read lands last.
        Uint8* dst = out + size_t(n - 1 - i) * outRow;
        if (b.bits == 32) {
            // The masks checked in the header already give the texture's layout, and these rows
            // have no padding, so a plain copy will do.
            std::memcpy(dst, src, outRow);
        } else {
            // The file stores blue, green, red; alpha is filled in as opaque.
            auto* px = reinterpret_cast<Uint32*>(dst);
            for (int x = 0; x < b.w; ++x, src += 3)
                px[x] = 0xFF000000u | Uint32(src[2]) << 16 | Uint32(src[1]) << 8 | Uint32(src[0]);
        }
    }
}

// The largest upright rectangle about a picture's middle whose texels are all opaque: what the
// picture hides of whatever it is drawn over. Rows come in any order, 4 bytes a texel, alpha
// in the fourth.
class SolidMiddle {
public:
    // Each row is kept as a span [left, right). A row that is not handed in before rect() stays
    // empty and stops the growth there.
    SolidMiddle(int w, int h) : w_(w), left_(size_t(h)), right_(size_t(h)) {}
    void row(int y, const Uint8* px) {
        // Scans outward from the middle texel. In a row 8 wide with texels 2 to 6 opaque, it
        // starts at 4 and ends with l = 2, r = 7. If the middle texel is not opaque, l equals r
        // and the span is empty.
        int l = w_ / 2, r = l;
        if (px[l * 4 + 3] == 255) {
            while (l > 0 && px[(l - 1) * 4 + 3] == 255) --l;
            for (++r; r < w_ && px[r * 4 + 3] == 255;) ++r;
        }
        left_[size_t(y)] = l;
        right_[size_t(y)] = r;
    }
    void rows(int y0, const Uint8* px, int n) {
        for (int i = 0; i < n; ++i) row(y0 + i, px + size_t(i) * size_t(w_) * 4);
    }
    // Grown a row at a time from the middle row, up or down, whichever keeps it wider.
    SDL_Rect rect() const {
        const int h = int(left_.size());
        if (h == 0) return {};
        int top = h / 2, bottom = top, l = left_[size_t(top)], r = right_[size_t(top)];
        SDL_Rect best{l, top, r - l, 1};
        if (r <= l) return {};
        while (true) {
            // The width the box would have left after taking in row y. Rows outside the picture
            // give 0, which ends the growth at its edges.
            auto widthWith = [&](int y) {
                if (y < 0 || y >= h) return 0;
                return std::max(0, std::min(r, right_[size_t(y)]) - std::max(l, left_[size_t(y)]));
            };
            const int up = widthWith(top - 1), down = widthWith(bottom + 1);
            if (up == 0 && down == 0) break;
            const int y = up >= down ? --top : ++bottom;
            l = std::max(l, left_[size_t(y)]);
            r = std::min(r, right_[size_t(y)]);
            // The box can only narrow as it gets taller, so the best area may come before the end:
            // 10 by 4 (40) is kept over a later 6 by 5 (30).
            if (long(r - l) * (bottom - top + 1) > long(best.w) * best.h) best = {l, top, r - l, bottom - top + 1};
        }
        return best;
    }

private:
    int w_;
    std::vector<int> left_, right_;
};

// A row of ARGB texels times a colour, as the renderer multiplies them: each channel times the
// colour's, over 255 (rounded down, exactly). Written in runs of 64 bytes so that it is done
// many channels at a time.
void multiplyRow(const Uint8* in, Uint8* out, int texels, SDL_Color c) {
    constexpr int kRun = 64;
    Uint8 by[kRun];
    for (int i = 0; i < kRun; i += 4) {  // memory order B, G, R, A
        by[i] = c.b;
        by[i + 1] = c.g;
        by[i + 2] = c.r;
        by[i + 3] = c.a;
    }
    auto times = [](Uint8 v, Uint8 m) {
        // The product is at most 65025, which fits 16 bits. For 200 times 128, t is 25600 and
        // (25600 + 1 + 100) >> 8 gives 100, the same as 25600 / 255 rounded down.
        const uint16_t t = uint16_t(v * m);
        return Uint8((t + 1 + (t >> 8)) >> 8);  // t / 255
    };
    const int bytes = texels * 4;
    int i = 0;
    for (; i + kRun <= bytes; i += kRun)
        for (int k = 0; k < kRun; ++k) out[i + k] = times(in[i + k], by[k]);
    // The tail starts at a multiple of 64, so k can restart at 0 and each channel still meets its
    // own factor. A row of 10 texels, 40 bytes, is done wholly here.
    for (int k = 0; i < bytes; ++i, ++k) out[i] = times(in[i], by[k]);
}

// Closes the stream on every way out of the scope, early returns included.
struct CloseRw {
    SDL_RWops* rw;
    ~CloseRw() { SDL_RWclose(rw); }
};

// Read in bands straight into a texture: no whole-picture surface, and no converting blit,
// which for a 24-bit full-screen background costs more than reading it.
SDL_Texture* loadBuiltBmp(SDL_Renderer* r, SDL_TextureAccess access, const std::string& path, int& w, int& h, bool& opaque,
                          SDL_Rect& solid) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return nullptr;
    CloseRw close{rw};
    BuiltBmp b;
    if (!readBuiltBmpHeader(rw, b)) return nullptr;
    SDL_Texture* tex = SDL_CreateTexture(r, b.format, access, b.w, b.h);
    if (!tex) return nullptr;
    const size_t outRow = size_t(b.w) * 4;
    // About 256 KB of texture rows at a time, but at least one row: a picture 1920 wide has rows
    // of 7680 bytes and so bands of 34.
    const int band = std::max(1, int((256 * 1024) / outRow));
    std::vector<Uint8> in(size_t(std::min(band, b.h)) * b.fileRow);
    std::vector<Uint8> out(size_t(std::min(band, b.h)) * outRow);
    // Only a 32-bit picture can have transparent texels to look for; a 24-bit one is solid
    // throughout.
    std::optional<SolidMiddle> middle;
    if (b.bits == 32) middle.emplace(b.w, b.h);
    // The file begins with the bottom row, so the bands climb the texture: 100 rows in bands of 34
    // go to y 66, then 32, then the last 32 rows to y 0.
    for (int done = 0; done < b.h;) {
        const int n = std::min(band, b.h - done);
        // A short read gives up the half-filled texture, and load() then tries SDL's own BMP
        // reader.
        if (SDL_RWread(rw, in.data(), b.fileRow, size_t(n)) != size_t(n)) {
            SDL_DestroyTexture(tex);
            return nullptr;
        }
        convertBmpRows(b, in.data(), out.data(), n);
        // The band's last row read is its top row on screen.
        const SDL_Rect rows{0, b.h - done - n, b.w, n};
        if (middle) middle->rows(rows.y, out.data(), n);
        if (SDL_UpdateTexture(tex, &rows, out.data(), int(outRow)) != 0) {
            SDL_DestroyTexture(tex);
            return nullptr;
        }
        done += n;
    }
    // The out parameters are written only on success.
    w = b.w;
    h = b.h;
    opaque = b.bits == 24;
    solid = middle ? middle->rect() : SDL_Rect{0, 0, b.w, b.h};
    return tex;
}

// Decodes the same two layouts as loadBuiltBmp(), but into memory and without the renderer; load()
// makes the texture later. After a failure d may be partly filled and should be discarded.
bool decodeBuiltBmp(const std::string& path, DecodedBmp& d) {
    // Mapped rather than read: the rows are converted from the file's own pages.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    // An empty file cannot be mapped, so it takes the failure path along with a failed fstat. The
    // mapping stays valid once the descriptor is closed.
    void* at = ::fstat(fd, &st) == 0 && st.st_size > 0 ? ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0)
                                                       : MAP_FAILED;
    ::close(fd);
    if (at == MAP_FAILED) return false;
    // Declared before the stream's closer, so it is destroyed after it: the stream reads from this
    // mapping and must be closed first.
    struct Unmap {
        void* at;
        size_t n;
        ~Unmap() { ::munmap(at, n); }
    } unmap{at, size_t(st.st_size)};
    SDL_RWops* rw = SDL_RWFromConstMem(at, int(st.st_size));
    if (!rw) return false;
    CloseRw close{rw};
    if (!readBuiltBmpHeader(rw, d.layout)) return false;
    const BuiltBmp& b = d.layout;
    const Sint64 rows = SDL_RWtell(rw);
    // The whole pixel block must lie inside the file. Reading a mapping past its end would fault,
    // where a read would merely come up short.
    if (rows < 0 || size_t(rows) + b.fileRow * size_t(b.h) > size_t(st.st_size)) return false;
    d.pixels.resize(size_t(b.w) * 4 * size_t(b.h));
    convertBmpRows(b, static_cast<const Uint8*>(at) + rows, d.pixels.data(), b.h);
    if (b.bits == 32) {
        SolidMiddle middle(b.w, b.h);
        // The rows are already turned over, so row 0 is the top one on screen, as the solid
        // rectangle needs.
        middle.rows(0, d.pixels.data(), b.h);
        d.solid = middle.rect();
    } else {
        d.solid = {0, 0, b.w, b.h};
    }
    return true;
}
} // namespace

// Frees the textures and forgets pictures decoded ahead. The picture list is kept, so get() can
// load everything again.
void PictureCache::clear() {
    prepared_.clear();
    for (auto& [k, f] : faded_) if (f.entry.tex) SDL_DestroyTexture(f.entry.tex);
    faded_.clear();
    for (auto& [k, e] : assets_) if (e.tex) SDL_DestroyTexture(e.tex);
    for (auto& [k, e] : pixels_) if (e.tex) SDL_DestroyTexture(e.tex);
    assets_.clear();
    lookups_.clear();
    pixels_.clear();
    bytes_ = drawnBytes_ = 0;
}

// Works out the file that get() would choose for this draw size and queues it once, unless it is
// already loaded. Nothing is read here.
void PictureCache::note(const Picture& p, int pw, int ph) {
    if (p.pixels || p.path.empty()) return;
    const BuiltPicture* built = list_.find(p.path);
    const auto size = built ? PictureList::chooseSize(*built, pw, ph) : std::pair<int, int>{0, 0};
    std::string file = PictureList::rasterFile(p.path, built, size);
    if (assets_.count(file) || std::find(wanted_.begin(), wanted_.end(), file) != wanted_.end()) return;
    wanted_.push_back(std::move(file));
    // An estimate at 4 bytes a texel, from the chosen size, else the listed natural size, else the
    // draw size: a chosen 200 by 100 adds 80000.
    wantedBytes += size_t(size.first > 0 ? size.first : built ? built->natW : pw) *
                   size_t(size.second > 0 ? size.second : built ? built->natH : ph) * 4;
}

// Decodes the queued files into prepared_, where load() picks them up. Files that are not BMP, or
// that fail to decode, are left for load() to read when they are drawn.
void PictureCache::decodeWanted() {
    for (const std::string& file : wanted_) {
        DecodedBmp d;
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".bmp") == 0 && decodeBuiltBmp(dir_ + "/" + file, d))
            prepared_.emplace(file, std::move(d));
    }
    wanted_.clear();
}

// Expects frame_ to be still the number of the frame just drawn, since any entry with another
// stamp counts as idle. With newScale every idle texture goes, not just those over the limit.
void PictureCache::endFrame(bool newScale) {
    // Read for a first frame that came out otherwise (another window size): of no more use.
    prepared_.clear();
    // A fade is over once its picture is drawn without it.
    for (auto it = faded_.begin(); it != faded_.end();) {
        if (it->second.used != frame_) {
            if (it->second.entry.tex) SDL_DestroyTexture(it->second.entry.tex);
            it = faded_.erase(it);
        }
        else ++it;
    }
    // Draw sizes of the old scale will not come back.
    if (newScale) lookups_.clear();
    // Textures whose picture is gone are of no more use.
    for (auto it = pixels_.begin(); it != pixels_.end();) {
        if (it->second.image.expired()) { drop(it->second); it = pixels_.erase(it); }
        else ++it;
    }
    // Only what this frame did not draw may be freed, so only that is measured against the limit.
    const size_t idle = bytes_ - drawnBytes_;
    if (!newScale && idle <= kIdleBytes) return;
    std::vector<std::pair<uint64_t, Entry*>> old;
    // These pointers stay good because the loop below only destroys textures; entries are erased
    // after it.
    for (auto& [k, e] : assets_) if (e.used != frame_ && e.tex) old.emplace_back(e.used, &e);
    for (auto& [k, e] : pixels_) if (e.used != frame_ && e.tex) old.emplace_back(e.used, &e);
    std::sort(old.begin(), old.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Idle textures go, oldest first, until what is left fits: 10 MB over the limit frees at least
    // 10 MB.
    size_t keep = newScale ? 0 : kIdleBytes, left = idle;
    for (auto& [used, e] : old) {
        if (left <= keep) break;
        left -= e->bytes();
        drop(*e);
    }
    // Entries without a texture are forgotten, and the lookups that led to them.
    for (auto it = lookups_.begin(); it != lookups_.end();) {
        // Lookups go before the assets they point to, or this test would read erased entries.
        // Missing pictures stay, so that their files are not tried again.
        if (!it->second->tex && !it->second->missing) it = lookups_.erase(it);
        else ++it;
    }
    for (auto it = assets_.begin(); it != assets_.end();) {
        if (!it->second.tex && !it->second.missing) it = assets_.erase(it);
        else ++it;
    }
    for (auto it = pixels_.begin(); it != pixels_.end();) {
        if (!it->second.tex) it = pixels_.erase(it);
        else ++it;
    }
}

// Returns null when there is nothing to draw: no path, a missing picture or a texture that could
// not be made. Otherwise the entry is marked as drawn this frame.
const PictureCache::Entry* PictureCache::get(const Picture& p, int pw, int ph) {
    if (p.pixels) return getPixels(p.pixels);
    if (p.path.empty()) return nullptr;
    // Most pictures are drawn at one size: remember the answer for it.
    LookupKey lk{p.path, pw, ph};
    // A hit still goes through drawn(), or a picture in steady use would look idle to endFrame().
    // A missing picture is remembered too and gives null without touching the disk.
    if (auto hit = lookups_.find(lk); hit != lookups_.end()) return drawn(*hit->second);
    const BuiltPicture* built = list_.find(p.path);
    std::string file = PictureList::rasterFile(p.path, built, built ? PictureList::chooseSize(*built, pw, ph)
                                                                     : std::pair<int, int>{0, 0});
    // Keyed by file, not by draw size, so several sizes served by one raster share its texture.
    auto it = assets_.find(file);
    if (it == assets_.end()) {
        const Uint64 t0 = SDL_GetPerformanceCounter();
        it = assets_.emplace(file, load(file, built)).first;
        bytes_ += it->second.bytes();
        loadSeconds += double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
    }
    // For art maintainers: every size a picture is drawn at, to fill assets/picture_sizes.txt.
    if (SDL_getenv("MINDI_PICTURE_SIZES"))
        Log::write("Picture " + p.path + " drawn at " + std::to_string(pw) + "x" + std::to_string(ph) + " from " + file);
    // Keeps a pointer into assets_, so that container must not move its elements when it grows.
    lookups_.emplace(std::move(lk), &it->second);
    return drawn(it->second);
}

// Gives a copy of the picture already multiplied by colour c, or null when no copy applies to this
// draw. A copy is made only once the colour changes from one drawn frame to the next.
const PictureCache::Entry* PictureCache::faded(const Entry& e, SDL_Color c) {
    // Both textures are locked below, which needs streaming access. Entries from files never set
    // their image, so it counts as expired; a live one marks an in-memory picture, which is left
    // out.
    if (!fadedCopies_ || access_ != SDL_TEXTUREACCESS_STREAMING || e.opaque || !e.image.expired() || !e.tex)
        return nullptr;
    const long n = long(e.w) * e.h;
    if (n < kFadedMinPixels || n > kFadedMaxPixels) return nullptr;
    Uint32 format = 0;
    // multiplyRow() takes the bytes as B, G, R, A, so no other format will do.
    if (SDL_QueryTexture(e.tex, &format, nullptr, nullptr, nullptr) != 0 || format != SDL_PIXELFORMAT_ARGB8888) return nullptr;
    // Keyed by content number, so a reloaded picture starts afresh. The record is made even when
    // null is returned, because the next frame needs the colour seen now.
    Faded& f = faded_[e.id];
    // Drawn again this frame: the copy holds one colour, the one it was first drawn in.
    if (f.used == frame_) {
        const bool asCopied = f.entry.tex && sameColor(f.color, c);
        return asCopied ? &f.entry : nullptr;
    }
    const bool seen = f.used != 0;  // drawn in an earlier frame
    const bool changing = seen && !sameColor(f.last, c);
    // Drawn in colours A, A, B over three frames, this goes 0, 1, 0, and only the third frame
    // counts as changing.
    f.stillFrames = seen && !changing ? f.stillFrames + 1 : 0;
    f.last = c;
    f.used = frame_;
    // A colour that has settled gives up its copy. The entry is then fresh but not changing, so
    // null is returned just below.
    if (f.stillFrames > kStillFrames && f.entry.tex) {
        SDL_DestroyTexture(f.entry.tex);
        f.entry.tex = nullptr;
    }
    const bool fresh = !f.entry.tex;
    if (fresh) {
        if (!changing) return nullptr;
        // Takes over the sizes, and for a moment the picture's own texture pointer, which the next
        // line replaces so that two entries never own one texture.
        f.entry = e;
        f.entry.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, e.w, e.h);
        // The tint may make solid texels see-through, so the copy claims to hide nothing.
        f.entry.solid = {};
        if (!f.entry.tex) return nullptr;
        SDL_SetTextureBlendMode(f.entry.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(f.entry.tex, SDL_ScaleModeLinear);
    }
    if (fresh || !sameColor(f.color, c)) {
        void* from = nullptr;
        void* to = nullptr;
        int fromPitch = 0, toPitch = 0;
        if (SDL_LockTexture(e.tex, nullptr, &from, &fromPitch) != 0) return nullptr;
        // The source is already locked here and must be released before giving up.
        if (SDL_LockTexture(f.entry.tex, nullptr, &to, &toPitch) != 0) {
            SDL_UnlockTexture(e.tex);
            return nullptr;
        }
        // Each texture has its own pitch, which may be more than w * 4, so rows are stepped
        // separately.
        for (int y = 0; y < e.h; ++y)
            multiplyRow(static_cast<const Uint8*>(from) + size_t(y) * size_t(fromPitch),
                        static_cast<Uint8*>(to) + size_t(y) * size_t(toPitch), e.w, c);
        SDL_UnlockTexture(f.entry.tex);
        SDL_UnlockTexture(e.tex);
        // This is the colour the copy holds, while f.last is the one last asked for; a later draw
        // in the same frame is checked against this one.
        f.color = c;
        f.entry.id = nextTextureId();  // new content: the region it covers is drawn again
    }
    return &f.entry;
}

size_t PictureCache::fadedTextures() const {
    size_t n = 0;
    for (const auto& [k, f] : faded_) n += f.entry.tex != nullptr;
    return n;
}

// This memory is not in bytes_, so the idle limit in endFrame() does not see it.
size_t PictureCache::fadedBytes() const {
    size_t n = 0;
    for (const auto& [k, f] : faded_) n += f.entry.bytes();
    return n;
}

// Faded copies are not included; fadedTextures() counts those.
size_t PictureCache::textures() const {
    size_t n = 0;
    for (auto& [k, e] : assets_) n += e.tex != nullptr;
    return n + pixels_.size();
}

// An entry's bytes are added once a frame however often it is drawn: three draws of a 4000-byte
// texture add 4000. Counting each draw could push drawnBytes_ past bytes_ and wrap the unsigned
// idle figure.
const PictureCache::Entry* PictureCache::drawn(Entry& e) {
    if (!e.tex) return nullptr;
    if (e.used != frame_) {
        e.used = frame_;
        drawnBytes_ += e.bytes();
    }
    return &e;
}

// Takes off the size by the entry's present w and h, so getPixels() must call it before storing
// new ones. Does nothing on an entry without a texture.
void PictureCache::drop(Entry& e) {
    if (!e.tex) return;
    bytes_ -= e.bytes();
    SDL_DestroyTexture(e.tex);
    e.tex = nullptr;
}

void PictureCache::readList() {
    SDL_RWops* rw = SDL_RWFromFile((dir_ + "/pictures.txt").c_str(), "rb");
    if (!rw) {
        Log::write("No picture list in " + dir_ + ": pictures are read at their own size");
        return;
    }
    std::string text;
    Sint64 n = SDL_RWsize(rw);
    if (n > 0) {
        // A list that cannot be read in full is parsed as empty text rather than in part.
        text.resize(size_t(n));
        if (SDL_RWread(rw, text.data(), 1, size_t(n)) != size_t(n)) text.clear();
    }
    SDL_RWclose(rw);
    list_ = PictureList::parse(text);
}

// Takes over the texture. The natural size comes from the list whatever the raster's size: a
// picture listed 400 wide but stored 200 wide has natW 400 and w 200.
PictureCache::Entry PictureCache::builtEntry(SDL_Texture* tex, int w, int h, bool opaque, SDL_Rect solid, const BuiltPicture* built) {
    Entry e;
    e.tex = tex;
    e.w = w;
    e.h = h;
    e.opaque = opaque;
    e.solid = solid;
    e.natW = built ? float(built->natW) : float(w);
    e.natH = built ? float(built->natH) : float(h);
    e.id = nextTextureId();
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    return e;
}

// Tries the picture decoded ahead, then the banded BMP reader, then a whole surface; a failure in
// one falls through to the next. It does not touch bytes_, which get() adds to.
PictureCache::Entry PictureCache::load(const std::string& file, const BuiltPicture* built) {
    if (auto ready = prepared_.find(file); ready != prepared_.end()) {
        const DecodedBmp d = std::move(ready->second);
        // Each decoded picture is used once; its pixels are freed on return, when the texture has
        // its own copy.
        prepared_.erase(ready);
        const BuiltBmp& b = d.layout;
        SDL_Texture* tex = SDL_CreateTexture(r_, b.format, access_, b.w, b.h);
        if (tex && SDL_UpdateTexture(tex, nullptr, d.pixels.data(), b.w * 4) == 0)
            return builtEntry(tex, b.w, b.h, b.bits == 24, d.solid, built);
        if (tex) SDL_DestroyTexture(tex);
    }
    Entry e;
    SDL_Surface* s = nullptr;
    // The build's pictures are BMP, which SDL reads itself; a PNG or JPEG goes through the
    // download decoder.
    const bool bmp = file.size() > 4 && file.compare(file.size() - 4, 4, ".bmp") == 0;
    int w = 0, h = 0;
    bool opaque = false;
    SDL_Rect solid{};
    if (bmp)
        if (SDL_Texture* tex = loadBuiltBmp(r_, access_, dir_ + "/" + file, w, h, opaque, solid))
            return builtEntry(tex, w, h, opaque, solid, built);
    // Declared out here because the surface made below only points at these pixels: they must live
    // until it is freed.
    std::shared_ptr<PixelImage> decoded;
    if (bmp) {
        // Catches BMP layouts that the banded reader refuses. The 1 makes SDL close the stream.
        if (SDL_RWops* rw = SDL_RWFromFile((dir_ + "/" + file).c_str(), "rb")) s = SDL_LoadBMP_RW(rw, 1);
    } else if ((decoded = decodePngOrJpeg(readFile(dir_ + "/" + file)))) {
        s = SDL_CreateRGBSurfaceWithFormatFrom(decoded->rgba.data(), decoded->width, decoded->height, 32,
                                               decoded->width * 4, SDL_PIXELFORMAT_ABGR8888);
    }
    if (!s) {
        Log::warn("Picture missing: " + file);
        e.missing = true;  // said once; never read again
        return e;
    }
    e.natW = built ? float(built->natW) : float(s->w);
    e.natH = built ? float(built->natH) : float(s->h);
    e.w = s->w;
    e.h = s->h;
    // The build writes pictures with no transparent pixel without an alpha channel.
    e.opaque = s->format->Amask == 0;
    // A PNG or JPEG arrives in a format with an alpha mask, so it does not count as opaque even if
    // every texel is.
    if (e.opaque) e.solid = {0, 0, s->w, s->h};
    e.tex = SDL_CreateTextureFromSurface(r_, s);
    e.id = nextTextureId();
    SDL_FreeSurface(s);
    if (e.tex) {
        SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeLinear);
    } else {
        // A texture that could not be made is remembered like a missing file, so the load is not
        // repeated on every draw.
        e.missing = true;
    }
    return e;
}

// Keeps one texture for each live image, keyed by its address. The entry refers to the image
// weakly, so the cache does not keep it alive, and endFrame() drops the texture once it is gone.
const PictureCache::Entry* PictureCache::getPixels(const std::shared_ptr<PixelImage>& img) {
    if (img->width <= 0 || img->height <= 0) return nullptr;
    auto& e = pixels_[img.get()];
    // A new picture at the address of one that is gone is not the old one.
    if (e.tex && e.image.lock() != img) {
        drop(e);
        e.version = 0;
    }
    e.image = img;
    // A change of size needs a new texture. drop() comes first, while w and h still describe the
    // old one.
    if (!e.tex || e.w != img->width || e.h != img->height) {
        drop(e);
        e.tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, img->width, img->height);
        if (!e.tex) return nullptr;
        SDL_SetTextureBlendMode(e.tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.tex, SDL_ScaleModeLinear);
        e.w = img->width;
        e.h = img->height;
        e.natW = float(img->width);
        e.natH = float(img->height);
        // Version 0 stands for nothing uploaded yet; the image must carry another number for the
        // check below to fill the new texture.
        e.version = 0;
        bytes_ += e.bytes();
    }
    // Pixels changed without a new version are not noticed. The new id tells the frame comparison
    // that the same texture now shows something else.
    if (e.version != img->version) {
        SDL_UpdateTexture(e.tex, nullptr, img->rgba.data(), img->width * 4);
        e.version = img->version;
        e.id = nextTextureId();
    }
    return drawn(e);
}

} // namespace engine
