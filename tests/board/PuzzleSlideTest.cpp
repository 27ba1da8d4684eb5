// The drag: its axis, the line following the finger, the rounding to whole places on release, and the
// commit or spring-back that follows.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "pieces/PieceLook.h"

namespace {

using Slide = Puzzle::Slide;
using State = Puzzle::State;

// A drag vector whose hundredths truncate to `n` along the axis (positive: right, or down for a column).
Vector3 DragOf(Slide axis, int n) {
    const float units = (static_cast<float>(n) + (n < 0 ? -0.5f : 0.5f)) / 100.0f;
    return axis == Slide::X ? Vector3{units, 0.0f, 0.0f} : Vector3{0.0f, -units, 0.0f};
}

TEST_F(BoardTest, ReleaseRoundsTheDragToWholePlacesAndRotatesOnlyTheOriginLine) {
    const struct {
        int n;       // drag in hundredths, after truncation
        int places;  // positive: right or down
    } cases[] = {
        {0, 0},   {20, 0},  {21, 1},  {25, 1},   {103, 1},   {104, 1}, {156, 1},   {157, 2},
        {160, 2}, {208, 2}, {-20, 0}, {-21, -1}, {-157, -2}, {624, 6}, {-730, -7},  // whole turns of a row
                                                                                    // and of a column
    };
    const int originX = 2, originY = 3;
    for (Slide axis : {Slide::X, Slide::Y}) {
        const int length = axis == Slide::X ? PuzzleConst::CellX : PuzzleConst::CellY;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (axis == Slide::X ? "row" : "column") << " n=" << c.n);
            const std::vector<PuzzlePiece*> before = Pieces();
            Access::Slide(*board, axis, originX, originY, DragOf(axis, c.n));
            for (int y = 0; y < PuzzleConst::CellY; ++y)
                for (int x = 0; x < PuzzleConst::CellX; ++x) {
                    int fromX = x, fromY = y;
                    const bool onLine = axis == Slide::X ? y == originY : x == originX;
                    if (onLine) {
                        // The piece now at i came from i - places, wrapping round.
                        int& i = axis == Slide::X ? fromX : fromY;
                        i = ((i - c.places) % length + length) % length;
                    }
                    EXPECT_EQ(PieceAt(x, y), before[static_cast<size_t>(fromX + fromY * PuzzleConst::CellX)])
                        << "cell " << x << "," << y;
                }
            // Undo, so the next case starts from the same board.
            Access::Slide(*board, axis, originX, originY, DragOf(axis, -c.n));
            EXPECT_EQ(Pieces(), before);
        }
    }
}

TEST_F(BoardTest, AxisFollowsTheLargerDistanceInsideTheOriginCellAndStaysOutside) {
    SetBoard(Calm);
    const Vector3 origin = Centre(1, 2);
    auto lineVec = [&](int x, int y) { return PieceAt(x, y)->GetAnchorVec(); };

    PointerDown(origin + Vector3{0.2f, 0.05f, 0.0f});
    EXPECT_EQ(board->GetSlide(), Slide::X);
    PointerDown(origin + Vector3{0.45f, 0.1f, 0.0f});
    // The whole row follows the raw drag from the press point; the other lines rest on their cells.
    for (int x = 0; x < PuzzleConst::CellX; ++x) EXPECT_NEAR(lineVec(x, 2).x, 0.25f, 1e-4f) << x;
    EXPECT_EQ(lineVec(1, 3), Vector3(0.0f, 0.0f, 0.0f));

    // Back inside the cell, nearer its vertical axis: the column takes over and the row is put back.
    PointerDown(origin + Vector3{0.05f, -0.3f, 0.0f});
    EXPECT_EQ(board->GetSlide(), Slide::Y);
    for (int x = 0; x < PuzzleConst::CellX; ++x) {
        if (x != 1) {
            EXPECT_EQ(lineVec(x, 2), Vector3(0.0f, 0.0f, 0.0f)) << x;
        }
    }
    for (int y = 0; y < PuzzleConst::CellY; ++y) EXPECT_NEAR(lineVec(1, y).y, -0.35f, 1e-4f) << y;

    // Outside the cell the axis stays, however far the finger goes sideways, and the offset is unbounded.
    PointerDown(origin + Vector3{3.0f, -2.5f, 0.0f});
    EXPECT_EQ(board->GetSlide(), Slide::Y);
    EXPECT_FALSE(Access::TouchPointInCell(*board));
    EXPECT_NEAR(lineVec(1, 6).y, -2.55f, 1e-4f);
    EXPECT_NEAR(Access::TouchTimer(*board), 4.0f * Dt, 1e-5f);
    // 255 hundredths down: two places.
    PointerUp(origin + Vector3{3.0f, -2.5f, 0.0f});
    EXPECT_EQ(board->GetSlide(), Slide::None);
    EXPECT_FALSE(board->IsTouching());
    EXPECT_EQ(Access::TouchTimer(*board), 0.0f);
}

TEST_F(BoardTest, ReleaseThatBreaksKeepsTheRotationAndSettlesEveryPiece) {
    SetBoard(RowReady);
    SlideRow3Right();
    EXPECT_EQ(board->GetState(), State::Break);
    EXPECT_EQ(Picture(), Rows("cdcdcd dcdcdc cdcdcd aaabef cdcdcd dcdcdc cdcdcd"));
    EXPECT_EQ(BrokenPicture(), Rows("------ ------ ------ ***--- ------ ------ ------"));
    ASSERT_EQ(listener.Of('C').size(), 1u);
    EXPECT_EQ(listener.Of('C')[0].a, 1.0f);
    for (int x = 0; x < PuzzleConst::CellX; ++x) {
        EXPECT_EQ(PieceAt(x, 3)->GetAnchorPos(), Centre(x, 3)) << x;
        EXPECT_EQ(PieceAt(x, 3)->GetAnchorVec(), Vector3(0.0f, 0.0f, 0.0f)) << x;
        EXPECT_FALSE(PieceAt(x, 3)->IsIdle()) << x;
    }
}

TEST_F(BoardTest, ReleaseThatBreaksNothingSpringsBackWhileTheClockRuns) {
    const struct {
        const char* name;
        Vector3 press;  // relative to the centre of cell (0, 3)
        Vector3 release;
    } cases[] = {
        {"one place left, no group", {-0.1f, 0.0f, 0.0f}, {-1.15f, 0.0f, 0.0f}},
        {"a tap", {0.1f, 0.1f, 0.0f}, {0.1f, 0.1f, 0.0f}},
        {"a full turn re-forms the board", {0.1f, 0.0f, 0.0f}, {6.35f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetBoard(RowReady);
        listener.Clear();
        const Vector3 base = Centre(0, 3);
        Drag(base + c.press, base + c.release);
        EXPECT_EQ(board->GetState(), State::Back);
        EXPECT_EQ(Picture(), Rows(RowReady)) << "rotated back in the cells";
        EXPECT_TRUE(listener.Of('C').empty());
        const size_t times = listener.Of('T').size();
        ASSERT_TRUE(StepUntilState(State::Playable, 1.0f));
        EXPECT_GT(listener.Of('T').size(), times + 10) << "the clock runs during the spring-back";
        for (int x = 0; x < PuzzleConst::CellX; ++x)
            EXPECT_EQ(PieceAt(x, 3)->transform()->localPosition(), Centre(x, 3)) << x;
        EXPECT_EQ(BrokenPicture(), Rows("------ ------ ------ ------ ------ ------ ------"));
    }
}

TEST_F(BoardTest, PressOnTheExactCentreThenOutOfTheCellChoosesNoAxis) {
    SetBoard(RowReady);
    const Vector3 centre = Centre(0, 3);
    ASSERT_TRUE(Access::Begin(*board, centre));
    Access::Move(*board, centre);  // the press frame is also a held frame
    EXPECT_EQ(board->GetSlide(), Slide::None);
    const Vector3 away = centre + Vector3{1.6f, 0.2f, 0.0f};
    Access::Move(*board, away);
    EXPECT_EQ(board->GetSlide(), Slide::None);
    for (PuzzlePiece* p : Pieces()) EXPECT_EQ(p->GetAnchorVec(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Access::End(*board, away), Puzzle::Result::NoMatch);
    EXPECT_EQ(Picture(), Rows(RowReady));
}

TEST_F(BoardTest, PressesThatDoNotStartOnACellMoveNothing) {
    SetBoard(RowReady);
    // Pressed beside the board, then dragged across it.
    Drag(Vector3{4.0f, 3.15f, 0.0f}, Centre(0, 3));
    EXPECT_FALSE(board->IsTouching());
    EXPECT_EQ(board->GetState(), State::Playable);

    // Held down while the round was not yet running: its press frame has passed, so it is no trigger.
    listener.active = false;
    PointerDown(Centre(0, 3) + Vector3{0.1f, 0.0f, 0.0f});
    listener.active = true;
    for (int i = 1; i <= 6; ++i) PointerDown(Centre(0, 3) + Vector3{0.1f + 0.175f * i, 0.0f, 0.0f});
    EXPECT_FALSE(board->IsTouching());
    EXPECT_EQ(PieceAt(0, 3)->GetAnchorVec(), Vector3(0.0f, 0.0f, 0.0f));
    PointerUp(Centre(1, 3));
    EXPECT_EQ(board->GetState(), State::Playable);
    EXPECT_EQ(Picture(), Rows(RowReady));
}

TEST_F(BoardTest, WhileTheListenerIsInactiveTheClockStandsAndTouchesAreIgnored) {
    listener.active = false;
    Drag(Centre(0, 3) + Vector3{0.1f, 0.0f, 0.0f}, Centre(1, 3));
    EXPECT_EQ(board->GetTime(), PuzzleConst::PlayTime);
    EXPECT_TRUE(listener.reports.empty());
    EXPECT_FALSE(board->IsTouching());
    EXPECT_EQ(board->GetState(), State::Playable);

    listener.active = true;
    Step();
    ASSERT_EQ(listener.Kinds(), "T");
    EXPECT_FLOAT_EQ(listener.reports[0].a, PuzzleConst::PlayTime - Dt);
    EXPECT_EQ(listener.reports[0].b, PuzzleConst::PlayTime);
}

TEST_F(BoardTest, AFrameWhoseRayMissesHandlesNeitherMoveNorRelease) {
    SetBoard(RowReady);
    GameObject* plane = nullptr;
    for (Transform* child : board->transform()->children())
        if (child->gameObject()->name() == "TouchPlane") plane = child->gameObject();
    ASSERT_NE(plane, nullptr);

    const Vector3 from = Centre(0, 3) + Vector3{0.1f, 0.0f, 0.0f};
    PointerDown(from);
    PointerDown(from + Vector3{0.3f, 0.0f, 0.0f});
    plane->SetActive(false);
    PointerDown(from + Vector3{0.9f, 0.0f, 0.0f});
    EXPECT_NEAR(PieceAt(0, 3)->GetAnchorVec().x, 0.3f, 1e-4f) << "the move was not seen";
    PointerUp(from + Vector3{1.05f, 0.0f, 0.0f});
    EXPECT_TRUE(board->IsTouching()) << "the release was not seen either";
    EXPECT_EQ(board->GetState(), State::Playable);

    // The next hit with the pointer up is the release, where the pointer is now.
    plane->SetActive(true);
    PointerUp(from + Vector3{1.05f, 0.0f, 0.0f});
    EXPECT_FALSE(board->IsTouching());
    EXPECT_EQ(board->GetState(), State::Break);
}

TEST_F(BoardTest, MirrorViewShowsOnlyWhileAPieceIsInTheEdgeBand) {
    SetBoard(RowReady);
    GameObject* mirror = board->GetMirrorView()->gameObject();
    Step();
    EXPECT_FALSE(mirror->activeSelf());

    const Vector3 from = Centre(2, 3) + Vector3{0.1f, 0.0f, 0.0f};
    PointerDown(from);
    EXPECT_FALSE(mirror->activeSelf()) << "pressed, not yet dragged";
    PointerDown(from + Vector3{0.5f, 0.0f, 0.0f});
    ASSERT_TRUE(mirror->activeSelf());
    // The piece of column 5 ('a') is drawn at 3.125, so its mirror comes in at the left edge.
    PuzzlePieceView* view = board->GetMirrorView();
    EXPECT_NEAR(view->transform()->localPosition().x, 3.125f - 6.3f, 1e-4f);
    EXPECT_NEAR(view->transform()->localPosition().y, Centre(5, 3).y, 1e-5f);
    const float ratio = 0.5f / 1.05f;
    EXPECT_NEAR(view->GetMaterialColor().a, ratio, 1e-4f);
    EXPECT_NEAR(view->transform()->localScale().x, ratio, 1e-4f);
    EXPECT_EQ(view->GetMaterialColor().r, PieceLook::PatternColors[0].r);

    PointerUp(from + Vector3{0.5f, 0.0f, 0.0f});  // 50 hundredths: one place right, which breaks "aaa"
    ASSERT_TRUE(StepUntil([&] { return PieceAt(0, 3)->IsIdle(); }));
    EXPECT_FALSE(mirror->activeSelf());
}

}  // namespace
