#pragma once
// A round's own random stream: xoshiro128** seeded through SplitMix64, the same on every machine, so a
// round's seed alone gives its boards, wherever it is played or replayed. Nothing outside the round
// draws from it. It is the same generator as the game's general one (platform/math/Random), written
// again here because the rules stand on the standard library alone, so that the score server links them
// without the engine.
#include <cstdint>

class RoundRandom {
public:
    explicit RoundRandom(uint32_t seed = 1);

    uint32_t Seed() const { return _seed; }
    uint32_t NextUInt();
    // A uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int32_t Range(int32_t minInclusive, int32_t maxExclusive);

    // The seed of round `number` (1, 2, ...) of a run seeded `runSeed`: the first round deals from the run's
    // seed itself, every later one from a mix of the two.
    static uint32_t RoundSeed(uint32_t runSeed, uint32_t number);

private:
    uint32_t _seed;
    uint32_t _s[4];
};
