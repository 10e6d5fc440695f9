/*
 * Runs one Mindi game as a state machine that goes from the draw and the deal, through hiding a
 * card where the mode asks for it, to the tricks and the end. Each change goes through apply(),
 * which tests a Move with isLegal(), updates the state and appends Events telling what happened.
 * view() reduces the state to what one seat may know, and resume() goes the other way, building a
 * game from such a view plus a full set of hands. The trump is held twice, in trump_ and in
 * mindi_, and both must be set together.
 */
#include "table/table_game.h"

#include <algorithm>
#include <bitset>
#include <tuple>

namespace rules {
namespace {

// The pack limit sizes the bitsets that catch duplicate cards, 8 * 52 = 416 bits, and the
// constructor clamps numOfDeck to it. Raising one without the other would let card keys run past
// the bitset.
constexpr int MAX_PACKS = 8;
constexpr std::size_t CARDS_IN_PACK = 52;
constexpr std::size_t DEAL_SIZE = std::size_t(NUM_OF_CARDS) * NUM_OF_PLAYERS;

bool isSeat(int seat) { return seat >= 0 && seat < NUM_OF_PLAYERS; }

// Accepts face values 1 to 13, four suits and a pack number below numOfDeck. Run it before
// cardKey(), whose result is a valid bit position only for such a card.
bool validCard(const Card& card, int numOfDeck) {
    const int suit = int(card.mSymbol);
    const bool faceOk = card.mFaceValue == 1 || (card.mFaceValue >= 2 && card.mFaceValue <= 13);
    return suit >= 0 && suit < 4 && faceOk && card.mDeck >= 0 && card.mDeck < numOfDeck;
}

// Numbers each card of the shoe once: pack 1, suit 2, face 10 gives 52 + 26 + 9 = 87. The largest
// key, pack 7, suit 3, face 13, is 364 + 39 + 12 = 415, the last of the 416 bits.
std::size_t cardKey(const Card& card) {
    return std::size_t(card.mDeck) * CARDS_IN_PACK + std::size_t(card.mSymbol) * 13 + std::size_t(card.mFaceValue - 1);
}

// Includes mPlayerID, so game states that differ only in a card's seat compare unequal.
// sameCardOf() leaves the seat out, because a move names a card whatever seat is written on it.
auto keyOf(const Card& c) { return std::tuple(int(c.mSymbol), c.mFaceValue, c.mDeck, c.mPlayerID); }

bool sameCards(std::span<const Card> a, std::span<const Card> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Card& x, const Card& y) { return keyOf(x) == keyOf(y); });
}

bool sameOptional(const std::optional<Card>& a, const std::optional<Card>& b) {
    return a.has_value() == b.has_value() && (!a || keyOf(*a) == keyOf(*b));
}

// Compares only the cards played so far; what lies in the array beyond count does not matter.
bool sameTrick(const Trick& a, const Trick& b) {
    return a.leader == b.leader && a.winner == b.winner && a.mindiCount == b.mindiCount &&
           sameCards(a.played(), b.played());
}

bool sameScore(const GameScore& a, const GameScore& b) {
    return std::tie(a.mOurScore, a.mTheirScore, a.mOurMindiScore, a.mTheirMindiScore, a.mNumOfHands) ==
           std::tie(b.mOurScore, b.mTheirScore, b.mOurMindiScore, b.mTheirMindiScore, b.mNumOfHands);
}

bool sameCardOf(const Card& a, const Card& b) {
    return a.mSymbol == b.mSymbol && a.mFaceValue == b.mFaceValue && a.mDeck == b.mDeck;
}

// The pack number takes part in the match, so with several packs two cards of equal suit and face
// remain distinct.
std::optional<std::size_t> positionOf(const std::vector<Card>& hand, const Card& card) {
    for (std::size_t i = 0; i < hand.size(); ++i)
        if (sameCardOf(hand[i], card)) return i;
    return std::nullopt;
}

Event event(EventKind kind, int seat) {
    Event e;
    e.kind = kind;
    e.seat = seat;
    return e;
}

} // namespace

bool isBlank(const Card& card) { return card.mSymbol == CardSymbols::None && card.mFaceCard == FaceCards::None; }

bool sameCard(const Card& a, const Card& b) { return sameCardOf(a, b); }

// ---- Moves and events ----

Move Move::draw(std::vector<Card> drawCards) {
    Move m;
    m.kind = MoveKind::Draw;
    m.seat = CHANCE;
    m.cards = std::move(drawCards);
    return m;
}

Move Move::deal(std::vector<Card> dealOrder) {
    Move m;
    m.kind = MoveKind::Deal;
    m.seat = CHANCE;
    m.cards = std::move(dealOrder);
    return m;
}

// Interleaves the hands so that card i of the order belongs to seat i % 4, as apply() deals them:
// the third card of seat 1 lands at 2 * 4 + 1 = 9. Cards past the thirteenth are dropped, and a
// shorter hand leaves fewer than 52 cards, which isLegal() refuses.
Move Move::deal(const std::array<std::vector<Card>, NUM_OF_PLAYERS>& hands) {
    std::vector<Card> order;
    order.reserve(DEAL_SIZE);
    for (std::size_t pass = 0; pass < std::size_t(NUM_OF_CARDS); ++pass)
        for (const auto& hand : hands)
            if (pass < hand.size()) order.push_back(hand[pass]);
    return deal(std::move(order));
}

Move Move::hide(int seat, const Card& card) {
    Move m;
    m.kind = MoveKind::Hide;
    m.seat = seat;
    m.card = card;
    return m;
}

Move Move::reveal(int seat) {
    Move m;
    m.kind = MoveKind::Reveal;
    m.seat = seat;
    return m;
}

Move Move::play(int seat, const Card& card) {
    Move m;
    m.kind = MoveKind::Play;
    m.seat = seat;
    m.card = card;
    return m;
}

// Blanks what the viewer may not know but keeps the number and order of the cards. Of a deal, seat
// 2 keeps positions 2, 6, 10 up to 50. A hidden card stays visible to the seat that hid it; other
// kinds of event pass unchanged.
Event Event::seenBy(int viewer) const {
    Event e = *this;
    if (kind == EventKind::Dealt) {
        for (std::size_t i = 0; i < e.cards.size(); ++i)
            if (int(i % NUM_OF_PLAYERS) != viewer) e.cards[i] = Card{};
    } else if (kind == EventKind::CardHidden && seat != viewer) {
        e.card = Card{};
    }
    return e;
}

// Turns an event back into the move that caused it. Consequences such as a fixed trump or a won
// trick give nothing, since apply() produces them again. A deal filtered for one seat cannot be
// replayed: its 39 blanks are all alike, and isLegal() refuses duplicates.
std::optional<Move> Event::move() const {
    switch (kind) {
    case EventKind::FirstTurnDrawn: return Move::draw(cards);
    case EventKind::Dealt: return Move::deal(cards);
    case EventKind::CardHidden: return Move::hide(seat, card);
    case EventKind::HiddenCardRevealed: return Move::reveal(seat);
    case EventKind::CardPlayed: return Move::play(seat, card);
    default: return std::nullopt;
    }
}

// ---- The game ----

TableGame::TableGame(Options options) : options_(options) {
    options_.numOfDeck = std::clamp(options_.numOfDeck, 1, MAX_PACKS);
    tricks_.reserve(std::size_t(NUM_OF_CARDS));
    // The longest game has 56 moves: a draw, a deal, a hide, a reveal and 52 plays.
    moves_.reserve(DEAL_SIZE + 4);
    // A given first player makes the draw unnecessary, so the game starts at the deal.
    if (isSeat(options_.firstTurn)) {
        firstTurn_ = options_.firstTurn;
        phase_ = Phase::Deal;
    }
    // No trump until one is fixed: every card of a trick follows the led suit until then.
    mindi_.setTrumpSuite(CardSymbols::None);
}

// Carries over only the options. The first turn passes to the next seat, from 3 back to 0, and as
// it is then always a seat the new game skips the draw.
TableGame TableGame::nextGame() const {
    Options next = options_;
    next.firstTurn = isSeat(firstTurn_) ? nextSeat(firstTurn_) : YOU;
    return TableGame(next);
}

// Rebuilds a game from one seat's view and a proposed set of hands, or returns nothing when the
// two contradict each other. The viewer's own hand must match card for card in order, each hand
// must have the size the view reports, and a hidden card must be given exactly when one still lies
// face down. moves_ stays empty in the result.
std::optional<TableGame> TableGame::resume(const SeatView& view, std::array<std::vector<Card>, NUM_OF_PLAYERS> hands,
                                           std::optional<Card> hiddenCard) {
    if (!isSeat(view.seat) || view.phase == Phase::Draw || view.phase == Phase::Deal) return std::nullopt;
    const auto& own = hands[std::size_t(view.seat)];
    if (!std::equal(own.begin(), own.end(), view.hand.begin(), view.hand.end(), sameCardOf) ||
        hiddenCard.has_value() != view.trumpHidden)
        return std::nullopt;
    if (view.ownHiddenCard && !(hiddenCard && sameCard(*hiddenCard, *view.ownHiddenCard))) return std::nullopt;
    for (std::size_t s = 0; s < hands.size(); ++s)
        if (int(hands[s].size()) != view.handSizes[s]) return std::nullopt;

    TableGame g(Options{view.gameMode, view.numOfDeck, view.firstTurn});
    g.phase_ = view.phase;
    g.turn_ = view.toMove;
    g.firstTurn_ = view.firstTurn;
    g.draw_ = view.drawCards;
    // While the hide is due, a view reports no hider although the game has already named the first
    // player, so that value is put back here.
    g.hider_ = view.phase == Phase::Hide ? view.firstTurn : view.hider;
    g.hidden_ = hiddenCard;
    g.revealed_ = view.revealedCard;
    g.revealedBy_ = view.revealedBy;
    g.trump_ = view.trump;
    g.mindi_.setTrumpSuite(view.trump);
    g.trumpFixedBy_ = view.trumpFixedBy;
    g.trumpTrick_ = view.trumpTrick;
    g.tricks_ = view.tricks;
    g.current_ = view.current;
    g.score_ = view.score;
    g.won_ = view.won;
    // The seat to move brought the trump out this turn and has not played since: every seat saw it.
    const auto played = g.current_.played();
    // Derived and not copied, because a view sets mustTrump only for its own seat while the seat
    // to move may be another one.
    g.mustTrump_ = isSeat(g.turn_) && g.revealedBy_ == g.turn_ && g.trumpTrick_ == int(g.tricks_.size()) &&
                   std::none_of(played.begin(), played.end(), [&](const Card& c) { return c.mPlayerID == g.turn_; });
    for (auto& hand : hands)
        for (Card& card : hand) card.mPlayerID = 0;
    g.hands_ = std::move(hands);

    // What each seat held this game; every card of the shoe at most once.
    std::bitset<std::size_t(MAX_PACKS) * CARDS_IN_PACK> seen;
    // Books a card as held by a seat, failing on an invalid card or one already booked. dealt_ is
    // thereby refilled with played cards first, then the hidden one, then the hand, so its order
    // can differ from the real deal.
    auto hold = [&](int seat, Card card) {
        if (!validCard(card, g.options_.numOfDeck)) return false;
        const std::size_t key = cardKey(card);
        if (seen.test(key)) return false;
        seen.set(key);
        card.mPlayerID = 0;
        g.dealt_[std::size_t(seat)].push_back(card);
        return true;
    };
    for (const Trick& t : g.tricks_)
        for (const Card& c : t.played())
            if (!hold(c.mPlayerID, c)) return std::nullopt;
    for (const Card& c : played)
        if (!hold(c.mPlayerID, c)) return std::nullopt;
    if (g.hidden_ && (!isSeat(g.hider_) || !hold(g.hider_, *g.hidden_))) return std::nullopt;
    for (std::size_t s = 0; s < g.hands_.size(); ++s)
        for (const Card& c : g.hands_[s])
            if (!hold(int(s), c)) return std::nullopt;
    // A seat that did not follow the led suit holds none of it since (the hidden card given back
    // to its owner aside), and one that called for the reveal held none of the suit led to it.
    std::array<std::array<bool, 4>, NUM_OF_PLAYERS> voids{};
    auto showOut = [&](const Trick& t) {
        if (t.empty()) return;
        const CardSymbols led = t.cards[0].mSymbol;
        for (const Card& c : t.played())
            if (c.mSymbol != led && isSeat(c.mPlayerID)) voids[std::size_t(c.mPlayerID)][std::size_t(led)] = true;
    };
    for (const Trick& t : g.tricks_) showOut(t);
    showOut(g.current_);
    if (isSeat(g.revealedBy_) && g.trumpTrick_ >= 0) {
        // trumpTrick_ equals the number of completed tricks while its trick is still on the table,
        // so an index past the list means current_.
        const Trick& t = g.trumpTrick_ < int(g.tricks_.size()) ? g.tricks_[std::size_t(g.trumpTrick_)] : g.current_;
        // A seat that called for the card while leading had no suit to follow, so the call proves
        // nothing about its hand.
        if (!t.empty() && t.cards[0].mPlayerID != g.revealedBy_)
            voids[std::size_t(g.revealedBy_)][std::size_t(t.cards[0].mSymbol)] = true;
    }
    for (std::size_t s = 0; s < g.hands_.size(); ++s)
        for (const Card& c : g.hands_[s]) {
            // The hider may call because the only card it has of the led suit is the hidden one.
            // That card then returns to a hand already marked void in the suit, and must not count
            // as a contradiction.
            const bool givenBack = int(s) == g.hider_ && g.revealed_ && sameCard(c, *g.revealed_);
            if (voids[s][std::size_t(c.mSymbol)] && !givenBack) return std::nullopt;
        }
    return g;
}

EligibleCards TableGame::eligible(int seat) const {
    return eligibleCards(hands_[std::size_t(seat)], current_.played(), options_.gameMode, trump_, mustTrump_);
}

// With the trump hidden a seat that cannot follow (or has nothing to lead) must call for it.
bool TableGame::revealDue(int seat) const {
    return options_.gameMode != CUT_MODE && hidden_ && eligible(seat).requestHiddenCard;
}

// Gives moves only to the seat whose turn it is; CHANCE gets an empty list, as draws and deals are
// not enumerated. When the hidden card has to come out, the reveal is the sole move, and the same
// seat asks again afterwards for its plays.
std::vector<Move> TableGame::legalMoves(int seat) const {
    std::vector<Move> moves;
    if (seat != turn_ || !isSeat(seat)) return moves;
    const auto& hand = hands_[std::size_t(seat)];
    if (phase_ == Phase::Hide) {
        for (const Card& card : hand) moves.push_back(Move::hide(seat, card));
        return moves;
    }
    if (phase_ != Phase::Play) return moves;
    const EligibleCards can = eligible(seat);
    if (can.requestHiddenCard && hidden_) {
        moves.push_back(Move::reveal(seat));
        return moves;
    }
    for (std::size_t i = 0; i < hand.size(); ++i)
        if (can.isPlayable(i)) moves.push_back(Move::play(seat, hand[i]));
    return moves;
}

bool TableGame::isLegal(const Move& move) const {
    // With this test passed, the phase tests below also guard the indexing: in the Hide and Play
    // phases turn_ is a seat, while in the Draw and Deal phases a CHANCE move must not reach
    // hands_.
    if (move.seat != turn_) return false;
    switch (move.kind) {
    case MoveKind::Draw: {
        if (phase_ != Phase::Draw || move.cards.size() != std::size_t(NUM_OF_PLAYERS)) return false;
        for (std::size_t i = 0; i < move.cards.size(); ++i) {
            if (!validCard(move.cards[i], options_.numOfDeck)) return false;
            // Each card is compared with those before it, so four different faces are required and
            // the highest cannot be shared.
            if (repeatsDrawnFace(std::span(move.cards).first(i), move.cards[i])) return false;
        }
        return true;
    }
    case MoveKind::Deal: {
        if (phase_ != Phase::Deal || move.cards.size() != DEAL_SIZE) return false;
        // The 52 cards must be distinct cards of the shoe. With one pack that means the whole
        // pack; with two, the same suit and face may occur twice under different pack numbers.
        std::bitset<std::size_t(MAX_PACKS) * CARDS_IN_PACK> seen;
        for (const Card& card : move.cards) {
            if (!validCard(card, options_.numOfDeck)) return false;
            const std::size_t key = cardKey(card);
            if (seen.test(key)) return false;
            seen.set(key);
        }
        return true;
    }
    case MoveKind::Hide:
        return phase_ == Phase::Hide && positionOf(hands_[std::size_t(move.seat)], move.card).has_value();
    case MoveKind::Reveal: return phase_ == Phase::Play && revealDue(move.seat);
    case MoveKind::Play: {
        if (phase_ != Phase::Play) return false;
        const auto at = positionOf(hands_[std::size_t(move.seat)], move.card);
        if (!at) return false;
        const EligibleCards can = eligible(move.seat);
        return !(can.requestHiddenCard && hidden_) && can.isPlayable(*at);
    }
    }
    return false;
}

// An empty result means the move was refused, since a legal move yields at least one event.
std::vector<Event> TableGame::apply(const Move& move) {
    std::vector<Event> events;
    apply(move, events);
    return events;
}

// Returns false for an illegal move and leaves the game and the events as they were. New events
// are appended in the order they happened, so a caller that reuses the vector clears it first. For
// a fourth card that can be CardPlayed, TrumpFixed, TrickWon and then GameOver.
bool TableGame::apply(const Move& move, std::vector<Event>& events) {
    if (!isLegal(move)) return false;
    moves_.push_back(move);
    switch (move.kind) {
    case MoveKind::Draw: {
        draw_ = move.cards;
        firstTurn_ = firstTurnSeat(draw_);
        Event e = event(EventKind::FirstTurnDrawn, firstTurn_);
        e.cards = draw_;
        events.push_back(std::move(e));
        // turn_ is left alone, because the deal that follows is a CHANCE move as well.
        phase_ = Phase::Deal;
        break;
    }
    case MoveKind::Deal: {
        for (std::size_t i = 0; i < move.cards.size(); ++i) {
            Card card = move.cards[i];
            card.mPlayerID = 0;
            hands_[i % NUM_OF_PLAYERS].push_back(card);
        }
        // Copied before a card can be hidden, so dealt_ keeps all 13 cards of each seat.
        dealt_ = hands_;
        Event e = event(EventKind::Dealt, firstTurn_);
        e.cards = move.cards;
        events.push_back(std::move(e));
        if (options_.gameMode == CUT_MODE) {
            startPlay();
        } else {
            phase_ = Phase::Hide;
            hider_ = firstTurn_;
        }
        // Needed for hide mode, where the first player must hide a card before startPlay() runs.
        turn_ = firstTurn_;
        break;
    }
    case MoveKind::Hide: {
        auto& hand = hands_[std::size_t(move.seat)];
        // The search cannot fail here, because isLegal() has just found the card in this hand.
        const std::size_t at = *positionOf(hand, move.card);
        hidden_ = hand[at];
        hand.erase(hand.begin() + std::ptrdiff_t(at));
        Event e = event(EventKind::CardHidden, move.seat);
        e.card = *hidden_;
        events.push_back(std::move(e));
        startPlay();
        break;
    }
    case MoveKind::Reveal: {
        // The card goes back to its owner, last in the hand, and its suit is the trump.
        const Card card = *hidden_;
        hidden_.reset();
        revealed_ = card;
        revealedBy_ = move.seat;
        hands_[std::size_t(hider_)].push_back(card);
        trump_ = card.mSymbol;
        mindi_.setTrumpSuite(trump_);
        // Credits the seat that called for the card, which need not be the one that hid it.
        trumpFixedBy_ = move.seat;
        // The number of completed tricks is the index of the one in progress: 4 during the fifth
        // trick.
        trumpTrick_ = int(tricks_.size());
        // turn_ does not change, so the caller moves again and must now play a trump if it has
        // one.
        mustTrump_ = true;
        Event e = event(EventKind::HiddenCardRevealed, move.seat);
        e.card = card;
        events.push_back(std::move(e));
        Event fixed = event(EventKind::TrumpFixed, move.seat);
        fixed.card = card;
        events.push_back(std::move(fixed));
        break;
    }
    case MoveKind::Play: {
        auto& hand = hands_[std::size_t(move.seat)];
        const std::size_t at = *positionOf(hand, move.card);
        Card card = hand[at];
        card.mPlayerID = move.seat;
        hand.erase(hand.begin() + std::ptrdiff_t(at));
        // Decided before the card joins the trick and while trump_ still has its old value. The
        // test for an empty trick is needed because cards[0] is not yet a led card when leading.
        const bool fixes = !current_.empty() && fixesTrump(options_.gameMode, trump_, card, current_.cards[0]);
        current_.cards[std::size_t(current_.count++)] = card;
        mustTrump_ = false;
        Event played = event(EventKind::CardPlayed, move.seat);
        played.card = card;
        events.push_back(std::move(played));
        if (fixes) {
            trump_ = card.mSymbol;
            // Set before the trick is judged, so the new trump already counts in it. If hearts are
            // led and a seat without hearts plays a spade in cut mode, spades are trump from that
            // card on.
            mindi_.setTrumpSuite(trump_);
            trumpFixedBy_ = move.seat;
            trumpTrick_ = int(tricks_.size());
            Event fixed = event(EventKind::TrumpFixed, move.seat);
            fixed.card = card;
            events.push_back(std::move(fixed));
        }
        if (current_.count == NUM_OF_PLAYERS) finishTrick(events);
        else turn_ = nextSeat(move.seat);
        break;
    }
    }
    return true;
}

// Opens the first trick. The first player leads it in both modes, also after hiding a card.
void TableGame::startPlay() {
    phase_ = Phase::Play;
    turn_ = firstTurn_;
    current_ = Trick{};
    current_.leader = firstTurn_;
}

void TableGame::finishTrick(std::vector<Event>& events) {
    int mindiCount = 0;
    const auto win = mindi_.decideWinningIndex(current_.played(), mindiCount);
    // The winning index is a place in play order, not a seat. If seat 2 led and index 3 wins, the
    // winner is seat 1, which the card's mPlayerID tells.
    current_.winner = current_.cards[*win].mPlayerID;
    current_.mindiCount = mindiCount;
    score_.setScore(current_.winner, mindiCount);
    tricks_.push_back(current_);

    Event won = event(EventKind::TrickWon, current_.winner);
    won.mindiCount = mindiCount;
    won.score = score_;
    events.push_back(std::move(won));

    // Saved before current_ is cleared, because the winner leads the next trick.
    const int leader = current_.winner;
    current_ = Trick{};
    current_.leader = leader;
    // This can come before the thirteenth trick, once a team holds all the mindis, so hands may
    // still contain cards.
    if (score_.isGameOver()) {
        phase_ = Phase::Over;
        turn_ = NO_SEAT;
        won_ = score_.isWon();
        Event over = event(EventKind::GameOver, NO_SEAT);
        over.score = score_;
        over.won = won_;
        events.push_back(std::move(over));
        return;
    }
    turn_ = leader;
}

SeatView TableGame::view(int seat) const {
    SeatView v;
    view(seat, v);
    return v;
}

// Fills a view the caller may reuse, which lets its vectors keep their storage. Each field is
// assigned, so nothing of an earlier seat or game remains; a field added to SeatView must be set
// here too. A viewer that is not a seat gets an empty hand and only public facts.
void TableGame::view(int seat, SeatView& v) const {
    v.seat = seat;
    v.gameMode = options_.gameMode;
    v.numOfDeck = options_.numOfDeck;
    v.phase = phase_;
    v.toMove = turn_;
    v.firstTurn = firstTurn_;
    v.drawCards = draw_;
    if (isSeat(seat)) v.hand = hands_[std::size_t(seat)];
    else v.hand.clear();
    for (std::size_t s = 0; s < hands_.size(); ++s) v.handSizes[s] = int(hands_[s].size());
    // The game names the hider at the deal, but a view shows it only once a card has been hidden.
    v.hider = phase_ == Phase::Hide ? NO_SEAT : hider_;
    v.trumpHidden = hidden_.has_value();
    // Other seats learn from trumpHidden that a card lies face down, but not which one.
    v.ownHiddenCard = hidden_ && seat == hider_ ? hidden_ : std::nullopt;
    v.revealedCard = revealed_;
    v.revealedBy = revealedBy_;
    v.trump = trump_;
    v.trumpFixedBy = trumpFixedBy_;
    v.trumpTrick = trumpTrick_;
    v.mustTrump = mustTrump_ && seat == turn_;
    v.tricks = tricks_;
    v.current = current_;
    v.score = score_;
    v.won = won_;
}

// Compares the whole position, including the order of cards in the hands and in dealt_. The list
// of moves is left out, so two games that reached the same position by different records are
// equal.
bool operator==(const TableGame& a, const TableGame& b) {
    auto sameHands = [](const auto& x, const auto& y) {
        for (std::size_t s = 0; s < x.size(); ++s)
            if (!sameCards(x[s], y[s])) return false;
        return true;
    };
    if (std::tie(a.options_.gameMode, a.options_.numOfDeck, a.phase_, a.turn_, a.firstTurn_, a.hider_,
                 a.revealedBy_, a.trump_, a.trumpFixedBy_, a.trumpTrick_, a.mustTrump_, a.won_) !=
        std::tie(b.options_.gameMode, b.options_.numOfDeck, b.phase_, b.turn_, b.firstTurn_, b.hider_,
                 b.revealedBy_, b.trump_, b.trumpFixedBy_, b.trumpTrick_, b.mustTrump_, b.won_))
        return false;
    if (!sameCards(a.draw_, b.draw_) || !sameHands(a.hands_, b.hands_) || !sameHands(a.dealt_, b.dealt_)) return false;
    if (!sameOptional(a.hidden_, b.hidden_) || !sameOptional(a.revealed_, b.revealed_)) return false;
    if (!sameTrick(a.current_, b.current_) || !sameScore(a.score_, b.score_)) return false;
    return std::equal(a.tricks_.begin(), a.tricks_.end(), b.tricks_.begin(), b.tricks_.end(), sameTrick);
}

// Stops at the first refused move and returns the game as it stood before it. The events are
// discarded.
TableGame replayMoves(TableGame::Options options, const std::vector<Move>& moves) {
    TableGame game(options);
    std::vector<Event> events;
    for (const Move& move : moves) {
        events.clear();
        if (!game.apply(move, events)) break;
    }
    return game;
}

} // namespace rules
