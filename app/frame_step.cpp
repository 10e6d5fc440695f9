/*
 * Limits real time to 0.1 s, or the chosen wait plus 0.05 s when longer, before splitting it.
 */
#include "app/frame_step.h"

#include <algorithm>

FrameStep windowFrameStep(double elapsed, double rested, int fps) {
    const double covered = std::max(0.0, std::min(std::max(0.1, rested + 0.05), elapsed));
    if (rested <= 0) return {0, covered};
    const double frame = std::min(covered, 1.0 / std::max(1, fps));
    return {covered - frame, frame};
}
