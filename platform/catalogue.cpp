/*
 * Finds a text's translation in a compiled gettext file held in memory. Lookups with and without a
 * context go through one shared store behind a mutex, which parses a language's file when it is
 * first needed and then answers from a hash map. A missing file, a rejected file or a missing
 * entry all end in the original text, so callers need no error path. Setting the folder drops what
 * was loaded. Filling in numbered values is separate and touches no shared state.
 */
#include "platform/catalogue.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>

namespace engine {
namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kMagicSwapped = 0xde120495;
constexpr char kContextSeparator = '\x04';

uint32_t readWord(std::string_view bytes, std::size_t at, bool swapped) {
    uint32_t w = 0;
    // Builds the word from the lowest byte up, whatever the machine's own byte order; the cast
    // stops a byte above 127 from sign-extending. The caller makes sure four bytes exist at this
    // position.
    for (int i = 0; i < 4; ++i) w |= uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    if (swapped) w = (w >> 24) | ((w >> 8) & 0xff00) | ((w << 8) & 0xff0000) | (w << 24);
    return w;
}

// gettext stores a text with a context as context, separator and text in one string, so the joined
// key matches the id that parse stored.
std::string key(std::string_view context, std::string_view text) {
    if (context.empty()) return std::string(text);
    std::string k(context);
    k += kContextSeparator;
    k += text;
    return k;
}

// The outer optional tells whether a load was tried, the inner one whether it worked, so an absent
// file is not looked for again on each lookup. Slots are indexed by the Language value, which must
// stay below 3.
struct Shared {
    std::mutex mutex;
    std::string folder = "assets/locale";
    // Loaded on first use, per language; an absent file leaves the texts as they are.
    std::array<std::optional<std::optional<MessageCatalogue>>, 3> catalogues;
};

Shared& shared() {
    static Shared s;
    return s;
}

std::string lookUp(std::string_view context, std::string_view text) {
    const Language language = currentLanguage();
    if (language == Language::English) return std::string(text);
    Shared& s = shared();
    // Held until the text is copied out, because setCatalogueFolder may destroy the catalogue that
    // the found pointer leads into.
    std::lock_guard lock(s.mutex);
    auto& slot = s.catalogues[static_cast<std::size_t>(language)];
    if (!slot) slot = MessageCatalogue::load(s.folder + "/" + std::string(languageCode(language)) + ".mo");
    if (*slot)
        if (const std::string* found = (*slot)->find(text, context)) return *found;
    return std::string(text);
}

} // namespace

std::optional<MessageCatalogue> MessageCatalogue::parse(std::string_view bytes) {
    if (bytes.size() < 28) return std::nullopt;
    const uint32_t magic = readWord(bytes, 0, false);
    if (magic != kMagic && magic != kMagicSwapped) return std::nullopt;
    const bool swapped = magic == kMagicSwapped;
    if (readWord(bytes, 4, swapped) >> 16 > 1) return std::nullopt;  // a major revision we do not know
    const uint64_t count = readWord(bytes, 8, swapped);
    const uint64_t originals = readWord(bytes, 12, swapped);
    const uint64_t translations = readWord(bytes, 16, swapped);
    // The sums need 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits and pass
    // this check.
    if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size()) return std::nullopt;

    const auto string = [&](uint64_t table, uint64_t i) -> std::optional<std::string_view> {
        const uint64_t length = readWord(bytes, table + i * 8, swapped);
        const uint64_t offset = readWord(bytes, table + i * 8 + 4, swapped);
        if (offset + length > bytes.size()) return std::nullopt;
        return bytes.substr(offset, length);
    };
    MessageCatalogue out;
    for (uint64_t i = 0; i < count; ++i) {
        const auto original = string(originals, i);
        const auto translation = string(translations, i);
        if (!original || !translation) return std::nullopt;
        if (original->empty()) continue;  // the header
        // Plurals: "one\0many" on both sides; the singular is the key and the first form the text.
        const std::string_view id = original->substr(0, original->find('\0'));
        const std::string_view text = translation->substr(0, translation->find('\0'));
        // Left out, so an untranslated entry falls back to the original text instead of showing
        // blank.
        if (text.empty()) continue;
        out.entries_.emplace(std::string(id), std::string(text));
    }
    return out;
}

std::optional<MessageCatalogue> MessageCatalogue::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parse(bytes);
}

const std::string* MessageCatalogue::find(std::string_view text, std::string_view context) const {
    const auto it = entries_.find(key(context, text));
    return it == entries_.end() ? nullptr : &it->second;
}

void setCatalogueFolder(std::string folder) {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    s.folder = std::move(folder);
    for (auto& slot : s.catalogues) slot.reset();
}

std::string tr(std::string_view text) { return lookUp({}, text); }

std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(pattern.size() + 16);
    // With two values "{3}" stays as it is. Inserted text is not scanned again, so braces inside a
    // value survive.
    for (size_t i = 0; i < pattern.size(); ++i) {
        // "{n}" with n from 1 to the number of values; anything else is kept as written.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' && pattern[i + 1] >= '1' &&
            size_t(pattern[i + 1] - '0') <= values.size()) {
            out += *(values.begin() + (pattern[i + 1] - '1'));
            i += 2;
        } else out += pattern[i];
    }
    return out;
}

std::string trIn(std::string_view context, std::string_view text) { return lookUp(context, text); }

} // namespace engine
