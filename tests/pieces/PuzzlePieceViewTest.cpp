// The drawable block: tint, alpha-tied size, the spinning bomb mark and the burst.
#include <gtest/gtest.h>

#include "PieceFixture.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"

namespace {

TEST_F(PieceTest, AlphaTiesSizeToOpacityWhileColourLeavesTheSizeAlone) {
    Place(5, Vector3{}, PieceAttribute::Bomb);
    SpriteRenderer* mark = view->GetDecalSprite();
    const Color markColour = mark->color;

    view->UpdateMaterialAlpha(5, 0.0f);
    Color c = PuzzleConst::PatternColors[5];
    c.a = 0.0f;
    EXPECT_EQ(view->GetMaterialColor(), c);
    EXPECT_EQ(mark->color.a, 0.0f);
    EXPECT_EQ(view->transform()->localScale(), Vector3(0.0f, 0.0f, 0.0f));

    view->UpdateMaterialAlpha(5, 0.4f);
    view->UpdateMaterialColor(Color::white());
    EXPECT_EQ(view->GetMaterialColor(), Color::white());
    EXPECT_EQ(mark->color, Color(markColour.r, markColour.g, markColour.b, 1.0f)) << "only the alpha follows";
    EXPECT_EQ(view->transform()->localScale(), Vector3(0.4f, 0.4f, 0.4f));
    const Color tint{0.2f, 0.4f, 0.6f, 0.7f};
    view->UpdateMaterialColor(tint);
    EXPECT_EQ(view->GetMaterialColor(), tint);
    EXPECT_EQ(mark->color, Color(markColour.r, markColour.g, markColour.b, 0.7f));
}

TEST_F(PieceTest, BombMarkShowsOnBombsAndSpinsClockwiseWithGameTime) {
    Place(0, Vector3{}, PieceAttribute::Bomb);
    Transform* mark = view->GetDecalSprite()->transform();
    Step(30);
    const float angle = -100.0f * Time::time();
    const Quaternion expected = Quaternion::Euler(0.0f, 0.0f, angle);
    const Quaternion actual = mark->rotation();
    EXPECT_NEAR(std::fabs(actual.z * expected.z + actual.w * expected.w), 1.0f, 1e-5f);

    // Paused, the mark stands still.
    Time::SetTimeScale(0.0f);
    Step(20);
    EXPECT_EQ(mark->rotation(), actual);
    Time::SetTimeScale(1.0f);

    view->UpdateAttribute(PieceAttribute::None);
    EXPECT_FALSE(view->GetDecalSprite()->enabled());
    const Quaternion still = mark->rotation();
    Step(30);
    EXPECT_EQ(mark->rotation(), still);
}

TEST_F(PieceTest, ExplodeHidesTheBlockUntilInitializeMakesItWhole) {
    Place(3, Vector3{});
    view->Explode(0.6f);
    EXPECT_TRUE(view->IsExploded());
    EXPECT_FALSE(view->GetRenderer()->enabled());
    EXPECT_FALSE(view->gameObject()->activeSelf());
    EXPECT_TRUE(piece->gameObject()->activeSelf()) << "the pooled object must stay in use";
    Step(60);
    EXPECT_TRUE(view->IsExploded());

    piece->Initialize(1, Vector3{}, PieceAttribute::Bomb);
    EXPECT_FALSE(view->IsExploded());
    EXPECT_TRUE(view->GetRenderer()->enabled());
    EXPECT_TRUE(view->gameObject()->activeInHierarchy());
    EXPECT_TRUE(view->GetDecalSprite()->gameObject()->activeInHierarchy());
    EXPECT_EQ(view->GetMaterialColor(), PuzzleConst::PatternColors[1]);
    EXPECT_EQ(view->transform()->localScale(), Vector3(1.0f, 1.0f, 1.0f));
}

TEST_F(PieceTest, MirrorViewIsABlockWithoutAPiece) {
    PuzzlePieceView* mirror = CreatePuzzlePieceMirrorView(board->transform());
    EXPECT_FALSE(mirror->gameObject()->activeSelf()) << "hidden until a piece needs it";
    EXPECT_EQ(mirror->GetComponent<PuzzlePiece>(), nullptr);
    mirror->gameObject()->SetActive(true);
    mirror->UpdatePosition(Vector3{-3.15f, 2.1f, 0.0f});
    mirror->UpdateAttribute(PieceAttribute::Bomb);
    mirror->UpdateMaterialAlpha(4, 0.5f);
    EXPECT_EQ(mirror->transform()->localPosition(), Vector3(-3.15f, 2.1f, 0.0f));
    EXPECT_TRUE(mirror->GetDecalSprite()->enabled());
    EXPECT_EQ(mirror->GetMaterialColor().a, 0.5f);
}

}  // namespace
