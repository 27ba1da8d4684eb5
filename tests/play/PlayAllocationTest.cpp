// Steady play must not touch the heap: once the first second of a round is over, no frame of a
// bot-played round allocates, whatever the board does (slides, chains, bombs, refills, sounds, effects).
#include <gtest/gtest.h>

#include "PlayFixture.h"
#include "support/AllocationCounter.h"

using PlayAllocation = BoardSceneTest;

TEST_F(PlayAllocation, NoFrameOfABotPlayedRoundAllocatesAfterTheFirstSecond) {
    Trace::SetCapture(false);  // tracing writes text on purpose; play itself must not
    Step(59);
    int frames = 0, allocatingFrames = 0;
    long worst = 0;
    int worstFrame = 0;
    Puzzle* board = Board();
    // Until the round closes (the closing frame and the reload that follows are not steady play).
    for (; frames < 60 * 600; ++frames) {
        AllocationCounter::Start();
        Step();
        const long n = AllocationCounter::Stop();
        if (board->GetState() == Puzzle::State::Idle) break;
        if (n > 0) {
            ++allocatingFrames;
            if (n > worst) worst = n, worstFrame = frames + 60;
        }
    }
    EXPECT_EQ(allocatingFrames, 0) << "worst: " << worst << " allocations in frame " << worstFrame;
    EXPECT_GT(frames, 60 * 20) << "a round lasts at least 20 s of play";
    EXPECT_GT(bot->GetMatchingDragCount(), 10);
}
