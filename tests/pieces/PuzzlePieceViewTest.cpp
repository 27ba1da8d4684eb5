// The drawable block: tint, alpha-tied size, the spinning bomb mark, the pattern symbols and the burst.
#include <gtest/gtest.h>

#include "PieceFixture.h"
#include "pieces/PatternSymbol.h"
#include "pieces/PieceLook.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "services/PlayerOptions.h"

namespace {

TEST_F(PieceTest, AlphaTiesSizeToOpacityWhileColourLeavesTheSizeAlone) {
    Place(5, Vector3{}, PieceAttribute::Bomb);
    SpriteRenderer* mark = view->GetDecalSprite();
    const Color markColour = mark->color;

    view->UpdateMaterialAlpha(5, 0.0f);
    Color c = PieceLook::PatternColors[5];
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
    // The angle follows from the total game time at 100 degrees a second, negative for clockwise;
    // the 30 frames above account for 50 degrees of it.
    const float angle = -100.0f * Time::time();
    const Quaternion expected = Quaternion::Euler(0.0f, 0.0f, angle);
    const Quaternion actual = mark->rotation();
    // A quaternion and its negation describe the same rotation, hence the absolute value of the
    // dot product. The expected turn is about z alone, so its x and y terms are zero and can be
    // left out.
    EXPECT_NEAR(std::fabs(actual.z * expected.z + actual.w * expected.w), 1.0f, 1e-5f);

    // Paused, the mark stands still.
    Time::SetTimeScale(0.0f);
    Step(20);
    EXPECT_EQ(mark->rotation(), actual);
    // Time has to run again before the next check, or the mark would stand still because of the
    // pause and not because the bomb is gone.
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
    EXPECT_EQ(view->GetMaterialColor(), PieceLook::PatternColors[1]);
    EXPECT_EQ(view->transform()->localScale(), Vector3(1.0f, 1.0f, 1.0f));
}

// The mirror is the same view without a PuzzlePiece above it to drive it, so position, attribute
// and alpha are set on it directly. It starts inactive, and its user has to switch it on.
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

// The option on: each block carries its pattern's shape, fading with it, beside the bomb mark on a bomb,
// and gone with the block when it bursts; the mirror copy shows the same shape.
class SymbolTest : public PieceTest {
protected:
    // The options are a shared instance, so they are first reset to a known state and then
    // switched on in memory. The base fixture has already made the piece by then; the tests set
    // its pattern afterwards.
    void SetUp() override {
        PieceTest::SetUp();
        PlayerOptions::Instance().Reset();
        PlayerOptions::Instance().SetColorSymbolsInMemory(true);
    }
    // Without this reset the switched-on symbols would carry over into later tests in the same
    // process.
    void TearDown() override {
        PlayerOptions::Instance().Reset();
        PieceTest::TearDown();
    }
};

TEST_F(SymbolTest, TheSymbolFollowsThePatternTheAlphaAndTheBomb) {
    Place(2, Vector3{});
    SpriteRenderer* symbol = view->GetSymbolSprite();
    ASSERT_NE(symbol, nullptr);
    EXPECT_TRUE(symbol->enabled());
    EXPECT_EQ(symbol->sprite, PatternSymbol::ForPattern(2));
    // The symbol's scale without a bomb, kept as the measure for the smaller one further down.
    const Vector3 plain = symbol->transform()->localScale();

    view->UpdateMaterialAlpha(2, 0.3f);
    EXPECT_EQ(symbol->color.a, 0.3f);
    view->UpdateMaterialColor(Color{1.0f, 1.0f, 1.0f, 0.8f});  // the flash before a burst
    EXPECT_EQ(symbol->color.a, 0.8f);

    // On a bomb the symbol makes room for the mark: it shrinks and moves to the upper left, so its
    // x is negative and its y positive.
    piece->Initialize(5, Vector3{}, PieceAttribute::Bomb);
    EXPECT_EQ(symbol->sprite, PatternSymbol::ForPattern(5)) << "a refilled piece shows its new pattern";
    EXPECT_LT(symbol->transform()->localScale().x, plain.x) << "smaller beside the bomb mark";
    EXPECT_LT(symbol->transform()->localPosition().x, 0.0f);
    EXPECT_GT(symbol->transform()->localPosition().y, 0.0f);

    view->Explode(0.6f);
    EXPECT_FALSE(symbol->gameObject()->activeInHierarchy()) << "the symbol leaves with the burst";

    PlayerOptions::Instance().SetColorSymbolsInMemory(false);
    // Initialize also undoes the burst above, so the symbol's state now depends on the option
    // alone.
    piece->Initialize(1, Vector3{}, PieceAttribute::None);
    Step();
    EXPECT_FALSE(symbol->enabled());
    PlayerOptions::Instance().SetColorSymbolsInMemory(true);
    // No Initialize comes between the switch and this frame, so the frame step itself has to pick
    // up the changed option.
    Step();
    EXPECT_TRUE(symbol->enabled()) << "switched on mid-round, the blocks show it in the next frame";
}

TEST_F(SymbolTest, TheMirrorShowsTheSymbolOfThePieceItCopies) {
    PuzzlePieceView* mirror = CreatePuzzlePieceMirrorView(board->transform());
    mirror->gameObject()->SetActive(true);
    mirror->UpdateAttribute(PieceAttribute::None);
    mirror->UpdateMaterialAlpha(3, 0.5f);
    // The fixture's driver steps only the piece, so the mirror's frame step is called by hand.
    mirror->ManagedUpdate();
    ASSERT_NE(mirror->GetSymbolSprite(), nullptr);
    EXPECT_TRUE(mirror->GetSymbolSprite()->enabled());
    EXPECT_EQ(mirror->GetSymbolSprite()->sprite, PatternSymbol::ForPattern(3));
    EXPECT_EQ(mirror->GetSymbolSprite()->color.a, 0.5f);
}

// The pixels are packed with alpha in the top byte and blue in the lowest. This needs no engine or
// piece, so it runs without the fixture.
TEST(PatternSymbol, SixShapesThatDifferFromEachOther) {
    std::vector<std::vector<uint32_t>> shapes;
    for (int p = 0; p < PuzzleConst::PatternMax; ++p) {
        shapes.push_back(PatternSymbol::Pixels(p));
        ASSERT_EQ(shapes.back().size(),
                  static_cast<size_t>(PatternSymbol::TextureSize * PatternSymbol::TextureSize));
        // Opaque where the shape is, clear in the corners.
        EXPECT_EQ(shapes.back().front() >> 24, 0u) << p;
    }
    // The white faces of any two shapes overlap by well under their union: told apart by more than a rim.
    auto face = [](uint32_t argb) { return (argb >> 24) > 200 && (argb & 0xff) > 200; };
    // Starting b at a + 1 compares each pair once and never a shape with itself.
    for (int a = 0; a < PuzzleConst::PatternMax; ++a)
        for (int b = a + 1; b < PuzzleConst::PatternMax; ++b) {
            // Counts the pixels that are white in both shapes and in at least one. With 60 shared
            // out of 100 the ratio is 0.6 and passes; 75 out of 100 is already too alike.
            int both = 0, either = 0;
            for (size_t i = 0; i < shapes[a].size(); ++i) {
                both += face(shapes[a][i]) && face(shapes[b][i]);
                either += face(shapes[a][i]) || face(shapes[b][i]);
            }
            // Two shapes without any white pixels would otherwise lead to a division by zero.
            ASSERT_GT(either, 0);
            EXPECT_LT(static_cast<float>(both) / static_cast<float>(either), 0.75f)
                << "patterns " << a << " and " << b << " look alike";
        }
    // Patterns outside the range give an empty pixel list or a null sprite, not a neighbouring
    // shape.
    EXPECT_TRUE(PatternSymbol::Pixels(-1).empty());
    EXPECT_EQ(PatternSymbol::ForPattern(6), nullptr);
    // After the texture registry is reset the sprite points at a live texture again.
    const Sprite* before = PatternSymbol::ForPattern(0);
    // The sprite's address must also survive the reset, because renderers hold on to that pointer.
    Textures::Reset();
    EXPECT_EQ(PatternSymbol::ForPattern(0), before);
    EXPECT_EQ(before->texture, Textures::Find("PatternSymbol0"));
}

}  // namespace
