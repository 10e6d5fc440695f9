#pragma once
// Desktop comforts at the table: playing with the keyboard, and a look at the last trick.
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/routine.h"
#include "platform/ui.h"
#include "table/card.h"

class GameManager;
class Deck;

// Left/Right move a highlight over the cards the player may play now (dimmed ones are
// skipped), Home/End jump to the ends, Enter or Space plays the highlighted card through the
// same path as a tap. Asked to hide a card, the highlight moves over the whole hand. The
// highlight shows only after a key and goes at the next mouse or touch input.
class KeyboardPlay : public engine::ComponentOf<KeyboardPlay> {
public:
    static constexpr double kHintSeconds = 5.0;

    GameManager* mGameManager = nullptr;
    engine::Node* mHighlight = nullptr;  // a frame drawn over the chosen card
    engine::Node* mHint = nullptr;       // the one-line hint, once a visit
    bool mShowHints = true;

    void update() override;

    // The cards the keys move over now, left to right; empty when the human cannot act.
    std::vector<engine::Node*> candidates() const;
    engine::Node* highlighted() const { return mActive ? mCard.get() : nullptr; }

private:
    void move(int step, bool toEnd);
    void follow();
    engine::Routine hideHintLater();

    bool mActive = false;
    bool mHintShown = false;
    engine::NodeRef mCard;
    engine::Routines routines;  // last
};

// Holding the pile area (mouse or finger) or the L key shows the previous trick's four cards at
// their seats, the winner's seat glowing; releasing hides it. Nothing else changes.
class LastTrickView : public engine::ComponentOf<LastTrickView> {
public:
    GameManager* mGameManager = nullptr;
    Deck* mDeck = nullptr;
    engine::Node* mView = nullptr;                   // off unless shown
    engine::Node* mArea = nullptr;                   // the pile area to hold
    engine::Node* mCards[4] = {};                    // painted copies, by seat
    engine::Node* mSpots[4] = {};                    // where each seat's card lies
    engine::Node* mGlows[4] = {};                    // by seat
    bool mPointerHeld = false;                       // the pile area is held
    bool mEnabled = true;                            // the player's option

    void update() override;
    bool showing() const { return mView && mView->activeSelf(); }

private:
    void show();
    void hide();
};

// Puts a frame drawn over a card where the card is, at its size and angle.
void placeFrameOver(engine::Node& frame, const engine::Node& card);

// Builds both over the table's cards, under its dialogs.
void buildKeyboardPlay(engine::Node& table, GameManager& gm, Deck& deck);
