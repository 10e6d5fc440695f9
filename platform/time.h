#pragma once
#include <cstdint>

namespace engine {

// Clock of the game, sampled once a frame. Kept in integer microseconds so ten waits of
// 0.1 s add up to exactly one second.
class Time {
public:
    static double time() { return double(scaledUs_) * 1e-6; }
    static double deltaTime() { return double(scaledDeltaUs_) * 1e-6; }
    static double unscaledTime() { return double(unscaledUs_) * 1e-6; }
    static double unscaledDeltaTime() { return double(unscaledDeltaUs_) * 1e-6; }
    static int64_t timeUs() { return scaledUs_; }
    static int64_t unscaledTimeUs() { return unscaledUs_; }
    static float timeScale() { return timeScale_; }
    static void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
    static int64_t frameCount() { return frame_; }
    static int targetFrameRate() { return targetFps_; }
    // Game time stands still while the scene is held (an advert over it), whatever the scale.
    static bool held() { return held_; }
    static void setHeld(bool on) { held_ = on; }
    static void setTargetFrameRate(int fps) { targetFps_ = fps; }

    static constexpr int64_t toUs(double seconds) { return int64_t(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5)); }

    // Engine only.
    static void advance(int64_t unscaledDeltaUs);
    // The clocks move on without a frame: this frame's deltas and the frame count stay.
    static void pass(int64_t unscaledUs);
    static void reset();

private:
    static inline int64_t scaledUs_ = 0, scaledDeltaUs_ = 0, unscaledUs_ = 0, unscaledDeltaUs_ = 0;
    static inline int64_t frame_ = 0;
    static inline float timeScale_ = 1;
    static inline bool held_ = false;
    static inline int targetFps_ = 60;
    static inline double scaledRemainder_ = 0;
};

} // namespace engine
