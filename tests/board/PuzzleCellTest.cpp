// Cells, their geometry and the neighbour look-ups every rule is built on.
#include <gtest/gtest.h>

#include "BoardFixture.h"

namespace {

using Joint = Puzzle::Joint;

// A square of side 1.05 round (1, 2) runs in x from 0.475 up to, but not including, 1.525.
// Neighbouring centres are 1.05 apart, so a point on a shared edge belongs to the cell on the
// right or above and not to two cells at once.
TEST(PuzzleCellTest, TouchSquareOwnsItsLeftAndBottomEdgesOnly) {
    const PuzzleCell cell(0, 0, 0, Vector3{1.0f, 2.0f, 0.0f});
    const Rect r = cell.GetOffsetRect();
    EXPECT_FLOAT_EQ(r.x, 1.0f - 0.525f);
    EXPECT_FLOAT_EQ(r.y, 2.0f - 0.525f);
    EXPECT_EQ(r.width, PuzzleConst::PiecePlaceSize);
    const struct {
        Vector3 p;
        bool inside;
    } cases[] = {
        {{1.0f, 2.0f, 7.0f}, true},             // centre; z does not matter
        {{r.x, r.y, 0.0f}, true},               // bottom-left corner
        {{r.x + r.width, 2.0f, 0.0f}, false},   // right edge
        {{1.0f, r.y + r.height, 0.0f}, false},  // top edge
        {{r.x - 0.001f, 2.0f, 0.0f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(cell.ContainsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_FALSE(cell.IsCheck());
    EXPECT_EQ(cell.Piece(), nullptr);
}

TEST_F(BoardTest, CellsLieRowByRowFromTheTopLeft) {
    const float columns[] = {-2.625f, -1.575f, -0.525f, 0.525f, 1.575f, 2.625f};
    for (int x = 0; x < 6; ++x) EXPECT_NEAR(Centre(x, 0).x, columns[x], 1e-6f);
    const float rows[] = {6.3f, 5.25f, 4.2f, 3.15f, 2.1f, 1.05f};
    for (int y = 0; y < 6; ++y) EXPECT_NEAR(Centre(0, y).y, rows[y], 1e-6f);
    // The single-precision sum, not a rounded 0.
    EXPECT_EQ(Centre(3, 6).y, 4.76837158203125e-07f);
    EXPECT_EQ(Centre(0, 0).x, -2.625f);

    // The index is y * 6 + x: (5, 6) gives 41, the last of the 42 cells, and (2, 3) gives 20.
    EXPECT_EQ(Access::Cell(*board, 5, 6)->GetIndex(), 41);
    EXPECT_EQ(Access::Cell(*board, 2, 3)->GetIndex(), 20);
    EXPECT_EQ(Access::Cell(*board, 2, 3)->GetGridX(), 2);
    EXPECT_EQ(Access::Cell(*board, 2, 3)->GetGridY(), 3);
    // The axes need bounds checks of their own: tested by index alone, (6, 0) would become 6 and
    // pass for the cell at (0, 1).
    const struct { int x, y; } outside[] = {{6, 0}, {-1, 0}, {0, 7}, {0, -1}};
    for (const auto& c : outside) EXPECT_EQ(Access::Cell(*board, c.x, c.y), nullptr) << c.x << "," << c.y;
    EXPECT_EQ(Access::Cell(*board, 42), nullptr);
    EXPECT_EQ(Access::Cell(*board, -1), nullptr);
}

TEST_F(BoardTest, NeighboursWrapRoundOnlyWhenAsked) {
    const struct {
        int x, y;
        Joint joint;
        bool loop;
        bool found;
        int nx, ny;
    } cases[] = {
        {0, 0, Joint::Left, false, false, 0, 0},  // clamped back onto the cell
        {0, 0, Joint::Left, true, true, 5, 0},     {0, 0, Joint::Top, false, false, 0, 0},
        {0, 0, Joint::Top, true, true, 0, 6},      {5, 6, Joint::Bottom, true, true, 5, 0},
        {5, 6, Joint::Right, true, true, 0, 6},    {5, 6, Joint::Right, false, false, 5, 6},
        {5, 6, Joint::Bottom, false, false, 5, 6}, {3, 3, Joint::Left, false, true, 2, 3},
        {3, 3, Joint::Top, true, true, 3, 2},      {3, 3, Joint::Right, false, true, 4, 3},
        {3, 3, Joint::Bottom, true, true, 3, 4},
    };
    for (const auto& c : cases) {
        // -9 is no valid coordinate, so a look-up that leaves its outputs unwritten fails below.
        // This holds for the cases with found false too, where the outputs must name the starting
        // cell itself.
        int nx = -9, ny = -9;
        EXPECT_EQ(Access::Joint(*board, c.x, c.y, c.joint, c.loop, nx, ny), c.found)
            << c.x << "," << c.y << " joint " << static_cast<int>(c.joint) << " loop " << c.loop;
        EXPECT_EQ(nx, c.nx);
        EXPECT_EQ(ny, c.ny);
    }
}

// The result is 1 << pattern, and 0 means no usable neighbour. Pattern 0 therefore gives 1 and
// cannot be mistaken for a missing piece.
TEST_F(BoardTest, NeighbourPatternBitCountsOnlyActivePiecesOnTheBoard) {
    SetBoard(
        "fa.dcd"
        "dcdcdc"
        "cdcdcd"
        "dcdcdc"
        "cdcdcd"
        "dcdcdc"
        "cdcdcf");
    EXPECT_EQ(Access::JointPattern(*board, 1, 0, Joint::Left), 32);  // pattern 5
    EXPECT_EQ(Access::JointPattern(*board, 0, 0, Joint::Right), 1);  // pattern 0
    // The '.' keeps pattern 0 underneath, so without the check for an active piece this would be
    // 1.
    EXPECT_EQ(Access::JointPattern(*board, 1, 0, Joint::Right), 0);  // vanished piece
    EXPECT_EQ(Access::JointPattern(*board, 0, 0, Joint::Left), 0);   // edge; no wrap to the 'd'
    EXPECT_EQ(Access::JointPattern(*board, 0, 0, Joint::Top), 0);    // edge; no wrap to the 'c'
    // The cell above, (5, 5), holds a 'c', pattern 2, hence 4; the 'f' of (5, 6) itself would give
    // 32.
    EXPECT_EQ(Access::JointPattern(*board, 5, 6, Joint::Top), 1 << 2);
}

}  // namespace
