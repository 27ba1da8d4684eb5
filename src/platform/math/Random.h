#pragma once
// The game's random source: one seedable generator (xoshiro128**), the same on every machine,
// so a seed gives the same boards.
#include <cstdint>

class Random {
public:
    static void InitState(uint32_t seed);
    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float value();  // [0, 1]
    static uint32_t NextUInt();
    static uint32_t seed();
};
