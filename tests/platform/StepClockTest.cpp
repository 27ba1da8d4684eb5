// The window's fixed steps: whatever the refresh rate, a second of frames runs sixty steps of 1/60 s,
// a jittery 60 Hz never skips or doubles one, and a stall makes up a third of a second at most.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/time/StepClock.h"

TEST(StepClock, EveryRefreshRateRunsSixtyStepsASecond) {
    const struct {
        const char* name;
        double hz;
        double jitter;  // each frame this much early or late, in turn
    } rates[] = {{"50 Hz", 50.0, 0.0},
                 {"60 Hz", 60.0, 0.0},
                 {"60 Hz, jittery", 60.0, 0.0015},
                 {"144 Hz", 144.0, 0.0},
                 {"30 Hz", 30.0, 0.0}};
    for (const auto& r : rates) {
        StepClock clock;
        int steps = 0, most = 0, least = 1000;
        const int frames = static_cast<int>(std::lround(r.hz * 10.0));
        for (int f = 0; f < frames; ++f) {
            const int n = clock.Advance(1.0 / r.hz + (f % 2 == 0 ? r.jitter : -r.jitter));
            steps += n;
            most = std::max(most, n);
            least = std::min(least, n);
        }
        EXPECT_NEAR(steps, 600, 1) << r.name;
        if (r.hz == 60.0) {
            EXPECT_EQ(most, 1) << r.name << ": a step doubled";
            EXPECT_EQ(least, 1) << r.name << ": a step skipped";
        }
    }
}

TEST(StepClock, AStallMakesUpAThirdOfASecondAtMost) {
    StepClock clock;
    EXPECT_EQ(clock.Advance(5.0), 20);
    EXPECT_EQ(clock.Advance(1.0 / 60.0), 1) << "the rest of the stall is dropped";
    EXPECT_EQ(clock.Advance(0.0), 0);
    EXPECT_EQ(clock.Advance(-1.0), 0) << "a clock that went backwards adds nothing";
}
