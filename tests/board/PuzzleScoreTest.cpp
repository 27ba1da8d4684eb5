// Points, the time scale, combos, bursts, bonus time and the clock.
#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace {

// Whole steps of 2000 count, so 3999 is still one step and gives 1.01, while 99999 is 49 steps and
// gives 1.49. From 50 steps on the cap holds: 250000 would otherwise reach 2.25.
TEST_F(BoardTest, TimeScaleRisesAHundredthPerTwoThousandPointsUpToOneAndAHalf) {
    const struct {
        int score;
        float scale;
    } cases[] = {{0, 1.0f},      {1999, 1.0f},   {2000, 1.01f},  {3999, 1.01f}, {50000, 1.25f},
                 {98000, 1.49f}, {99999, 1.49f}, {100000, 1.5f}, {250000, 1.5f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Access::CalcTimeScale(c.score), c.scale) << c.score;
    EXPECT_LE(Access::CalcTimeScale(1 << 30), 1.5f);
}

// A piece is worth 10 * (combo + 1) * scale, and the fraction is dropped once, at the end. At
// scale 1.25 and combo 2 that is 37.5, so 37; truncating the 12.5 first and then tripling it would
// give 36.
TEST_F(BoardTest, APieceScoresTheComboPointsTimesTheScaleTruncated) {
    const struct {
        float scale;
        int combo;
        int point;
    } cases[] = {{1.0f, 0, 10},  {1.0f, 1, 20}, {1.0f, 2, 30}, {1.25f, 0, 12}, {1.25f, 1, 25},
                 {1.25f, 2, 37}, {1.5f, 0, 15}, {1.5f, 1, 30}, {1.5f, 2, 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " combo " << c.combo);
        listener.Clear();
        Access::SetScore(*board, 100);
        Access::SetTimeScale(*board, c.scale);
        Access::SetCombo(*board, c.combo);
        Access::AddScore(*board, 4, 2);
        // A total this low works out to a scale of 1.0, yet no 'X' may follow even where the case
        // has set 1.25 or 1.5: scoring does not pull a higher scale back down.
        ASSERT_EQ(listener.Kinds(), "S");
        EXPECT_EQ(listener.reports[0].a, static_cast<float>(100 + c.point));
        EXPECT_EQ(listener.reports[0].b, static_cast<float>(c.point));
        const Vector3 at = listener.reports[0].position;
        EXPECT_EQ(at, (Centre(4, 2) + Vector3{-0.02f, 0.0f, -0.5f}));
    }
}

TEST_F(BoardTest, TheScaleRisesRightAfterTheScoreThatCrossedAStepButBombsWaitForTheChainsEnd) {
    SetBoard("cdcdcd dcdcdc cdCdcd dcdcdc cdcdcd dcdcdc cdcdcd");
    // A plain piece from 1990 to 2000.
    Access::SetScore(*board, 1990);
    Access::AddScore(*board, 0, 0);
    ASSERT_EQ(listener.Kinds(), "SX");
    EXPECT_FLOAT_EQ(listener.reports[1].a, 1.01f);
    EXPECT_FLOAT_EQ(board->GetTimeScale(), 1.01f);

    // A bomb from 3800 to 4300 scores a flat 500 and leaves the scale alone until EndCombo.
    listener.Clear();
    // 4300 is two whole steps, so the scale due is 1.02. It has to stay at 1.01 through AddBurst,
    // and EndCombo catches up, reporting 'F' before 'X'.
    Access::SetScore(*board, 3800);
    Access::AddBurst(*board, 2, 2);
    ASSERT_EQ(listener.Kinds(), "S");
    EXPECT_EQ(listener.reports[0].b, 500.0f);
    EXPECT_FLOAT_EQ(board->GetTimeScale(), 1.01f);
    EXPECT_EQ(board->GetBurst(), 1);
    Access::SetCombo(*board, 1);
    Access::EndCombo(*board);
    ASSERT_EQ(listener.Kinds(), "SFX");
    EXPECT_FLOAT_EQ(listener.reports[2].a, 1.02f);

    // At the top the scale stays and no more changes are reported.
    listener.Clear();
    Access::SetScore(*board, 99990);
    Access::SetTimeScale(*board, 1.49f);
    Access::AddScore(*board, 0, 0);  // 14 points, to 100004
    EXPECT_EQ(listener.Kinds(), "SX");
    EXPECT_EQ(board->GetTimeScale(), 1.5f);
    // The totals become 200015 and then 200515, both far past the cap, so neither the piece nor
    // EndCombo has a change to report.
    Access::SetScore(*board, 200000);
    Access::AddScore(*board, 0, 0);
    Access::AddBurst(*board, 2, 2);
    Access::EndCombo(*board);
    EXPECT_EQ(listener.Kinds(), "SXSSF");
    EXPECT_EQ(board->GetTimeScale(), 1.5f);
}

TEST_F(BoardTest, AChainEndsWithItsBonusTimeCappedAtThePlayTime) {
    const struct {
        int combo, burst;
        float time;
        float bonus, after;
    } cases[] = {
        {1, 0, 20.0f, 0.0f, 20.0f},  // one wave earns nothing
        {2, 0, 20.0f, 1.0f, 21.0f},
        {3, 0, 20.0f, 1.5f, 21.5f},
        {1, 1, 20.0f, 1.0f, 21.0f},
        {3, 2, 20.0f, 3.5f, 23.5f},
        {3, 0, 29.5f, 1.5f, PuzzleConst::PlayTime},  // the reported bonus is what was earned, not
                                                     // what fitted
        {4, 0, PuzzleConst::PlayTime, 2.0f, PuzzleConst::PlayTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "combo " << c.combo << " burst " << c.burst << " at " << c.time);
        listener.Clear();
        Access::SetCombo(*board, c.combo);
        Access::SetBurst(*board, c.burst);
        Access::SetTime(*board, c.time);
        Access::EndCombo(*board);
        ASSERT_EQ(listener.Kinds(), "F") << "the new time is reported by the next clock step";
        EXPECT_EQ(listener.reports[0].a, static_cast<float>(c.combo));
        EXPECT_EQ(listener.reports[0].b, static_cast<float>(c.burst));
        EXPECT_FLOAT_EQ(listener.reports[0].c, c.bonus);
        EXPECT_FLOAT_EQ(board->GetTime(), c.after);
        EXPECT_EQ(board->GetCombo(), 0);
        EXPECT_EQ(board->GetBurst(), 0);
    }
}

TEST_F(BoardTest, TheClockRunsAtTheTimeScaleAndStopsAtZero) {
    Access::SetTimeScale(*board, 1.5f);
    Step();
    ASSERT_EQ(listener.Kinds(), "T");
    EXPECT_EQ(listener.reports[0].a, PuzzleConst::PlayTime - Dt * 1.5f);
    EXPECT_EQ(listener.reports[0].b, PuzzleConst::PlayTime);

    listener.active = false;
    Step(30);
    EXPECT_EQ(listener.Kinds(), "T");
    EXPECT_EQ(board->GetTime(), PuzzleConst::PlayTime - Dt * 1.5f);

    // Running out: reported as 0, and a press in that very frame is not looked at.
    listener.active = true;
    listener.Clear();
    Access::SetTime(*board, 0.01f);
    SetBoard(Calm);
    PointerDown(Centre(2, 2));
    ASSERT_EQ(listener.Kinds(), "T");
    EXPECT_EQ(listener.reports[0].a, 0.0f);
    EXPECT_EQ(board->GetTime(), 0.0f);
    EXPECT_FALSE(board->IsTouching());
    EXPECT_FALSE(Access::UpdateTime(*board));
}

TEST_F(BoardTest, AReleaseThatBreaksReportsTimeThenScoresInCellOrderThenTheCombo) {
    // Row 3 slid right one place makes a bomb's group: "AaabeF" -> the bomb goes off first.
    SetBoard(
        "cdcdcd"
        "dcdcdc"
        "cdcdcd"
        "aabefA"
        "cdcdcd"
        "dcdcdc"
        "cdcdcd");
    const Vector3 from = Centre(0, 3) + Vector3{0.1f, 0.0f, 0.0f};
    PointerDown(from);
    // Six moves of 0.175 add up to 1.05, exactly one place.
    for (int i = 1; i <= 6; ++i) PointerDown(from + Vector3{0.175f * static_cast<float>(i), 0.0f, 0.0f});
    // The drag's own frames have reported the time too; clearing here leaves just the reports of
    // the release frame.
    listener.Clear();
    PointerUp(from + Vector3{1.05f, 0.0f, 0.0f});
    // The bomb at (0,3) and its block of five, then the rest of the group, then the first combo step.
    ASSERT_EQ(listener.Kinds(), "TSSSSSSSC");
    std::vector<int> points;
    for (const auto& r : listener.Of('S')) points.push_back(static_cast<int>(r.b));
    // These add up to 560, below the first step of 2000, which is why no 'X' appears among the
    // kinds.
    EXPECT_EQ(points, (std::vector<int>{500, 10, 10, 10, 10, 10, 10}));
    // The plain pieces scored 10, the value at combo 0, so the combo must rise to 1 after the
    // scoring and not before it.
    EXPECT_EQ(listener.reports.back().a, 1.0f);
}

}  // namespace
