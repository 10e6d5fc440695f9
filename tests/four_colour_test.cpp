// Four-colour cards: the option read when the table starts chooses the picture set (card faces,
// courts, corner colours and the trump indicator), the set's pictures go through the build's
// raster step, and the corner index stays readable on the smallest cards at small windows.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lobby/level_manager.h"
#include "platform/picture_list.h"
#include "platform/sdl/sdl_front.h"
#include "platform/store.h"
#include "presentation/turn_timer.h"
#include "services/constants_new.h"
#include "state/stakes.h"
#include "support/guest_table.h"
#include "support/headless.h"
#include "support/table_deals.h"
#include "table/card_object.h"
#include "table/deck.h"
#include "table/deck_codes.h"
#include "table/game_manager.h"
#include "table/online_game_layout.h"
#include "table/online_game_scene.h"

using namespace engine;
using namespace tabletest;
namespace L = table_layout;
namespace fs = std::filesystem;

namespace {

constexpr CardSymbols kSuits[] = {CardSymbols::Diamond, CardSymbols::Club, CardSymbols::Heart, CardSymbols::Spade};

std::string pictureOf(Node& card, const char* part) {
    Node* n = card.find(part);
    return n && n->get<Image>() ? n->get<Image>()->picture().path : std::string();
}

Color colourOf(const rules::Rgba& c) { return Color::rgba8(c.r, c.g, c.b, c.a); }

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The human holds every court and a ten of each suit; the rest of the pack goes round the others.
Hands courtsDeal() {
    Hands hands;
    hands[0] = {"S11", "S12", "S13", "H11", "H12", "H13", "D11", "D12", "D13", "C11", "C12", "C13", "D10"};
    int seat = 1;
    for (const std::string& code : rules::buildShoeCodes(1)) {
        const std::string name = rules::decodeCard(code).card.toString();
        if (std::find(hands[0].begin(), hands[0].end(), name) != hands[0].end()) continue;
        hands[size_t(seat)].push_back(name);
        seat = seat % 3 + 1;
    }
    return hands;
}

class FourColourTable : public GuestTableTest {};

} // namespace

TEST(SuitArt, EachSetNamesItsOwnPicturesAndCornerColours) {
    struct Case {
        CardSymbols suit;
        bool four;
        const char* large;
        const char* king;
        rules::Rgba corner;
    };
    const Case cases[] = {
        {CardSymbols::Spade, false, "cards/suit_spade.svg", "cards/king_b.svg", rules::CORNER_BLACK},
        {CardSymbols::Club, false, "cards/suit_club.svg", "cards/king_b.svg", rules::CORNER_BLACK},
        {CardSymbols::Heart, false, "cards/suit_heart.svg", "cards/king_r.svg", rules::CORNER_RED},
        {CardSymbols::Diamond, false, "cards/suit_diamond.svg", "cards/king_r.svg", rules::CORNER_RED},
        {CardSymbols::Spade, true, "cards/suit_spade.svg", "cards/four/king_spade.svg", rules::CORNER_BLACK},
        {CardSymbols::Club, true, "cards/four/suit_club.svg", "cards/four/king_club.svg", rules::CORNER_GREEN},
        {CardSymbols::Heart, true, "cards/suit_heart.svg", "cards/king_r.svg", rules::CORNER_RED},
        {CardSymbols::Diamond, true, "cards/four/suit_diamond.svg", "cards/four/king_diamond.svg", rules::CORNER_BLUE},
        {CardSymbols::None, true, "cards/suit_spade.svg", "cards/four/king_spade.svg", rules::CORNER_BLACK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.large) + (c.four ? " (four colours)" : ""));
        const rules::SuitArt art = rules::suitArt(c.suit, c.four);
        EXPECT_EQ(art.large, c.large);
        EXPECT_EQ(art.king, c.king);
        EXPECT_EQ(art.corner, c.corner);
        // Each set keeps its pictures apart: small symbols and courts follow the large one.
        const std::string dir = std::string(c.large).substr(0, std::string(c.large).rfind('/') + 1);
        EXPECT_EQ(std::string(art.small).rfind(dir, 0), 0u) << art.small;
        for (std::string_view court : {art.jack, art.queen, art.king})
            EXPECT_TRUE(fs::exists(fs::path(MINDI_SOURCE_DIR) / "assets" / court)) << court;
    }
}

// The scene reads the stored option once, as it starts: the dealt cards, their corners and the
// trump indicator all come from the chosen set, and no card names a picture of the other set.
TEST_F(FourColourTable, TheOptionReadAtTableStartChoosesThePictureSet) {
    struct Case {
        const char* what;
        int stored;  // -1: absent
        bool four;
    };
    const Case cases[] = {
        {"absent", -1, false},
        {"off", 0, false},
        {"on", 1, true},
        {"a value the panel never writes", 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng().reset();
        registerTableScenes();
        eng().registerScene("TitleScene", [](Node& root) { root.addChild("LobbyStandIn"); });
        Store::instance().deleteAll();
        if (c.stored >= 0) Store::instance().setInt("opt_four_colour", c.stored);
        GameManager::sAutoplay = false;
        load("OnlineGame");
        deck().mStackedShoes.push_back(shoeWithTop({"S1", "H13", "C5", "D9"}));
        deck().mStackedShoes.push_back(dealShoe(courtsDeal()));
        EXPECT_EQ(deck().fourColour(), c.four);
        // The option changed after the start waits for the next table.
        Store::instance().setInt("opt_four_colour", c.four ? 0 : 1);
        step();
        ASSERT_TRUE(advanceUntil([&] { return gm().you().mCards.size() == 13; }, 60));

        for (Node* card : gm().you().mCards) {
            const Card& rec = card->get<CardObject>()->card;
            SCOPED_TRACE(rec.toString());
            const rules::SuitArt art = rules::suitArt(rec.mSymbol, c.four);
            EXPECT_EQ(pictureOf(*card, "cardFace/letter_bottom_left"), art.small);
            EXPECT_EQ(pictureOf(*card, "cardFace/letter_top_right"), art.large);
            switch (rec.mFaceCard) {
            case FaceCards::Jack: EXPECT_EQ(pictureOf(*card, "cardFace/face_card"), art.jack); break;
            case FaceCards::Queen: EXPECT_EQ(pictureOf(*card, "cardFace/face_card"), art.queen); break;
            case FaceCards::King: EXPECT_EQ(pictureOf(*card, "cardFace/face_card"), art.king); break;
            default: EXPECT_EQ(pictureOf(*card, "cardFace/char_normal"), art.large); break;
            }
            const Text* corner = card->find("cardFace/letter_top_left")->get<Text>();
            EXPECT_EQ(corner->color(), colourOf(art.corner));
        }
        // The trump indicator, once a cut fixes the trump (the computers play the human's turns).
        GameManager::sAutoplay = true;
        ASSERT_TRUE(advanceUntil([&] { return shown("Table/TrumpSuite"); }, 300));
        const std::string trump = node("Table/TrumpSuite/Suit")->get<Image>()->picture().path;
        EXPECT_EQ(trump, rules::suitArt(gm().mHukumSuite, c.four).large);
    }
}

// Every picture of the four-colour set is built, at every size the standard picture it stands in
// for is built (those cover the sizes the table draws, which the scenes' picture test checks).
TEST(FourColourPictures, AreBuiltAtTheSizesOfThePicturesTheyReplace) {
    const PictureList list = PictureList::parse(readFile(fs::path(MINDI_ASSETS_DIR) / "pictures.txt"));
    ASSERT_GT(list.size(), 0u);
    int compared = 0;
    for (CardSymbols suit : kSuits) {
        const rules::SuitArt two = rules::suitArt(suit, false), four = rules::suitArt(suit, true);
        const std::pair<std::string_view, std::string_view> pairs[] = {
            {two.large, four.large}, {two.small, four.small}, {two.jack, four.jack},
            {two.queen, four.queen}, {two.king, four.king}};
        for (auto [standard, replacement] : pairs) {
            SCOPED_TRACE(std::string(replacement));
            const BuiltPicture* a = list.find(std::string(standard));
            const BuiltPicture* b = list.find(std::string(replacement));
            ASSERT_NE(a, nullptr);
            ASSERT_NE(b, nullptr) << "not in the build's picture list";
            EXPECT_EQ(b->natW, a->natW);
            EXPECT_EQ(b->natH, a->natH);
            EXPECT_EQ(b->extra, a->extra) << "list it in assets/picture_sizes.txt as " << standard << " is";
            ++compared;
        }
    }
    EXPECT_EQ(compared, 20);
}

// The rank in the corner, drawn for real: on a played card (the smallest a face-up card lies on
// the table) and in the hand, its ink is at least 9 pixels tall and stays inside the card's
// border. Four colours at 1280x720 and at half that; the two-colour cards as they always were,
// at 1280x720.
class CornerIndex : public HeadlessTest {};

TEST_F(CornerIndex, IsAtLeastNinePixelsTallOnThePlayedCardsAtFullAndHalfWindow) {
    struct Case {
        bool four;
        int w, h;
    };
    const Case cases[] = {{true, 1280, 720}, {true, 640, 360}, {false, 1280, 720}};
    const std::vector<std::string> faces{rules::CARD_FACE_VALUES.begin(), rules::CARD_FACE_VALUES.end()};
    // Played cards lie at 0.8 (as the last trick shows them), the hand at 1.
    const float scales[] = {L::LAST_TRICK_CARD_SCALE, 1.0f};
    struct Shown {
        std::string face;
        float scale;
        Vec2 pos;
        Node* corner;
    };
    for (const Case& c : cases) {
        // One row of thirteen cards a scale, suits in turn so each corner colour is measured.
        std::vector<Shown> shown;
        eng().reset();
        eng().registerScene("Corners", [&](Node& root) {
            Deck& deck = root.addChild("Deck").add<Deck>();
            deck.setFourColour(c.four);
            float y = 200;
            for (float scale : scales) {
                const float step = (1280.0f - L::CARD_SIZE.x * scale - 8) / float(faces.size() - 1);
                for (size_t i = 0; i < faces.size(); ++i) {
                    Node& card = Deck::buildCardTemplate(root, "card");
                    deck.setCardValues(card, rules::makeCardCode(faces[i], rules::CARD_SYMBOLS[i % 4], 0));
                    const Vec2 pos{-640 + L::CARD_SIZE.x * scale / 2 + 4 + float(i) * step, y};
                    card.setLocalPosition({pos.x, pos.y, 0});
                    card.setLocalScale({scale, scale, 1});
                    shown.push_back({faces[i], scale, pos, card.find("cardFace/letter_top_left")});
                }
                y -= 330;
            }
        });
        load("Corners");
        SdlFront front;
        SdlFront::Config cfg;
        cfg.headless = true;
        cfg.assetsDir = MINDI_ASSETS_DIR;
        cfg.width = c.w;
        cfg.height = c.h;
        ASSERT_TRUE(front.init(cfg));
        // The ink of the ranks: what changes when the corner texts are hidden.
        auto shoot = [&]() -> SDL_Surface* {
            const fs::path file = fs::temp_directory_path() / ("mindi_corner_" + std::to_string(::getpid()) + ".png");
            if (!front.screenshot(file.string())) return nullptr;
            SDL_Surface* loaded = IMG_Load(file.string().c_str());
            fs::remove(file);
            if (!loaded) return nullptr;
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
            return rgba;
        };
        SDL_Surface* with = shoot();
        for (const Shown& s : shown) s.corner->setActive(false);
        SDL_Surface* without = shoot();
        front.shutdown();
        ASSERT_TRUE(with && without);
        auto ink = [&](int x, int y) {
            const auto* a = static_cast<Uint8*>(with->pixels) + y * with->pitch + x * 4;
            const auto* b = static_cast<Uint8*>(without->pixels) + y * without->pitch + x * 4;
            return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 160;
        };
        const float k = std::min(c.w / 1280.0f, c.h / 720.0f);
        for (const Shown& s : shown) {
            SCOPED_TRACE(std::string(c.four ? "four" : "two") + " colours at " + std::to_string(c.w) + "x" +
                         std::to_string(c.h) + ", " + s.face + " on a card at scale " + std::to_string(s.scale));
            const float half = L::CARD_SIZE.x / 2 * s.scale, halfH = L::CARD_SIZE.y / 2 * s.scale;
            const int x0 = std::max(0, int((s.pos.x - half - 2 + 640) * k));
            const int x1 = std::min(c.w - 1, int((s.pos.x + half + 2 + 640) * k));
            const int y0 = std::max(0, int((360 - s.pos.y - halfH - 2) * k));
            const int y1 = std::min(c.h - 1, int((360 - s.pos.y + halfH + 2) * k));
            int first = -1, last = -1, leftmost = x1 + 1;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (ink(x, y)) {
                        if (first < 0) first = y;
                        last = y;
                        leftmost = std::min(leftmost, x);
                    }
            ASSERT_GE(first, 0) << "no corner drawn";
            EXPECT_GE(last - first + 1, 9) << "pixels tall";
            if (c.four) {
                // Inside the inner line, 3.5 units in from the card's edge.
                const float inner = s.pos.x - (L::CARD_SIZE.x / 2 - 3.5f) * s.scale;
                EXPECT_GE(float(leftmost) + 0.5f, (inner + 640) * k) << "the rank crosses the card's border";
            }
        }
        SDL_FreeSurface(with);
        SDL_FreeSurface(without);
    }
}
