/*
 * Produces every random number from one file-wide state of four words. InitState fills it from a
 * seed, and the integer and float draws all go through NextUInt, which seeds with 1 if nobody has.
 * Since the state is shared, one extra draw anywhere shifts all later results.
 */
#include "platform/math/Random.h"

namespace {
uint32_t s[4];
uint32_t g_seed = 0;
bool g_init = false;
// Advances x through the reference, so successive calls turn one seed into different words.
uint32_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
void EnsureInit() {
    if (!g_init) Random::InitState(1);
}
}  // namespace

void Random::InitState(uint32_t seed) {
    g_seed = seed;
    uint64_t x = seed;
    for (auto& v : s) v = SplitMix(x);
    // From an all-zero state the generator would return zero for ever.
    if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
    g_init = true;
}

// Reads 0 until the first seeding; a draw without InitState makes it 1.
uint32_t Random::seed() { return g_seed; }

uint32_t Random::NextUInt() {
    EnsureInit();
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    // Saved now because s[1] changes before t is used.
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Computed in 64 bits, as the distance between two ints can exceed an int.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw unbiased.
    uint32_t limit = UINT32_MAX - (UINT32_MAX % span);
    // Draws from limit upwards are repeated. For a span of 6 the limit is 4294967292, a multiple
    // of 6, so each remainder is equally likely.
    uint32_t r;
    do r = NextUInt();
    while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + r % span);
}

// The top 24 bits fit a float exactly, and dividing by 2^24 - 1 makes 1 reachable.
float Random::value() { return static_cast<float>(NextUInt() >> 8) / 16777215.0f; }

float Random::Range(float minInclusive, float maxInclusive) {
    float v = minInclusive + (maxInclusive - minInclusive) * value();
    // Rounding can carry min + (max - min) * 1 past max.
    if (minInclusive <= maxInclusive) return v > maxInclusive ? maxInclusive : v;
    return v;
}
