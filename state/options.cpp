/*
 * Moves the player's options between an Options value and whole numbers in the wallet store.
 * load() and save() must use the same key for a field, so a new option belongs in both.
 */
#include "state/options.h"

#include <algorithm>
#include <iterator>

#include "state/own_keys.h"

namespace options {

namespace {
bool validSpeed(int s) { return std::find(std::begin(kSpeeds), std::end(kSpeeds), s) != std::end(kSpeeds); }
} // namespace

Options load() {
    Options o;
    // The `== 1` options read an odd stored value such as 2 as off, while the `!= 0` ones read it
    // as on.
    o.fourColour = wallet::readInt(own_keys::opt_four_colour) == 1;
    const int speed = wallet::readInt(own_keys::opt_speed);
    o.speedPercent = validSpeed(speed) ? speed : 100;
    o.showLastTrick = wallet::readInt(own_keys::opt_last_trick) != 0;
    o.keyboardHints = wallet::readInt(own_keys::opt_key_hints) != 0;
    o.expertPartner = wallet::readInt(own_keys::opt_partner) == 1;
    o.expertOpponents = wallet::readInt(own_keys::opt_opponents) == 1;
    o.cardHint = wallet::readInt(own_keys::opt_card_hint) == 1;
    o.turnTimer = wallet::readInt(own_keys::opt_turn_timer) != 0;
    return o;
}

void save(const Options& o) {
    wallet::write(own_keys::opt_four_colour, o.fourColour ? 1 : 0);
    // Checked on the way out as well as in load(), so a speed outside kSpeeds is stored as 100.
    wallet::write(own_keys::opt_speed, validSpeed(o.speedPercent) ? o.speedPercent : 100);
    wallet::write(own_keys::opt_last_trick, o.showLastTrick ? 1 : 0);
    wallet::write(own_keys::opt_key_hints, o.keyboardHints ? 1 : 0);
    wallet::write(own_keys::opt_partner, o.expertPartner ? 1 : 0);
    wallet::write(own_keys::opt_opponents, o.expertOpponents ? 1 : 0);
    wallet::write(own_keys::opt_card_hint, o.cardHint ? 1 : 0);
    wallet::write(own_keys::opt_turn_timer, o.turnTimer ? 1 : 0);
}

int nextSpeed(int speedPercent) {
    const auto* it = std::find(std::begin(kSpeeds), std::end(kSpeeds), speedPercent);
    // The end test must come first, as std::next() may not step past the end. An unknown speed and
    // the last one both wrap to the first entry.
    if (it == std::end(kSpeeds) || std::next(it) == std::end(kSpeeds)) return kSpeeds[0];
    return *std::next(it);
}

} // namespace options
