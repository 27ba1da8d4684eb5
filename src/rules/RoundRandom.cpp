#include "rules/RoundRandom.h"

namespace {
uint32_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

RoundRandom::RoundRandom(uint32_t seed) : _seed(seed) {
    uint64_t x = seed;
    for (auto& v : _s) v = SplitMix(x);
    if ((_s[0] | _s[1] | _s[2] | _s[3]) == 0) _s[0] = 1;
}

uint32_t RoundRandom::NextUInt() {
    const uint32_t result = Rotl(_s[1] * 5, 7) * 9;
    const uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 11);
    return result;
}

int32_t RoundRandom::Range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw unbiased.
    const uint32_t limit = UINT32_MAX - (UINT32_MAX % span);
    uint32_t r;
    do r = NextUInt();
    while (r >= limit);
    return static_cast<int32_t>(static_cast<int64_t>(minInclusive) + r % span);
}

uint32_t RoundRandom::RoundSeed(uint32_t runSeed, uint32_t number) {
    if (number <= 1) return runSeed;
    uint64_t x = (static_cast<uint64_t>(runSeed) << 32) | number;
    return SplitMix(x);
}
