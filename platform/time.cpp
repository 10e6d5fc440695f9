/*
 * Moves the unscaled and the scaled clock in whole microseconds, carrying the fraction that
 * scaling leaves into the next step.
 */
#include "platform/time.h"

#include <cmath>

namespace engine {

void Time::advance(int64_t unscaledDeltaUs) {
    unscaledDeltaUs_ = unscaledDeltaUs;
    unscaledUs_ += unscaledDeltaUs;
    // At scale 0.5, steps of 3 µs give 1.5 then 2.0, so 1 and 2 whole. While held, only the
    // remainder, below 1, is floored, giving 0.
    double scaled = held_ ? scaledRemainder_ : double(unscaledDeltaUs) * double(timeScale_) + scaledRemainder_;
    int64_t whole = int64_t(std::floor(scaled));
    scaledRemainder_ = scaled - double(whole);
    scaledDeltaUs_ = whole;
    scaledUs_ += whole;
    ++frame_;
}

void Time::pass(int64_t unscaledUs) {
    unscaledUs_ += unscaledUs;
    if (held_) return;
    double scaled = double(unscaledUs) * double(timeScale_) + scaledRemainder_;
    int64_t whole = int64_t(std::floor(scaled));
    scaledRemainder_ = scaled - double(whole);
    scaledUs_ += whole;
}

void Time::reset() {
    scaledUs_ = scaledDeltaUs_ = unscaledUs_ = unscaledDeltaUs_ = 0;
    frame_ = 0;
    timeScale_ = 1;
    held_ = false;
    scaledRemainder_ = 0;
}

} // namespace engine
