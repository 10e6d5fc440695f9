/*
 * Draws a card's face at random and settles its one payment, which even an unknown face index uses
 * up.
 */
#include "rewards/scratch_rules.h"

#include "platform/random.h"

namespace scratch {

int drawFace() { return engine::Random::range(0, kFaceCount); }

int Payout::take(int face, Kind kind) {
    if (paid_) return 0;
    paid_ = true;
    if (face < 0 || face >= kFaceCount) return 0;
    const Face& f = kFaces[size_t(face)];
    return kind == Kind::Collect ? f.collect : f.doubled;
}

} // namespace scratch
