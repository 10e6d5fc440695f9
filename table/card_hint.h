#pragma once
// The card hint: holding H, or tapping the "?" beside the hand, lights the card the expert
// would play for the human's seat, decided from the human's own view. Offered only when the
// option is on (the "?" shows only then); a game in which it lit a card counts with the
// hinted games.
#include <cstddef>

#include "platform/node.h"
#include "table/expert_seats.h"

class GameManager;

class CardHint : public engine::ComponentOf<CardHint> {
public:
    GameManager* mGameManager = nullptr;
    engine::Node* mButton = nullptr;  // the "?" beside the hand
    engine::Node* mGlow = nullptr;    // drawn over the lit card
    bool mEnabled = false;            // the player's option

    void update() override;
    // The "?": the hint stays lit for the rest of this turn.
    void requestHint();
    // The card lit now, if any.
    engine::Node* litCard() const;

private:
    void follow(engine::Node* card);

    ExpertSeats mAdvisor;                 // the expert for seat 0; its decision off the frame
    std::size_t mAskedAt = std::size_t(-1);  // the table's move count the decision is for
    std::size_t mLatchedAt = std::size_t(-1);
    engine::NodeRef mCard;
};

void buildCardHint(engine::Node& table, GameManager& gm);
