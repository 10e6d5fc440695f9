#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/card.h"

// Card codes of the Mindi shoe ("10,h, 0": face, suit letter, pack) and their decoding into
// card records. Painting the card object is the scene's job; this says what to paint.
namespace rules {

// Faces in shoe order, then the suit letters in shoe order.
inline constexpr std::array<std::string_view, 13> CARD_FACE_VALUES = {
    "2", "3", "4", "5", "6", "7", "8", "9", "10", "j", "q", "k", "a"};
inline constexpr std::array<std::string_view, 4> CARD_SYMBOLS = {"c", "s", "h", "d"};
inline constexpr int CARDS_PER_PACK = 52;
inline constexpr int DEFAULT_NUM_OF_DECK = 3;

// face + "," + letter + ", " + pack.
std::string makeCardCode(std::string_view face, std::string_view letter, int pack);

// Every pack in turn, suits in CARD_SYMBOLS order, faces in CARD_FACE_VALUES order.
std::vector<std::string> buildShoeCodes(int numOfDeck);
std::vector<std::string> buildShoeCodes(int numOfDeck, std::span<const std::string> faceValues,
                                        std::span<const std::string> symbols);

// The order a shuffle of count items takes: element k of the result is the original position
// of the k-th item out. One draw engine::Random::range(0, remaining) per item, the drawn item
// taken out of the remaining ones in place.
std::vector<std::size_t> shuffleOrder(std::size_t count);

// Returns the items in random order and leaves the given list empty.
template <class T>
std::vector<T> ShuffleList(std::vector<T>& list) {
    const std::vector<std::size_t> order = shuffleOrder(list.size());
    std::vector<T> result;
    result.reserve(list.size());
    for (std::size_t from : order) result.push_back(std::move(list[from]));
    list.clear();
    return result;
}

// Suit found by testing the whole code for "s", "d", "h", "c" in that order, each match
// overriding the one before; None when no letter occurs.
CardSymbols decodeSymbol(std::string_view code);

// Decimal pack index with blanks allowed around it; 0 when it does not parse.
std::int32_t decodePackIndex(std::string_view text);

bool isBlackSuit(CardSymbols symbol);  // spades and clubs

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};
inline constexpr Rgba CORNER_BLACK{0, 0, 0, 255};
inline constexpr Rgba CORNER_RED{201, 0, 15, 255};
// The four-colour set's diamonds and clubs (its spades and hearts keep black and red).
inline constexpr Rgba CORNER_BLUE{15, 79, 192, 255};
inline constexpr Rgba CORNER_GREEN{10, 122, 48, 255};

// The pictures and the corner colour of one suit in a card set: the standard two colours, or
// four colours (diamonds blue, clubs green, and spades' courts in charcoal so that blue
// means diamonds only). Named by their SVG under assets/; None reads as spades.
struct SuitArt {
    std::string_view large, small, jack, queen, king;
    Rgba corner;
};
SuitArt suitArt(CardSymbols symbol, bool fourColour);

// Which art the face shows.
enum class FaceArt {
    Number,  // large suit symbol ("char_normal"): 2..10 and aces
    Court,   // court picture: J, Q, K
    Joker,   // joker art; no corner rank
    Blank,   // a face text the deck does not know: nothing is painted
};

struct DecodedCard {
    Card card;
    std::string cornerText;            // "2".."10", "J", "Q", "K", "A"; empty for a joker
    int cornerFontSize = 0;            // 55 for 2..9, 50 for the rest; 0 with no corner text
    std::optional<Rgba> cornerColor;   // absent when no suit was found: left as laid out
    FaceArt faceArt = FaceArt::Blank;
    bool blackCourt = false;           // court pictures of clubs and spades (else the red set)
};

// The record and paint facts of one code, as a freshly made card (mIsDeckCard false).
DecodedCard decodeCard(std::string_view code);

// Record of the code at position index of the unshuffled shoe, without building the text.
Card cardAtShoeIndex(int index);

// Builds and shuffles a shoe of numOfDeck packs (same draws as the scene's deck) and deals
// its top 52 cards in 13 passes to the seats 0, 1, 2, 3. Empty hands for no packs.
std::array<std::vector<Card>, 4> dealHands(int numOfDeck);

// Inverse of Card::toString for tests and scripted deals: "H10", "S1", "C12".
std::optional<Card> cardFromName(std::string_view name, int pack = 0);

} // namespace rules
