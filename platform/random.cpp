/*
 * Draws integers and floats from one shared 64-bit generator that starts from a fixed seed, so
 * even an unseeded run repeats; an empty range takes no draw and leaves the sequence untouched.
 */
#include "platform/random.h"

namespace engine {

std::mt19937_64& Random::generator() {
    static std::mt19937_64 gen{0x5eed5eedULL};
    return gen;
}

void Random::seed(uint64_t s) { generator().seed(s); }

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Rejection sampling: unbiased and identical on every standard library.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t r;
    do { r = generator()(); } while (r >= limit);
    return int(int64_t(minInclusive) + int64_t(r % span));
}

float Random::value() {
    // 24 bits fit a float exactly: the largest result is (2^24 - 1) / 2^24, below 1.
    return float(generator()() >> 40) / float(1ULL << 24);
}

float Random::range(float min, float max) {
    if (max <= min) return min;
    return min + (max - min) * float(generator()() >> 40) / float((1ULL << 24) - 1);
}

} // namespace engine
