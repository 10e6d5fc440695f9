#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "table/card.h"
#include "table/rules.h"
#include "table/seat_view.h"
#include "table/table_game.h"

// The expert computer player: it decides from its seat's view alone, so it cannot peek. It
// deals the cards it cannot see many times over, consistently with everything the table has
// shown (suits a seat could not follow, the hidden card, cards an opponent's fixed choice would
// have played instead), finishes each deal with the fixed choice in every seat, and plays the
// card that does best over all of them.
namespace rules {

// Who plays a computer seat.
enum class PlayerKind : std::int32_t {
    Standard,  // the fixed choice of rules::chooseComputerCard
    Expert,
};

// A card's kind, whatever its pack: suit * 13 + rank - 2 (0 to 51).
int cardKind(const Card& card);

// What a seat can tell about the cards it has not seen.
struct HandKnowledge {
    // Per seat: suits it showed it no longer holds (bit = suit code).
    std::array<std::uint8_t, NUM_OF_PLAYERS> voids{};
    // Per seat: card kinds its fixed choice rules out of its hand (bit = cardKind).
    std::array<std::uint64_t, NUM_OF_PLAYERS> excluded{};
    // Cards nobody has shown this seat: in other hands, hidden, or left in the shoe.
    std::vector<Card> unseen;
    // Unseen cards in each seat's hand (none in the seat's own), and whether one lies hidden
    // from this seat.
    std::array<int, NUM_OF_PLAYERS> unseenInHand{};
    bool hiddenUnseen = false;
    // The revealed card while it is back in its owner's hand: known to all.
    std::optional<Card> revealedInHand;
};

// fixedChoiceSeats: seats known to play the fixed choice; what they played rules cards out of
// their hands. A seat whose later cards contradict that is read without those exclusions.
HandKnowledge readKnowledge(const SeatView& view, const std::array<bool, NUM_OF_PLAYERS>& fixedChoiceSeats);

// One complete deal as the seat may imagine it: every hand (the seat's own as it is, in hand
// order; a revealed card last in its owner's hand, where the table puts it) and the hidden card
// while it lies hidden.
struct World {
    std::array<std::vector<Card>, NUM_OF_PLAYERS> hands;
    std::optional<Card> hidden;
};

// Draws a world consistent with the knowledge. Where the exclusions leave no deal at all they
// are dropped, then the voids; false only for a view that no deal matches.
bool sampleWorld(const SeatView& view, const HandKnowledge& known, std::mt19937_64& rng, World& world);

// A card's total over the sampled worlds, from the choosing seat's team's side.
struct CardScore {
    Card card;
    int wins = 0;        // worlds in which the team won the game
    int mindis = 0;      // the team's mindis less the other team's, summed
    int tricks = 0;      // the same for tricks
    bool operator<(const CardScore& o) const;  // lower total: game won, then mindis, then tricks
};

struct ExpertOptions {
    int worlds = 50;
    std::array<bool, NUM_OF_PLAYERS> fixedChoiceSeats{};
};

class ExpertPlayer {
public:
    explicit ExpertPlayer(std::uint64_t seed, ExpertOptions options = {});

    // The move for the seat whose turn the view is: a hide (the fixed choice's random pick,
    // drawn as the table draws it), a reveal when the seat must call for the hidden card, or the
    // best card.
    Move choose(const SeatView& view);
    // Every playable card with its total, hand order; empty unless the view is a play with a
    // choice to make.
    std::vector<CardScore> scoreCards(const SeatView& view);

    const ExpertOptions& options() const { return options_; }

private:
    ExpertOptions options_;
    std::mt19937_64 rng_;
    World world_;  // reused between worlds
};

// Spreads a seed over all 64 bits (splitmix64): the expert seats' streams from the run's seed.
std::uint64_t mixSeed(std::uint64_t x);

// The cards the seat may play now (the table's eligibility), hand order; empty when it must
// call for the hidden card or it is not its play.
std::vector<Card> playableCards(const SeatView& view);

// The fixed choice played out from a complete deal, every seat on it; the view gives the table,
// the trump and the score so far. first: the card the view's seat plays now.
GameScore playOutFixedChoice(const SeatView& view, const World& world, const Card& first);

} // namespace rules
