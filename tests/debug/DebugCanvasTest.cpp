// The debug canvas: what a frame's draw calls show, how its pools grow and are reused, where elements
// land on the screen, and what a broken template does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "debug/CUICanvas.h"
#include "debug/CUILabel.h"
#include "debug/CUIPlane.h"
#include "debug/DebugMacro.h"
#include "debug/DebugManager.h"
#include "platform/app/Screen.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Prefab.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/DebugOverlayPrefab.h"

namespace {

// Shared by the draw calls in this file; the placement test compares only its red component with
// what reached the element.
constexpr Color Red{1.0f, 0.0f, 0.0f, 1.0f};

class DebugCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        Screen::SetSize(750, 1334);
        manager = DebugOverlayPrefab::Create();
        canvas = manager->CUICanvas();
        ASSERT_NE(canvas, nullptr);
        // One frame passes before a test draws, so the test's own Step is the second frame for
        // this canvas and first-frame work does not mix with the result.
        Step();
    }
    void TearDown() override { Clean(); }
    // Engine and scene state is static and outlives a test, so it is cleared both before and after
    // one. The manager and canvas pointers are of no use once this has run.
    static void Clean() {
        Engine::Reset();
        SceneManager::Reset(true);
    }
    static void Step() { Engine::Frame(1.0f / 60.0f); }

    // Gives one flag per pool slot, in slot order. A slot whose element has gone counts as hidden,
    // and the liveness check has to come first because the result of Get() is dereferenced right
    // after it.
    template <typename T>
    static std::vector<bool> Shown(const std::vector<WeakRef<T>>& pool) {
        std::vector<bool> out;
        for (const auto& e : pool) out.push_back(e.IsAlive() && e.Get()->gameObject()->activeSelf());
        return out;
    }
    // Keeps slot order, so comparing two results checks identity and order at once: equal vectors
    // mean that no element was added, replaced or moved.
    template <typename T>
    static std::vector<T*> Elements(const std::vector<WeakRef<T>>& pool) {
        std::vector<T*> out;
        for (const auto& e : pool) out.push_back(e.Get());
        return out;
    }

    DebugManager* manager = nullptr;
    CUICanvas* canvas = nullptr;
};

TEST_F(DebugCanvasTest, ThreeLabelsThenOneHidesTheSurplusWithoutDestroyingIt) {
    for (int i = 0; i < 3; ++i) canvas->DrawLabel(0.0f, 24.0f * static_cast<float>(i), Red, "line");
    Step();
    EXPECT_EQ(Shown(canvas->GetLabels()), (std::vector<bool>{true, true, true}));
    std::vector<CUILabel*> first = Elements(canvas->GetLabels());

    // The Step above closed the frame, so this draw takes slot 0 again. Slots 1 and 2 get no draw
    // in this frame and are switched off.
    canvas->DrawLabel(0.0f, 0.0f, Red, "only");
    Step();
    EXPECT_EQ(Shown(canvas->GetLabels()), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Elements(canvas->GetLabels()), first) << "the same elements are kept";
    for (CUILabel* l : first) EXPECT_FALSE(l->IsDestroyed());
    // The counter is back at zero once the frame has ended, which is what makes the next frame
    // start at slot 0.
    EXPECT_EQ(canvas->GetLabelCounter(), 0);
}

// DrawLabel and DrawLabelLine take their slots from one pool, hence two label flags at the end but
// one plane flag.
TEST_F(DebugCanvasTest, AFrameWithoutDrawCallsHidesEverything) {
    canvas->DrawLabel(0.0f, 0.0f, Red, "a");
    canvas->DrawLabelLine(0, 1, Red, "b");
    canvas->DrawPlane(0.0f, 0.0f, 10.0f, 10.0f, Red);
    Step();
    // The first Step ends the frame that held the draws and leaves them visible; this one ends a
    // frame without draws and hides them.
    Step();
    EXPECT_EQ(Shown(canvas->GetLabels()), (std::vector<bool>{false, false}));
    EXPECT_EQ(Shown(canvas->GetPlanes()), (std::vector<bool>{false}));
}

TEST_F(DebugCanvasTest, SteadyDrawingReusesTheSameElements) {
    std::vector<CUIPlane*> planes;
    std::vector<CUILabel*> labels;
    for (int frame = 0; frame < 10; ++frame) {
        for (int i = 0; i < 4; ++i) {
            canvas->DrawPlane(0.0f, 0.0f, 5.0f, 5.0f, Red);
            canvas->DrawLabelLine(0, i, Red, "frame " + std::to_string(frame));
        }
        Step();
        // The pointers are taken once the first frame has grown both pools to four slots. A later
        // frame that created or swapped an element would break the comparison after the loop.
        if (frame == 0) {
            planes = Elements(canvas->GetPlanes());
            labels = Elements(canvas->GetLabels());
        }
    }
    EXPECT_EQ(Elements(canvas->GetPlanes()), planes);
    EXPECT_EQ(Elements(canvas->GetLabels()), labels);
    EXPECT_EQ(labels.size(), 4u);
    // Slot 3 holds the fourth label of a frame, so after ten passes its text must come from pass
    // 9.
    EXPECT_EQ(labels[3]->GetComponent<Text>()->text, "frame 9") << "re-texted in place";
}

// One draw call and where its element should land. The plane flag picks the pool to look in, and
// the size is left empty for labels because that branch does not read it.
struct PlacementCase {
    const char* name;
    std::function<void(CUICanvas&)> draw;
    bool plane;
    Vector2 position;
    Vector2 size;  // planes only
};

// Labels sit at y = 8 - top and planes at y = -top. A label line uses 11 units per column and 24
// per row, so column 2, row 3 gives x = 22 and y = 8 - 72 = -64. These values are exact in float,
// so plain equality works.
TEST_F(DebugCanvasTest, ElementsArePlacedFromTheTopLeftWithYDownwards) {
    const std::vector<PlacementCase> cases = {
        {"label line at column 2, row 3",
         [](CUICanvas& c) { c.DrawLabelLine(2, 3, Red, "x"); },
         false,
         {22.0f, -64.0f},
         {}},
        {"label line at the origin",
         [](CUICanvas& c) { c.DrawLabelLine(0, 0, Red, "x"); },
         false,
         {0.0f, 8.0f},
         {}},
        {"label at a point",
         [](CUICanvas& c) { c.DrawLabel(5.5f, 10.0f, Red, "x"); },
         false,
         {5.5f, -2.0f},
         {}},
        {"plane",
         [](CUICanvas& c) { c.DrawPlane(10.0f, 20.0f, 30.0f, 40.0f, Red); },
         true,
         {10.0f, -20.0f},
         {30.0f, 40.0f}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        tc.draw(*canvas);
        // Both arms are cast to Component so that the conditional has one type. The element is
        // read before Step, which shows that the draw call itself places it.
        Component* element = tc.plane ? static_cast<Component*>(canvas->GetPlanes()[0].Get())
                                      : static_cast<Component*>(canvas->GetLabels()[0].Get());
        ASSERT_NE(element, nullptr);
        auto* rt = element->GetComponent<RectTransform>();
        EXPECT_EQ(rt->anchoredPosition.x, tc.position.x);
        EXPECT_EQ(rt->anchoredPosition.y, tc.position.y);
        if (tc.plane) {
            EXPECT_EQ(rt->sizeDelta.x, tc.size.x);
            EXPECT_EQ(rt->sizeDelta.y, tc.size.y);
            EXPECT_EQ(element->GetComponent<Image>()->color.r, Red.r);
        } else {
            EXPECT_EQ(element->GetComponent<Text>()->color.r, Red.r);
            EXPECT_EQ(element->GetComponent<Text>()->text, "x");
        }
        // Ends the frame so that the next case draws into slot 0 again, the slot the checks read.
        Step();
    }
}

TEST_F(DebugCanvasTest, APlaneAtTheOriginCoversTheScreensTopLeftCorner) {
    canvas->DrawPlane(0.0f, 0.0f, 100.0f, 50.0f, Red);
    Step();
    // Screen rectangles measure y upwards from the bottom edge: a plane 50 high at the top has y =
    // 1284, and its upper edge is at 1334.
    Rect r = canvas->GetPlanes()[0].Get()->GetComponent<RectTransform>()->GetScreenRect();
    // 750 x 1334 screen: one pixel per canvas unit.
    EXPECT_NEAR(r.x, 0.0f, 1e-3f);
    EXPECT_NEAR(r.y + r.height, 1334.0f, 1e-3f);
    EXPECT_NEAR(r.width, 100.0f, 1e-3f);
    EXPECT_NEAR(r.height, 50.0f, 1e-3f);
}

TEST_F(DebugCanvasTest, DebugMacroDrawsThroughTheManagersCanvas) {
    DebugMacro::DrawLabelLine(1, 0, Red, "{0}:{1:F1}", "fps", 59.96f);
    DebugMacro::DrawPlane(0.0f, 0.0f, 1.0f, 1.0f, Red);
    // Read before any Step, while the counters still hold the number of draws in the current
    // frame.
    EXPECT_EQ(canvas->GetLabelCounter(), 1);
    EXPECT_EQ(canvas->GetPlaneCounter(), 1);
    EXPECT_EQ(canvas->GetLabels()[0].Get()->GetComponent<Text>()->text, "fps:60.0");
    EXPECT_EQ(canvas->GetLabels()[0].Get()->GetComponent<RectTransform>()->anchoredPosition.x, 11.0f);

    // The Step lets the destruction take effect. The draw after it has no expectation of its own;
    // the test passes if the call returns normally. The canvas pointer must not be used from here
    // on.
    GameObject::Destroy(manager->gameObject());
    Step();
    DebugMacro::DrawLabel(0.0f, 0.0f, Red, "no manager");  // nothing to draw on: ignored
}

struct BrokenTemplateCase {
    const char* name;
    Prefab label;
};

// Uses no fixture, so each case resets the engine and scenes by hand and builds a bare canvas.
TEST(DebugCanvasTemplates, AMissingOrBrokenTemplateCreatesNothing) {
    const std::vector<BrokenTemplateCase> cases = {
        {"no template", Prefab{}},
        {"template without a label", Prefab{"Plain", [](GameObject& o) { o.AddComponent<RectTransform>(); }}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Engine::Reset();
        SceneManager::Reset(true);
        GameObject* obj = GameObject::Create("Canvas");
        auto* canvas = obj->AddComponent<CUICanvas>();
        GameObject* node = GameObject::Create("Labels", obj->transform());
        // One node serves as both parents and the other template stays empty, since this test
        // draws only labels.
        canvas->Configure(node, node, Prefab{}, tc.label);

        canvas->DrawLabel(0.0f, 0.0f, Red, "lost");
        canvas->DrawLabelLine(0, 0, Red, "lost");
        EXPECT_EQ(canvas->GetLabelCounter(), 0);
        EXPECT_EQ(canvas->GetLabels().size(), 1u) << "one empty slot, retried by the next draw";
        // The children are looked at after a full frame, so what counts is what remains once the
        // frame's clean-up is done.
        Engine::Frame(1.0f / 60.0f);
        EXPECT_TRUE(node->transform()->children().empty()) << "no stray clones left behind";
    }
    Engine::Reset();
    SceneManager::Reset(true);
}

struct FormatCase {
    const char* format;
    std::vector<DebugMacro::FormatArg> args;
    const char* expected;
};

// F rounds to the given decimals in either letter case (12.36 gives 12.4) and also takes integers;
// D3 pads with zeros, so 7 becomes 007. Doubled braces give literal ones, and a placeholder that
// has no argument, is not a number or is not closed stays as written.
TEST(DebugMacroFormat, PositionalPlaceholdersWithNumberFormats) {
    using A = DebugMacro::FormatArg;
    const std::vector<FormatCase> cases = {
        {"GC:{0:F1}", {A{2.34}}, "GC:2.3"},
        {"MONO:{0:f1}/{1:f1}MB", {A{12.36}, A{40.0}}, "MONO:12.4/40.0MB"},
        {"{1} before {0}", {A{std::string("b")}, A{std::string("a")}}, "a before b"},
        {"{0:D3} {0}", {A{int64_t{7}}}, "007 7"},
        {"{0:F0}", {A{int64_t{5}}}, "5"},
        {"{{0}} is {0}", {A{int64_t{1}}}, "{0} is 1"},
        {"{2} and {x} stay", {A{int64_t{1}}}, "{2} and {x} stay"},
        {"unclosed {0", {A{int64_t{1}}}, "unclosed {0"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.format);
        std::string out;
        // Format is called with a braced list, whose length is fixed where it is written, so each
        // argument count needs its own branch. A case with another count ends the test at FAIL
        // until a branch is added.
        switch (tc.args.size()) {
            case 1:
                out = DebugMacro::Format(tc.format, {tc.args[0]});
                break;
            case 2:
                out = DebugMacro::Format(tc.format, {tc.args[0], tc.args[1]});
                break;
            default:
                FAIL();
        }
        EXPECT_EQ(out, tc.expected);
    }
}

}  // namespace
