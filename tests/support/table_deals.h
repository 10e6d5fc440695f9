#pragma once
// Scripting a deal at the table by naming cards ("H10", "S1"), for the table's scene tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/node.h"
#include "table/card_object.h"
#include "table/deck.h"
#include "table/deck_codes.h"

namespace tabletest {

using Names = std::vector<std::string>;
using Hands = std::array<Names, 4>;  // you, left, top, right; deal order

inline std::string codeOf(const std::string& name) {
    auto card = rules::cardFromName(name);
    EXPECT_TRUE(card.has_value()) << name;
    return card ? Deck::codeOf(*card) : std::string();
}

// A full pack with the given cards on top, in that order.
inline std::vector<std::string> shoeWithTop(const Names& top) {
    std::vector<std::string> shoe;
    for (const auto& n : top) shoe.push_back(codeOf(n));
    for (const std::string& code : rules::buildShoeCodes(1))
        if (std::find(shoe.begin(), shoe.end(), code) == shoe.end()) shoe.push_back(code);
    return shoe;
}

// The shoe that deals these hands: pass by pass, you, left, top, right.
inline std::vector<std::string> dealShoe(const Hands& hands) {
    std::vector<std::string> shoe;
    for (size_t pass = 0; pass < 13; ++pass)
        for (const Names& hand : hands) shoe.push_back(codeOf(hand.at(pass)));
    return shoe;
}

inline std::string nameOf(const engine::Node* n) { return n ? n->get<CardObject>()->toString() : "none"; }

// The human's draw card is the ace: the human leads the first game.
inline const Names kHumanLeadsDraw = {"S1", "H13", "C5", "D9"};

// The human leads the four tens in turn (kWinPlays) and our team takes every one: won 4 to 0 in
// mindis after four tricks.
inline const Hands kWinDeal = {{
    {"H10", "H11", "H12", "H13", "H1", "S10", "S11", "S12", "S13", "S1", "C10", "D10", "C2"},
    {"C11", "C12", "C5", "C6", "H5", "H6", "H7", "S5", "S6", "S7", "D5", "D6", "D7"},
    {"C1", "D1", "H2", "H3", "S2", "S3", "D2", "D3", "D4", "C3", "C4", "H4", "S4"},
    {"C13", "C7", "C8", "C9", "H8", "H9", "S8", "S9", "D11", "D12", "D13", "D8", "D9"},
}};
inline const Names kWinPlays = {"C10", "D10", "H10", "S10"};

} // namespace tabletest
