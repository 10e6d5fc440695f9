#pragma once
#include <cstdint>
#include <random>

namespace engine {

// The one random source of the game. Every draw goes through it so a seed replays a run.
class Random {
public:
    static void seed(uint64_t s);
    // Upper bound excluded; an empty range (max <= min) returns min.
    static int range(int minInclusive, int maxExclusive);
    // Uniform in [min, max].
    static float range(float min, float max);
    // Uniform in [0, 1).
    static float value();

private:
    static std::mt19937_64& generator();
};

} // namespace engine
