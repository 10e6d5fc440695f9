#pragma once
// The player's own options, from the lobby's settings panel. Absent keys read as the defaults,
// which leave the game exactly as it plays without any options.
namespace options {

struct Options {
    bool fourColour = false;  // spades black, hearts red, diamonds blue, clubs green
    int speedPercent = 100;   // 100, 150 or 200: the table's pauses and flights run this much faster
    bool showLastTrick = true;
    bool keyboardHints = true;

    double speedFactor() const { return speedPercent / 100.0; }
};

// The speeds the panel offers; any other stored value reads as 100.
inline constexpr int kSpeeds[] = {100, 150, 200};

Options load();
void save(const Options& o);

// The next speed of the panel's cycle (100 -> 150 -> 200 -> 100).
int nextSpeed(int speedPercent);

} // namespace options
