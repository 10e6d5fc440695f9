#pragma once
#include <array>
#include <optional>
#include <vector>

#include "table/card.h"
#include "table/mindi.h"
#include "table/rules.h"
#include "table/seat_view.h"

// One Mindi game as a plain state: no scene, no clock, no randomness of its own. Whoever runs a
// table drives it: the table scene (GameManager) asks it for the legal moves, applies the move
// the human tapped or a computer seat chose, and animates the events each move returns; a
// server replays a table from its moves and sends each seat its view and the events as that
// seat may see them (Event::seenBy). Chance is a move too: the first-turn draw and the deal
// come in with their outcome, so a test scripts a deal by naming its cards and a replay needs
// no random stream. Every rule is asked of table/rules.h and table/mindi.h.
namespace rules {

enum class MoveKind : std::int32_t {
    Draw,    // CHANCE: the four draw cards, seat order (faces all different)
    Deal,    // CHANCE: 52 cards in deal order, pass by pass, seats 0, 1, 2, 3
    Hide,    // hide mode, the first player: the card to hide
    Reveal,  // hide mode: a seat that cannot follow (or has nothing to lead) brings the hidden card out
    Play,    // a card from the seat's hand to the table
};

struct Move {
    MoveKind kind = MoveKind::Play;
    int seat = CHANCE;
    Card card{};             // Hide, Play
    std::vector<Card> cards; // Draw, Deal

    static Move draw(std::vector<Card> drawCards);
    static Move deal(std::vector<Card> dealOrder);
    // The same deal named by hands: each seat's 13 cards in the order it receives them.
    static Move deal(const std::array<std::vector<Card>, NUM_OF_PLAYERS>& hands);
    static Move hide(int seat, const Card& card);
    static Move reveal(int seat);
    static Move play(int seat, const Card& card);
};

enum class EventKind : std::int32_t {
    FirstTurnDrawn,      // cards: the draw; seat: the first player
    Dealt,               // cards: the deal order; seat: the first player
    CardHidden,          // seat: the hider; card: the hidden card (blank to other seats)
    HiddenCardRevealed,  // seat: the seat that called for it; card: the card, back in its owner's hand
    TrumpFixed,          // seat: whose turn fixed it; card: the card whose suit it is
    CardPlayed,          // seat, card
    TrickWon,            // seat: the winner; mindiCount; score after the trick
    GameOver,            // score; won: our team (seats 0 and 2)
};

struct Event {
    EventKind kind = EventKind::CardPlayed;
    int seat = NO_SEAT;
    Card card{};
    std::vector<Card> cards;
    int mindiCount = 0;
    GameScore score;
    bool won = false;

    // The event as `seat` may see it: another seat's dealt or hidden cards become blank
    // (Card{}: suit None, face None); everything else is public.
    Event seenBy(int seat) const;
    // The move that caused it; absent for the consequences (trump fixed, trick won, game over).
    std::optional<Move> move() const;
};

// A blank card stands for one the seat may not see.
bool isBlank(const Card& card);
// Same suit, face and pack: the one card of a shoe.
bool sameCard(const Card& a, const Card& b);

class TableGame {
public:
    struct Options {
        int gameMode = CUT_MODE;
        int numOfDeck = 1;           // packs in the shoe the deal comes from (1 to 8)
        int firstTurn = NO_SEAT;     // NO_SEAT: the game opens with the first-turn draw
    };

    TableGame() : TableGame(Options{}) {}
    explicit TableGame(Options options);

    // The next game at the same table: the first lead passes one seat on.
    TableGame nextGame() const;

    // A game that goes on from what `view`'s seat knows, with every hand and the hidden card
    // filled in (its own as the view has them, the others as a search samples them): the
    // public part comes from the view. Absent when the cards do not fit the view: a hand of
    // the wrong size, the view's own hand changed, a card twice, a hidden card missing or
    // extra, a card of a suit its seat has shown it lacks. Its moves() start here, and its
    // dealtHands() are what each seat held this game, cards played first, in no deal order.
    static std::optional<TableGame> resume(const SeatView& view, std::array<std::vector<Card>, NUM_OF_PLAYERS> hands,
                                           std::optional<Card> hiddenCard);

    Phase phase() const { return phase_; }
    bool isOver() const { return phase_ == Phase::Over; }
    // The seat whose move it is, CHANCE for the draw and the deal, NO_SEAT once over.
    int toMove() const { return turn_; }

    // Every move `seat` may make now, hand order; empty when it is not that seat's move. The
    // chance moves' outcomes are too many to list: legalMoves(CHANCE) is empty, and isLegal
    // tells whether a draw or a deal may be applied.
    std::vector<Move> legalMoves(int seat) const;
    bool isLegal(const Move& move) const;

    // Applies a legal move and returns the events it caused, in order; an illegal move changes
    // nothing and returns no event.
    std::vector<Event> apply(const Move& move);
    // The same, appending to `events` (playouts reuse one buffer); false for an illegal move.
    bool apply(const Move& move, std::vector<Event>& events);

    SeatView view(int seat) const;
    // The same into a view kept by the caller, reusing its storage (playouts ask at every move).
    void view(int seat, SeatView& into) const;

    // ---- The whole state, for whoever runs the table (never for a seat's player) ----
    const Options& options() const { return options_; }
    int firstTurn() const { return firstTurn_; }
    const std::vector<Card>& hand(int seat) const { return hands_[std::size_t(seat)]; }
    // As dealt, deal order: what the seats were given before anything was hidden or played.
    const std::array<std::vector<Card>, NUM_OF_PLAYERS>& dealtHands() const { return dealt_; }
    int hider() const { return hider_; }
    const std::optional<Card>& hiddenCard() const { return hidden_; }
    CardSymbols trump() const { return trump_; }
    const Trick& currentTrick() const { return current_; }
    const std::vector<Trick>& tricks() const { return tricks_; }
    const GameScore& score() const { return score_; }
    bool won() const { return won_; }
    // Every move applied since the game began: replaying them on a new game with the same
    // options gives this state.
    const std::vector<Move>& moves() const { return moves_; }

    friend bool operator==(const TableGame& a, const TableGame& b);

private:
    EligibleCards eligible(int seat) const;
    bool revealDue(int seat) const;
    void startPlay();
    void finishTrick(std::vector<Event>& events);

    Options options_;
    Phase phase_ = Phase::Draw;
    int turn_ = CHANCE;
    int firstTurn_ = NO_SEAT;
    std::vector<Card> draw_;
    std::array<std::vector<Card>, NUM_OF_PLAYERS> hands_;
    std::array<std::vector<Card>, NUM_OF_PLAYERS> dealt_;
    int hider_ = NO_SEAT;
    std::optional<Card> hidden_;
    std::optional<Card> revealed_;
    int revealedBy_ = NO_SEAT;
    CardSymbols trump_ = CardSymbols::None;
    int trumpFixedBy_ = NO_SEAT;
    int trumpTrick_ = -1;
    bool mustTrump_ = false;  // the seat to move brought the trump out this turn
    Mindi mindi_;
    Trick current_;
    std::vector<Trick> tricks_;
    GameScore score_;
    bool won_ = false;
    std::vector<Move> moves_;
};

// Replays moves on a new game with these options; stops at the first illegal one.
TableGame replayMoves(TableGame::Options options, const std::vector<Move>& moves);

} // namespace rules
