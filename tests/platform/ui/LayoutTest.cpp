// Anchored layout and the canvas's fit of the 750 x 1334 design into the screen.
#include <gtest/gtest.h>

#include "platform/app/Screen.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIBuilder.h"

namespace {

// Checks where rectangles land on screen, given their anchors, pivot, offsets and scales, and how
// the canvas scales the design to screens of other shapes. Coordinates start at the bottom left
// with y going up. No test runs a frame: each sets fields and reads the rectangle straight back,
// so the layout has to be worked out on request. The expected values are worked by hand from the
// 750 x 1334 design.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Screen::SetSize(750, 1334);
        Screen::ClearSafeArea();
        canvas = UIBuilder::CreateCanvas("Canvas", 0)->gameObject();
    }
    void TearDown() override {
        Engine::Reset();
        // The screen size is static state, so a size set by a test is put back for tests that do
        // not set their own.
        Screen::SetSize(750, 1334);
    }
    RectTransform* Child(Transform* parent = nullptr) {
        return GameObject::Create("Node", parent ? parent : canvas->transform())
            ->AddComponent<RectTransform>();
    }
    GameObject* canvas = nullptr;
};

void ExpectRect(Rect expected, Rect actual, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.width, expected.width, tol);
    EXPECT_NEAR(actual.height, expected.height, tol);
}

struct AnchorCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vector3 localScale;
    Vector3 localPosition;
    Vector2 displayScale;
    Rect screen;  // expected, on a 750 x 1334 screen (one pixel per design pixel)
};

// The pivot sits at the anchor point plus the anchored position, and the size is the anchored span
// plus sizeDelta. For the top-right row the pivot is at 750 - 10 = 740 and 1334 - 20 = 1314, and
// taking off 100 x 50 gives 640, 1264. In the mirrored row the pivot stays at x 100 and the
// rectangle reaches left to 50; the width is still reported as positive.
TEST_F(LayoutTest, AnchorsPivotOffsetsAndScalesPlaceTheRectangle) {
    // One case a row reads as a table.
    // clang-format off
    const AnchorCase cases[] = {
        {"centred point anchor", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {1, 1, 1}, {}, {1, 1},
         {325, 642, 100, 50}},
        {"top-right corner, inset", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1, 1, 1}, {}, {1, 1},
         {640, 1264, 100, 50}},
        {"bottom bar stretched across", {0, 0}, {1, 0}, {.5f, 0}, {0, 100}, {-100, 80}, {1, 1, 1}, {}, {1, 1},
         {50, 100, 650, 80}},
        {"full stretch, uneven insets", {0, 0}, {1, 1}, {.5f, .5f}, {-10, -10}, {-40, -60}, {1, 1, 1}, {}, {1, 1},
         {10, 20, 710, 1274}},
        {"local scale grows away from a corner pivot", {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 50}, {2, 2, 1}, {},
         {1, 1}, {375, 667, 200, 100}},
        {"local position nudges the pivot", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {1, 1, 1}, {15, -5, 0},
         {1, 1}, {340, 637, 100, 50}},
        {"display scale about a centre pivot", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {1, 1, 1}, {},
         {.5f, .5f}, {350, 642, 50, 50}},
        {"mirrored by a negative scale", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {50, 20}, {-1, 1, 1}, {}, {1, 1},
         {50, 100, 50, 20}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* rt = Child();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        rt->transform()->SetLocalScale(c.localScale);
        rt->transform()->SetLocalPosition(c.localPosition);
        rt->displayScale = c.displayScale;
        ExpectRect(c.screen, rt->GetScreenRect());
    }
}

TEST_F(LayoutTest, ChildrenLayOutInsideTheirScaledParent) {
    RectTransform* parent = Child();
    parent->Place({0, 0}, {100, 200}, {400, 300});
    parent->transform()->SetLocalScale({0.5f, 0.5f, 1.0f});
    RectTransform* inner = Child(parent->transform());
    // The insets are in the parent's own units: 400 - 20 = 380 wide inside, which the parent's
    // scale of 0.5 turns into 190 pixels, starting 100 + 5 = 105 from the left. rect() stays
    // unscaled and is measured from the pivot, hence its negative corner.
    inner->Stretch(10, 10, 10, 10);
    ExpectRect({100, 200, 200, 150}, parent->GetScreenRect());
    ExpectRect({105, 205, 190, 140}, inner->GetScreenRect());
    ExpectRect({-190, -140, 380, 280}, inner->rect());

    // Placing by screen pixel accounts for the parent's scale.
    inner->SetScreenPosition({300, 400});
    UIMapping m = inner->GetScreenMapping();
    EXPECT_NEAR(m.ox, 300.0f, 1e-3f);
    EXPECT_NEAR(m.oy, 400.0f, 1e-3f);
}

TEST_F(LayoutTest, SettingOneOffsetCornerKeepsTheOther) {
    RectTransform* rt = Child();
    // An off-centre pivot makes the test strict. Widening by 5 through the size alone would move
    // the left edge by 1.25 and the right by 3.75, so the setter has to shift the anchored
    // position as well.
    rt->pivot = {0.25f, 0.75f};
    // The order is left, bottom, right, top: 750 - 10 - 30 = 710 wide and 1334 - 20 - 40 = 1274
    // high.
    rt->Stretch(10, 20, 30, 40);
    ExpectRect({10, 20, 710, 1274}, rt->GetScreenRect());
    rt->SetOffsetMin(rt->offsetMin() + Vector2{-5, 7});
    ExpectRect({5, 27, 715, 1267}, rt->GetScreenRect());
    rt->SetOffsetMax(rt->offsetMax() + Vector2{5, 0});
    ExpectRect({5, 27, 720, 1267}, rt->GetScreenRect());
    EXPECT_NEAR(rt->offsetMin().x, 5.0f, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().y, -40.0f, 1e-4f);
}

struct ScreenCase {
    int w, h;
    Vector2 root;  // design pixels visible
    float scale;   // screen pixels per design pixel
};

// The scale is the smaller of width / 750 and height / 1334, and the other axis then shows more
// than the design. For 1125 x 2436 the ratios are 1.5 and 1.83, so 1.5 is taken and the height
// becomes 2436 / 1.5 = 1624.
TEST_F(LayoutTest, CanvasFitsTheWholeDesignInsideTheScreen) {
    const ScreenCase cases[] = {
        {750, 1334, {750, 1334}, 1.0f},
        {375, 667, {750, 1334}, 0.5f},
        {1125, 2436, {750, 1624}, 1.5f},                      // taller: width kept, height grows
        {1080, 1920, {750.375f, 1334}, 1920.0f / 1334.0f},    // a little wider: height kept
        {1920, 1080, {2371.5556f, 1334}, 1080.0f / 1334.0f},  // 750 x (1920/1080) / (750/1334)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        Rect r;
        UIMapping m;
        Canvas::RootLayout(c.w, c.h, r, m);
        EXPECT_NEAR(r.width, c.root.x, 0.01f);
        EXPECT_NEAR(r.height, c.root.y, 0.01f);
        EXPECT_NEAR(m.sx, c.scale, 1e-5f);
        EXPECT_EQ(m.sx, m.sy);
        // The root covers the screen exactly.
        EXPECT_NEAR(r.width * m.sx, static_cast<float>(c.w), 0.01f);
        EXPECT_NEAR(r.height * m.sy, static_cast<float>(c.h), 0.01f);
    }
}

TEST_F(LayoutTest, EdgeAnchoredControlsFollowTheRealScreenEdges) {
    // Resized after the canvas was built, so the layout must use the present size. At scale 1.5
    // the 20 unit inset is 30 pixels and the control 150, giving 1125 - 30 - 150 = 945 and 2436 -
    // 30 - 150 = 2256.
    Screen::SetSize(1125, 2436);
    RectTransform* rt = Child();
    rt->Place({1, 1}, {-20, -20}, {100, 100});
    ExpectRect({945, 2256, 150, 150}, rt->GetScreenRect());
}

}  // namespace
