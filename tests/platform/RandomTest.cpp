// The seedable random source: reproducible sequences and the bounds of each range.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "platform/math/Random.h"

TEST(Random, TheSameSeedGivesTheSameSequence) {
    // Integer and float draws alternate on one stream, so the comparison also notices if either
    // kind starts to consume a different amount of it.
    auto draw = [](uint32_t seed) {
        Random::InitState(seed);
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(static_cast<float>(Random::Range(0, 6)));
            out.push_back(Random::Range(-1.0f, 1.0f));
        }
        return out;
    };
    const std::vector<float> first = draw(42);
    EXPECT_EQ(draw(42), first);
    EXPECT_NE(draw(43), first);
    // The seed is the one last set, not a state that moves on with the draws.
    EXPECT_EQ(Random::seed(), 43u);
}

TEST(Random, IntRangesAreHalfOpen) {
    struct Case {
        int min, max;
    };
    // Besides plain ranges these cover a single value, {5, 6}, and both ends of int, where
    // careless arithmetic overflows.
    const Case cases[] = {{0, 2}, {-3, 3}, {5, 6}, {0, 6}, {INT_MIN, INT_MIN + 3}, {INT_MAX - 2, INT_MAX}};
    Random::InitState(7);
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // With at most six values, 2000 draws from a fixed seed reach them all, so the number seen
        // equals the width: 6 for {0, 6}.
        EXPECT_EQ(static_cast<long>(seen.size()), static_cast<long>(c.max) - c.min) << c.min << ".." << c.max;
    }
    for (int i = 0; i < 2000; ++i) {
        // The width here is 2^32 - 1, which does not fit in an int. The lower bound needs no
        // check, as no int lies below INT_MIN.
        int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(Random, EmptyRangesGiveTheMinimum) {
    EXPECT_EQ(Random::Range(3, 3), 3);
    // With reversed bounds the first argument comes back, not the smaller one.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, FloatRangesStayWithinTheirBounds) {
    struct Case {
        float min, max;
    };
    const Case cases[] = {{-0.1f, 0.3f}, {0.0f, 1.0f}, {-2.5f, 7.7f}, {1e-3f, 1.1e-3f}};
    Random::InitState(11);
    for (const Case& c : cases)
        for (int i = 0; i < 2000; ++i) {
            float v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            // The upper bound is allowed for floats, unlike for integers.
            ASSERT_LE(v, c.max);
        }
    // The top of the unit draw is rare; find it and check the rounding at the upper bound there.
    Random::InitState(3);
    // Counts the draws before value() gives exactly 1.0. Seeding again and skipping that many
    // brings the same draw up for Range, which relies on value() and NextUInt advancing the state
    // equally.
    long k = 0;
    while (Random::value() != 1.0f) ++k;
    Random::InitState(3);
    for (long i = 0; i < k; ++i) Random::NextUInt();
    EXPECT_LE(Random::Range(-0.1f, 0.3f), 0.3f);
}
