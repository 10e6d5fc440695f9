// Hindi and Gujarati drawn shaped: conjuncts become one glyph and a pre-base matra is drawn
// before its consonant, as HarfBuzz lays them out; a mixed line is cut into runs of one script.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include "platform/script_runs.h"
#include "platform/sdl/text_cache.h"

namespace {

const std::string kFonts = MINDI_ASSETS_DIR "/fonts/";
constexpr int kPx = 48;

TEST(ScriptRuns, EachRunHasOneScript) {
    using engine::Script;
    struct Case {
        const char* text;
        std::vector<std::pair<Script, std::string>> runs;
    };
    const Case cases[] = {
        {"", {}},
        {"Hello, world", {{Script::Latin, "Hello, world"}}},
        {"राज ने जीते", {{Script::Devanagari, "राज ने जीते"}}},
        {"राज ने 1,000 जीते", {{Script::Devanagari, "राज ने "}, {Script::Latin, "1,000 "}, {Script::Devanagari, "जीते"}}},
        {"Asha जीतीं!", {{Script::Latin, "Asha "}, {Script::Devanagari, "जीतीं!"}}},
        {"हिन्दी ગુજરાતી", {{Script::Devanagari, "हिन्दी "}, {Script::Gujarati, "ગુજરાતી"}}},
        {"(क्ष)", {{Script::Devanagari, "(क्ष)"}}},
        {"टेबल · जीत", {{Script::Devanagari, "टेबल "}, {Script::Latin, "· "}, {Script::Devanagari, "जीत"}}},  // leading punctuation joins the first letter's run
        {"ab\xFFक", {{Script::Latin, "ab\xFF"}, {Script::Devanagari, "क"}}},
    };
    for (const Case& c : cases) {
        const auto runs = engine::scriptRuns(c.text);
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].script, c.runs[i].first) << c.text << " run " << i;
            EXPECT_EQ(runs[i].text, c.runs[i].second) << c.text << " run " << i;
        }
    }
}

// hb-shape's layout of the text: glyph ids and the sum of the advances, in pixels at kPx.
struct Shaped {
    std::vector<int> glyphs;
    int advance = 0;
};

Shaped hbShape(const std::string& font, const std::string& text) {
    const std::string command = "hb-shape --no-glyph-names --output-format=json --font-size=" + std::to_string(kPx) +
                                " '" + font + "' '" + text + "'";
    Shaped out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return out;
    std::string json;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) json.append(buf, n);
    const std::regex glyph(R"re("g":(\d+)[^}]*"ax":(-?\d+))re");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), glyph); it != std::sregex_iterator(); ++it) {
        out.glyphs.push_back(std::stoi((*it)[1]));
        out.advance += std::stoi((*it)[2]);
    }
    return out;
}

class ShapingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TTF_Init(), 0);
        target_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(target_);
        ASSERT_NE(renderer_, nullptr);
        cache_ = std::make_unique<engine::TextCache>(renderer_, MINDI_ASSETS_DIR "/fonts");
    }
    void TearDown() override {
        cache_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (target_) SDL_FreeSurface(target_);
        TTF_Quit();
    }
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::TextCache> cache_;
};

// The width of the text drawn with the face as it is opened, no script set: what SDL_ttf lays
// out without the script's shaping.
int unshapedWidth(const std::string& font, const std::string& text) {
    TTF_Font* f = TTF_OpenFont(font.c_str(), kPx);
    int w = 0, h = 0;
    if (f) TTF_SizeUTF8(f, text.c_str(), &w, &h);
    if (f) TTF_CloseFont(f);
    return w;
}

TEST_F(ShapingTest, ConjunctsAreOneGlyphWideAsHarfBuzzLaysThemOut) {
    struct Case {
        const char* text;
        const char* font;
    };
    const Case cases[] = {
        {"क्ष", "NotoSansDevanagari-Regular.ttf"},
        {"ક્ષ", "NotoSansGujarati-Regular.ttf"},
        {"क्षमा कीजिए", "NotoSansDevanagari-Regular.ttf"},
    };
    for (const Case& c : cases) {
        const Shaped hb = hbShape(kFonts + c.font, c.text);
        ASSERT_FALSE(hb.glyphs.empty()) << "hb-shape (libharfbuzz-bin) gave nothing for " << c.text;
        const int drawn = cache_->width(c.text, kPx, false);
        EXPECT_NEAR(drawn, hb.advance, 1) << c.text;
        EXPECT_GT(std::abs(unshapedWidth(kFonts + c.font, c.text) - hb.advance), 4)
            << c.text << ": the case would pass without the script's shaping";
    }
    EXPECT_EQ(hbShape(kFonts + "NotoSansDevanagari-Regular.ttf", "क्ष").glyphs.size(), 1u) << "क्ष is one glyph";
}

// Columns [from, from + w) of rows [y0, y1) of two surfaces alike, channel by channel.
bool sameInk(SDL_Surface* a, int ax, SDL_Surface* b, int bx, int w, int y0, int y1) {
    long differing = 0, inked = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < w; ++x) {
            if (ax + x >= a->w || bx + x >= b->w) continue;
            const Uint8 pa = static_cast<const Uint8*>(a->pixels)[y * a->pitch + (ax + x) * 4 + 3];
            const Uint8 pb = static_cast<const Uint8*>(b->pixels)[y * b->pitch + (bx + x) * 4 + 3];
            inked += pa > 64 || pb > 64;
            differing += std::abs(int(pa) - int(pb)) > 64;
        }
    return inked > 0 && differing * 20 < inked;
}

TEST_F(ShapingTest, APreBaseMatraIsDrawnBeforeItsConsonant) {
    // कि: HarfBuzz puts the i-matra's glyph first and the consonant after its advance.
    const std::string font = kFonts + "NotoSansDevanagari-Regular.ttf";
    const Shaped hb = hbShape(font, "कि");
    const Shaped ka = hbShape(font, "क");
    ASSERT_EQ(hb.glyphs.size(), 2u);
    ASSERT_EQ(ka.glyphs.size(), 1u);
    EXPECT_EQ(hb.glyphs[1], ka.glyphs[0]) << "the consonant comes second";
    const int matraAdvance = hb.advance - ka.advance;

    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* word = cache_->renderSurface("कि", kPx, false, 0, white, 1);
    SDL_Surface* consonant = cache_->renderSurface("क", kPx, false, 0, white, 1);
    ASSERT_TRUE(word && consonant);
    ASSERT_EQ(word->h, consonant->h);
    // Below the matra's loop only its stem is left of the consonant: the lower half of the word,
    // past the matra's advance, is the consonant's.
    const int lower = word->h / 2, bottom = word->h * 9 / 10;
    SDL_LockSurface(word);
    SDL_LockSurface(consonant);
    EXPECT_TRUE(sameInk(word, matraAdvance, consonant, 0, consonant->w - 2, lower, bottom));
    EXPECT_FALSE(sameInk(word, 0, consonant, 0, consonant->w - 2, lower, bottom)) << "the consonant is not first";
    SDL_FreeSurface(word);
    SDL_FreeSurface(consonant);
}

} // namespace
