// Folding the drawn position back into the board while a line wraps round, and the mirror that shows the
// part pushed over the edge.
#include <gtest/gtest.h>

#include "PieceFixture.h"

namespace {

// One row of the wrap-round table. The mirror position and ratio are compared only when a mirror
// is expected, so the other rows leave them at zero.
struct FoldCase {
    const char* name;
    Vector3 drawn;   // anchor + offset before folding
    Vector3 folded;  // where the piece is drawn
    bool mirror;
    Vector3 mirrorPos;
    float ratio;  // mirror alpha and scale; the piece shows 1 - ratio
};

// The board repeats every 6.3 in x and 7.35 in y. A position past the fold limits is shifted by
// whole periods, so x 3.7 becomes -2.6 and y -0.5 becomes 6.85. A mirror is needed once the folded
// position passes the last cell centre (2.625 in x, 6.3 in y); it sits one period lower, with
// ratio (x - 2.625) / 1.05 capped at 1, so 3.15 gives 0.5. Shifting stops after three periods,
// which leaves 25 at 6.1.
TEST_F(PieceTest, WrapRoundFoldsAndMirrorsAtTheEdges) {
    const FoldCase cases[] = {
        {"right column centre", {2.625f, 3.15f}, {2.625f, 3.15f}, false, {}, 0.0f},
        {"half into the right band", {3.15f, 3.15f}, {3.15f, 3.15f}, true, {-3.15f, 3.15f}, 0.5f},
        {"end of the band, not folded", {3.675f, 3.15f}, {3.675f, 3.15f}, true, {-2.625f, 3.15f}, 1.0f},
        {"just past the band", {3.7f, 3.15f}, {-2.6f, 3.15f}, false, {}, 0.0f},
        {"dragged left past column 0", {-2.7f, 3.15f}, {3.6f, 3.15f}, true, {-2.7f, 3.15f}, 0.9285714f},
        {"below the bottom row", {0.0f, -0.5f}, {0.0f, 6.85f}, true, {0.0f, -0.5f}, 0.5238095f},
        {"top row centre", {0.0f, 6.3f}, {0.0f, 6.3f}, false, {}, 0.0f},
        {"bottom fold limit, not folded", {0.0f, 0.0f}, {0.0f, 0.0f}, false, {}, 0.0f},
        {"left fold limit, not folded", {-2.625f, 3.15f}, {-2.625f, 3.15f}, false, {}, 0.0f},
        {"just above the top band", {0.0f, 7.4f}, {0.0f, 0.05f}, false, {}, 0.0f},
        {"three folds and no more", {25.0f, 3.15f}, {6.1f, 3.15f}, true, {-0.2f, 3.15f}, 1.0f},
        {"two folds downwards", {0.0f, -8.0f}, {0.0f, 6.7f}, true, {0.0f, -0.65f}, 0.3809524f},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With the anchor at zero, the offset passed below is itself the unfolded position.
        Place(0, Vector3{});
        piece->SetMirrorLoop(true);
        piece->UpdateAnchorVec(c.drawn);
        // Rounding error grows with the coordinates, so the tolerance does too: about 6e-4 for the
        // row that starts at x 25.
        const float eps = 2e-5f * (1.0f + std::fabs(c.drawn.x) + std::fabs(c.drawn.y));
        EXPECT_NEAR(Drawn().x, c.folded.x, eps);
        EXPECT_NEAR(Drawn().y, c.folded.y, eps);
        EXPECT_EQ(piece->IsMirrorShowRequire(), c.mirror);
        const float shown = c.mirror ? 1.0f - c.ratio : 1.0f;
        EXPECT_NEAR(view->transform()->localScale().x, shown, 1e-5f);
        EXPECT_NEAR(view->GetMaterialColor().a, shown, 1e-5f);
        if (c.mirror) {
            EXPECT_NEAR(piece->GetMirrorPos().x, c.mirrorPos.x, eps);
            EXPECT_NEAR(piece->GetMirrorPos().y, c.mirrorPos.y, eps);
            EXPECT_NEAR(piece->GetMirrorRatio(), c.ratio, 1e-5f);
        }
    }
}

TEST_F(PieceTest, WithoutWrapRoundThePieceIsDrawnUnfoldedAndKeepsItsLook) {
    const Vector3 anchor{0.525f, 3.15f, 0.0f};
    Place(2, anchor);
    piece->SetMirrorLoop(true);
    piece->UpdateAnchorVec(Vector3{2.625f, 0.0f, 0.0f});  // x 3.15: half faded, mirror needed
    ASSERT_TRUE(piece->IsMirrorShowRequire());

    piece->SetMirrorLoop(false);
    EXPECT_FALSE(piece->IsMirrorShowRequire()) << "a stale mirror flag must not show";
    // This puts x at 5.525, well past the fold limit of 3.675, so a fold would be plain to see.
    piece->UpdateAnchorVec(Vector3{5.0f, 0.0f, 0.0f});
    EXPECT_EQ(Drawn(), (anchor + Vector3{5.0f, 0.0f, 0.0f}));
    EXPECT_NEAR(view->transform()->localScale().x, 0.5f, 1e-5f) << "alpha and scale are left alone";
}

TEST_F(PieceTest, MoveCompletionEndsTheWrapRoundAtFullSize) {
    const Vector3 anchor{2.625f, 2.1f, 0.0f};
    Place(1, anchor);
    piece->SetMirrorLoop(true);
    // x becomes 3.425, which shrinks the piece to about 0.24 of its size; the restore has to undo
    // that as well as the offset.
    piece->UpdateAnchorVec(Vector3{0.8f, 0.0f, 0.0f});
    ASSERT_TRUE(piece->IsMirrorShowRequire());
    piece->DoMoveRestore();
    // StepUntil gives -1 on a timeout, so a positive result means the piece came to rest in time.
    ASSERT_GT(StepUntil([&] { return piece->IsIdle(); }), 0.0f);
    EXPECT_EQ(Drawn(), anchor);
    EXPECT_FALSE(piece->IsMirrorLoop());
    EXPECT_FALSE(piece->IsMirrorShowRequire());
    EXPECT_FLOAT_EQ(view->transform()->localScale().x, 1.0f);
}

}  // namespace
