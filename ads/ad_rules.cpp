/*
 * Tracks the current show and the last closed unpaid one, matching each reward to one of them.
 */
#include "ads/ad_rules.h"

void RewardedShows::begin(std::string placement, uint64_t owner) {
    if (current_) closed();  // a show still open when the next begins has ended unseen
    current_ = Show{std::move(placement), owner};
}

void RewardedShows::opened() {
    if (current_) current_->opened = true;
}

void RewardedShows::closed() {
    if (!current_) return;
    if (!current_->paid) previous_ = std::move(current_);
    else previous_.reset();
    current_.reset();
}

void RewardedShows::showFailed() { current_.reset(); }

std::optional<RewardedShows::Paid> RewardedShows::rewarded() {
    Show* target = nullptr;
    // While a new show waits to open, a late reward goes to the closed unpaid one before it.
    if (current_ && current_->opened) target = &*current_;
    else if (previous_ && !previous_->paid) target = &*previous_;
    else if (current_) target = &*current_;
    if (!target || target->paid) return std::nullopt;
    target->paid = true;
    Paid paid{target->placement, target->owner};
    if (previous_ && target == &*previous_) previous_.reset();
    // An unnamed show was marked paid above, so its reward is used up here.
    if (paid.placement.empty()) return std::nullopt;
    return paid;
}
