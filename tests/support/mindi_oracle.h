#pragma once
// A second, independent reading of the Mindi table's rules, for checking the live table: its own
// card, trick winner, playable cards, computer choice and result, and a small game record that
// follows one game card by card. Nothing here comes from table/: the two agreeing is the check.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace oracle {

inline constexpr int kDiamond = 0, kClub = 1, kHeart = 2, kSpade = 3;
inline constexpr int kNoSuit = 4;  // also: no trump yet
inline constexpr int kTen = 10;    // the mindi
inline constexpr int kSeats = 4;
inline constexpr int kTricks = 13;
inline constexpr int kHuman = 0;

struct OCard {
    int suit = kNoSuit;
    int rank = 0;  // 2..10, J 11, Q 12, K 13, A 14
    int pack = 0;  // equal cards of a larger shoe differ only here
    bool operator==(const OCard&) const = default;
};
// The same card as far as any rule can tell: the pack does not count.
inline bool sameFace(const OCard& a, const OCard& b) { return a.suit == b.suit && a.rank == b.rank; }
// "H10", "S14": suit letter and rank, for messages.
std::string nameOf(const OCard& c);
std::string namesOf(const std::vector<OCard>& cards);

enum class Mode { Cut, Hide };

struct Play {
    int seat = 0;
    OCard card;
};

inline bool ourTeam(int seat) { return seat == 0 || seat == 2; }
inline int nextSeat(int seat) { return (seat + 1) % kSeats; }

// The seats whose card takes the trick: the highest trump if any trump lies in it, else the
// highest card of the led suit. More than one only when equal cards of two packs tie.
std::vector<int> trickWinners(const std::vector<Play>& trick, int trump);
int mindisIn(const std::vector<Play>& trick);

// Every card of a computer seat's hand that its fixed rule may play (equal ranks tie). Empty
// when it must first have the hidden trump revealed: hide mode, trump hidden, and it cannot
// follow suit or has nothing to lead.
std::vector<OCard> computerCards(const std::vector<OCard>& hand, const std::vector<Play>& table, int trump,
                                 Mode mode);

// For each card of the human's hand, whether it may be played (is bright). `revealedThisTurn`:
// this very turn brought the hidden trump out, so the human must trump if able.
std::vector<bool> humanBright(const std::vector<OCard>& hand, const std::vector<Play>& table, int trump, Mode mode,
                              bool revealedThisTurn);

struct Score {
    int ourHands = 0, theirHands = 0;
    int ourMindis = 0, theirMindis = 0;
    int tricks = 0;
};
// Thirteen tricks played, or one team holding all four mindis.
bool gameOver(const Score& s);
// Mindis decide, hands when the mindis are level; level hands too are a win.
bool won(const Score& s);
// Chips a win pays at a table (0 General ... 6 New York); any other index pays nothing.
int prize(int tableIndex);

// One game as the rules play it, fed the cards the players actually chose.
class Game {
public:
    // `hidden`: in hide mode, the card the first player laid aside before the first lead.
    Game(Mode mode, int firstSeat, std::array<std::vector<OCard>, kSeats> hands, std::optional<OCard> hidden);

    int toMove() const;
    // The seat to move starts its turn. In hide mode a seat that cannot follow (or, the hider
    // with an empty hand, has nothing to lead) while the trump is hidden brings it out: the
    // trump is fixed and the card goes back to the end of its owner's hand. True when it did.
    bool beginTurn();
    std::vector<OCard> computerOptions() const { return computerCards(hand(toMove()), trick_, trump_, mode_); }
    std::vector<bool> humanOptions(const std::vector<OCard>& handAsShown) const {
        return humanBright(handAsShown, trick_, trump_, mode_, revealedThisTurn_);
    }
    // Whether the card about to be played fixes the trump (cut mode: first card off the led suit).
    bool fixesTrump(const OCard& card) const;
    // The seat to move plays a card of its hand (false when it holds none like it).
    bool play(const OCard& card);
    // After the fourth card: who may take the trick.
    const std::vector<int>& candidates() const { return candidates_; }
    bool trickComplete() const { return trick_.size() == size_t(kSeats); }
    // Credits the complete trick to `winner`, one of the candidates, who leads next.
    void settle(int winner);

    bool over() const { return gameOver(score_); }
    const Score& score() const { return score_; }
    int trump() const { return trump_; }
    const std::vector<OCard>& hand(int seat) const { return hands_[size_t(seat)]; }
    const std::optional<OCard>& hidden() const { return hidden_; }
    int hider() const { return hider_; }
    const std::vector<Play>& trick() const { return trick_; }

private:
    Mode mode_;
    int leader_;
    int hider_;
    std::array<std::vector<OCard>, kSeats> hands_;
    std::optional<OCard> hidden_;
    int trump_ = kNoSuit;
    std::vector<Play> trick_;
    std::vector<int> candidates_;
    Score score_;
    bool revealedThisTurn_ = false;
};

} // namespace oracle
