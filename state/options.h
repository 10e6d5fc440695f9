#pragma once
// The player's own options, from the lobby's settings panel. Absent keys read as the defaults,
// which leave the game exactly as it plays without any options.
namespace options {

struct Options {
    bool fourColour = false;  // spades black, hearts red, diamonds blue, clubs green
    int speedPercent = 100;   // 100, 150 or 200: the table's pauses and flights run this much faster
    bool showLastTrick = true;
    bool keyboardHints = true;
    bool expertPartner = false;    // the partner's seat played by the expert instead of the fixed choice
    bool expertOpponents = false;  // both opponents' seats likewise
    bool cardHint = false;         // the "?" button and the H key light the card the expert would play
    bool turnTimer = true;         // off: the ring shows the turn and nothing is forfeited

    double speedFactor() const { return speedPercent / 100.0; }
};

// The speeds the panel offers; any other stored value reads as 100.
inline constexpr int kSpeeds[] = {100, 150, 200};

Options load();
void save(const Options& o);

// The next speed of the panel's cycle (100 -> 150 -> 200 -> 100).
int nextSpeed(int speedPercent);

} // namespace options
