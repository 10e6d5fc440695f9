/*
 * Converts between card codes, places in an unshuffled shoe and card records, and builds, shuffles
 * and deals shoes. makeCardCode writes codes and decodeCard reads them back, taking the suit from
 * the whole text, the pack from the third part and the rest from a face table. cardAtShoeIndex
 * reaches the same table by arithmetic, so the first thirteen rows and the suit array must stay in
 * the order of CARD_FACE_VALUES and CARD_SYMBOLS. Random order comes from shuffleOrder.
 */
#include "table/deck_codes.h"

#include <charconv>
#include <numeric>

#include "platform/random.h"

namespace rules {
namespace {

// Carries what a face sets on the record and how its corner is painted. The three numbers can
// differ: a king has value 10, face value 13 and rank 13, while an ace has value 10, face value 1
// and rank 14, so it is numbered below the two yet ranks above the king.
struct FaceRow {
    std::string_view text;
    std::int32_t value, faceValue, rank;
    FaceCards faceCard;
    std::string_view corner;
    int fontSize;
    FaceArt art;
};

// Rows in CARD_FACE_VALUES order, then the joker.
constexpr std::array<FaceRow, 14> FACE_ROWS = {{
    {"2", 2, 2, 2, FaceCards::Two, "2", 55, FaceArt::Number},
    {"3", 3, 3, 3, FaceCards::Three, "3", 55, FaceArt::Number},
    {"4", 4, 4, 4, FaceCards::Four, "4", 55, FaceArt::Number},
    {"5", 5, 5, 5, FaceCards::Five, "5", 55, FaceArt::Number},
    {"6", 6, 6, 6, FaceCards::Six, "6", 55, FaceArt::Number},
    {"7", 7, 7, 7, FaceCards::Seven, "7", 55, FaceArt::Number},
    {"8", 8, 8, 8, FaceCards::Eight, "8", 55, FaceArt::Number},
    {"9", 9, 9, 9, FaceCards::Nine, "9", 55, FaceArt::Number},
    {"10", 10, 10, 10, FaceCards::Ten, "10", 50, FaceArt::Number},
    {"j", 10, 11, 11, FaceCards::Jack, "J", 50, FaceArt::Court},
    {"q", 10, 12, 12, FaceCards::Queen, "Q", 50, FaceArt::Court},
    {"k", 10, 13, 13, FaceCards::King, "K", 50, FaceArt::Court},
    {"a", 10, 1, 14, FaceCards::Ace, "A", 50, FaceArt::Number},
    {"0", -5, -5, -5, FaceCards::None, "", 0, FaceArt::Joker},
}};

// Suits in CARD_SYMBOLS order.
constexpr std::array<CardSymbols, 4> SHOE_SUITS = {CardSymbols::Club, CardSymbols::Spade,
                                                   CardSymbols::Heart, CardSymbols::Diamond};

void applyFace(Card& card, const FaceRow& row) {
    card.mValue = row.value;
    card.mFaceValue = row.faceValue;
    card.mRank = row.rank;
    card.mFaceCard = row.faceCard;
}

// Matches the exact text, so "J" or " 10" finds no row; the null result is what leaves an unknown
// face blank in decodeCard.
const FaceRow* findFace(std::string_view text) {
    for (const FaceRow& row : FACE_ROWS)
        if (row.text == text) return &row;
    return nullptr;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::string makeCardCode(std::string_view face, std::string_view letter, int pack) {
    std::string code;
    code.reserve(face.size() + letter.size() + 6);
    code.append(face).append(",").append(letter).append(", ").append(std::to_string(pack));
    return code;
}

std::vector<std::string> buildShoeCodes(int numOfDeck) {
    std::vector<std::string> codes;
    if (numOfDeck <= 0) return codes;
    codes.reserve(std::size_t(numOfDeck) * CARDS_PER_PACK);
    for (int pack = 0; pack < numOfDeck; ++pack)
        for (std::string_view letter : CARD_SYMBOLS)
            for (std::string_view face : CARD_FACE_VALUES) codes.push_back(makeCardCode(face, letter, pack));
    return codes;
}

std::vector<std::string> buildShoeCodes(int numOfDeck, std::span<const std::string> faceValues,
                                        std::span<const std::string> symbols) {
    std::vector<std::string> codes;
    if (numOfDeck <= 0) return codes;
    codes.reserve(std::size_t(numOfDeck) * faceValues.size() * symbols.size());
    for (int pack = 0; pack < numOfDeck; ++pack)
        for (const std::string& letter : symbols)
            for (const std::string& face : faceValues) codes.push_back(makeCardCode(face, letter, pack));
    return codes;
}

std::vector<std::size_t> shuffleOrder(std::size_t count) {
    // Positions are shuffled instead of the items so that taking one out only shifts integers.
    std::vector<std::size_t> remaining(count);
    std::iota(remaining.begin(), remaining.end(), std::size_t{0});
    std::vector<std::size_t> order;
    order.reserve(count);
    while (!remaining.empty()) {
        // The upper end is exclusive, as the result is used as an index at once. With three items
        // and draws 1, 1, 0 the remaining list goes {0,1,2}, {0,2}, {0} and the order becomes 1,
        // 2, 0.
        const int pos = engine::Random::range(0, int(remaining.size()));
        order.push_back(remaining[std::size_t(pos)]);
        // Erasing keeps the remaining positions in sequence. Filling the gap with the last one
        // would be quicker but would turn the same draws into a different order.
        remaining.erase(remaining.begin() + pos);
    }
    return order;
}

// Searching the whole text works because the faces and the pack digits contain none of the four
// letters.
CardSymbols decodeSymbol(std::string_view code) {
    CardSymbols symbol = CardSymbols::None;
    if (code.find('s') != std::string_view::npos) symbol = CardSymbols::Spade;
    if (code.find('d') != std::string_view::npos) symbol = CardSymbols::Diamond;
    if (code.find('h') != std::string_view::npos) symbol = CardSymbols::Heart;
    if (code.find('c') != std::string_view::npos) symbol = CardSymbols::Club;
    return symbol;
}

std::int32_t decodePackIndex(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "3x", an empty text and a number too large for 32 bits
    // all give 0.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

bool isBlackSuit(CardSymbols symbol) {
    return symbol == CardSymbols::Spade || symbol == CardSymbols::Club;
}

SuitArt suitArt(CardSymbols symbol, bool fourColour) {
    static constexpr SuitArt kStandard[] = {
        {"cards/suit_diamond.svg", "cards/suit_diamond_small.svg", "cards/jack_r.svg", "cards/queen_r.svg",
         "cards/king_r.svg", CORNER_RED},
        {"cards/suit_club.svg", "cards/suit_club_small.svg", "cards/jack_b.svg", "cards/queen_b.svg",
         "cards/king_b.svg", CORNER_BLACK},
        {"cards/suit_heart.svg", "cards/suit_heart_small.svg", "cards/jack_r.svg", "cards/queen_r.svg",
         "cards/king_r.svg", CORNER_RED},
        {"cards/suit_spade.svg", "cards/suit_spade_small.svg", "cards/jack_b.svg", "cards/queen_b.svg",
         "cards/king_b.svg", CORNER_BLACK},
    };
    static constexpr SuitArt kFour[] = {
        {"cards/four/suit_diamond.svg", "cards/four/suit_diamond_small.svg", "cards/four/jack_diamond.svg",
         "cards/four/queen_diamond.svg", "cards/four/king_diamond.svg", CORNER_BLUE},
        {"cards/four/suit_club.svg", "cards/four/suit_club_small.svg", "cards/four/jack_club.svg",
         "cards/four/queen_club.svg", "cards/four/king_club.svg", CORNER_GREEN},
        kStandard[2],
        {"cards/suit_spade.svg", "cards/suit_spade_small.svg", "cards/four/jack_spade.svg",
         "cards/four/queen_spade.svg", "cards/four/king_spade.svg", CORNER_BLACK},
    };
    // Both tables run diamond, club, heart, spade, and 3 is the spade row, which None falls back
    // to through the default case.
    std::size_t i = 3;
    switch (symbol) {
    case CardSymbols::Diamond: i = 0; break;
    case CardSymbols::Club: i = 1; break;
    case CardSymbols::Heart: i = 2; break;
    default: break;
    }
    return fourColour ? kFour[i] : kStandard[i];
}

// Example: "10,h, 0" gives Heart and a red corner, splits into "10", "h" and " 0", and finds the
// row for ten: value 10, corner "10" at size 50, number art, pack 0. The second part is not read,
// since decodeSymbol has searched the whole code.
DecodedCard decodeCard(std::string_view code) {
    DecodedCard decoded;
    Card& card = decoded.card;
    card.mIsDeckCard = false;
    card.mSymbol = decodeSymbol(code);
    if (card.mSymbol != CardSymbols::None) {
        decoded.cornerColor = isBlackSuit(card.mSymbol) ? CORNER_BLACK : CORNER_RED;
        decoded.blackCourt = isBlackSuit(card.mSymbol);
    }

    // Split at every ",": face first, pack third.
    std::array<std::string_view, 3> parts{};
    std::size_t partCount = 0;
    std::size_t start = 0;
    while (partCount < parts.size()) {
        const std::size_t comma = code.find(',', start);
        parts[partCount++] = code.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    card.mDeck = partCount >= 3 ? decodePackIndex(parts[2]) : 0;

    if (const FaceRow* row = findFace(parts[0])) {
        applyFace(card, *row);
        decoded.cornerText = std::string(row->corner);
        decoded.cornerFontSize = row->fontSize;
        decoded.faceArt = row->art;
    }
    return decoded;
}

// Example: index 75 is pack 1 and place 23 in it; 23 / 13 = 1 picks spades and 23 % 13 = 10 picks
// the queen. The joker's row, 13, is out of reach of the remainder. A negative index returns a
// default card.
Card cardAtShoeIndex(int index) {
    Card card;
    if (index < 0) return card;
    const int inPack = index % CARDS_PER_PACK;
    card.mDeck = index / CARDS_PER_PACK;
    card.mSymbol = SHOE_SUITS[std::size_t(inPack / 13)];
    applyFace(card, FACE_ROWS[std::size_t(inPack % 13)]);
    return card;
}

std::array<std::vector<Card>, 4> dealHands(int numOfDeck) {
    std::array<std::vector<Card>, 4> hands;
    if (numOfDeck <= 0) return hands;
    // The full shoe is drawn, 156 positions for three packs, though only the first 52 are dealt;
    // stopping early would leave the random sequence at another point than a full shuffle does.
    const std::vector<std::size_t> order = shuffleOrder(std::size_t(numOfDeck) * CARDS_PER_PACK);
    for (auto& hand : hands) hand.reserve(13);
    for (std::size_t k = 0; k < std::size_t(CARDS_PER_PACK); ++k)
        hands[k % 4].push_back(cardAtShoeIndex(int(order[k])));
    return hands;
}

// Rebuilds the code and decodes it, so the record carries what decodeCard sets. "H10" takes place
// 10 - 2 = 8, which is "10"; "S1" takes place 12, "a"; "C12" takes place 10, "q". Lower-case
// suits, trailing text and numbers outside 1 to 13 give no card.
std::optional<Card> cardFromName(std::string_view name, int pack) {
    if (name.size() < 2) return std::nullopt;
    std::string_view letter;
    switch (name.front()) {
    case 'D': letter = "d"; break;
    case 'C': letter = "c"; break;
    case 'H': letter = "h"; break;
    case 'S': letter = "s"; break;
    default: return std::nullopt;
    }
    int faceValue = 0;
    const std::string_view digits = name.substr(1);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), faceValue);
    if (ec != std::errc() || end != digits.data() + digits.size() || faceValue < 1 || faceValue > 13)
        return std::nullopt;
    // Face numbers 2..13 sit at positions 0..11 of the face list, the ace (1) last.
    const std::string_view face = CARD_FACE_VALUES[std::size_t(faceValue == 1 ? 12 : faceValue - 2)];
    return decodeCard(makeCardCode(face, letter, pack)).card;
}

} // namespace rules
