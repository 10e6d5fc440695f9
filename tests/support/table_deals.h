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

} // namespace tabletest
