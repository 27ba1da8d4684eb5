// Buttons and sliders driven by pointer 0 through whole frames: what counts as a click, who takes a
// press when controls overlap, and what blocks it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIBuilder.h"
#include "support/ScriptedPointer.h"

namespace {

// Drives buttons, sliders and toggles with a scripted pointer and checks what they report. Each
// step sets the pointer's state and runs one frame, so a press and its release are seen in
// separate frames. The base fixture builds a scene of overlapping buttons and covering images, and
// its buttons append their names to a shared string that shows which were clicked and in what
// order. The slider and toggle fixtures add their control on a canvas drawn above that scene and
// collect the values it reports.
struct PointerStep {
    bool down;
    float x, y;
};

// The members are public because the lambdas in the click table reach them through a PointerTest
// reference, and a test class derived from this one could not use protected members that way.
class PointerTest : public ::testing::Test {
public:
    void SetUp() override {
        Engine::Reset();
        Screen::SetSize(750, 1334);
        // The click table calls SetUp again and again on one fixture object, so the record and the
        // pointer must be cleared here and not just by construction.
        clicks.clear();
        input = ScriptedPointer{};
        Input::AddSource(&input);
        // One pixel per design pixel. A and B overlap, B drawn later; C sits under a plain image; D is
        // covered by a canvas with a higher draw order.
        Canvas* low = UIBuilder::CreateCanvas("Low", 0);
        Transform* root = low->transform();
        // Buttons are 200 x 100 about these centres: A spans x 275 to 475 and B 375 to 575. So x
        // 300 hits A alone, 400 hits both and 550 hits B alone, while y 900 misses them.
        a = Make(root, "A", {375, 667});
        b = Make(root, "B", {475, 667});
        c = Make(root, "C", {375, 300});
        blocker = UIBuilder::CreateImage(root, "Blocker", {0, 0}, {375, 300}, {300, 100}, Color::black());
        // With the pivot in the middle, the position given above is the image's centre, so it
        // covers C completely: x 225 to 525 against C's 275 to 475, with the same height.
        blocker->gameObject()->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        d = Make(root, "D", {150, 1100});
        Canvas* high = UIBuilder::CreateCanvas("High", 10);
        cover = UIBuilder::CreateImage(high->transform(), "Cover", {0, 0}, {150, 1100}, {300, 200},
                                       Color::black());
        cover->gameObject()->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        Frame();  // canvases start
    }
    void TearDown() override {
        Engine::Reset();
        Screen::SetSize(750, 1334);
    }

    // The click handler keeps the name pointer, not a copy of the text, so pass a string that
    // outlives the button, such as a literal.
    Button* Make(Transform* root, const char* name, Vector2 centre) {
        Button* btn = UIBuilder::CreateButton(root, name, name, {0, 0}, centre, {200, 100});
        btn->GetComponent<RectTransform>()->pivot = {0.5f, 0.5f};
        btn->AddOnClick([this, name] { clicks += name; });
        return btn;
    }
    void Frame() { Engine::Frame(1.0f / 60.0f); }
    void Run(const std::vector<PointerStep>& steps) {
        for (const auto& s : steps) {
            input.down = s.down;
            input.pointer = {s.x, s.y, 0};
            Frame();
        }
    }

    ScriptedPointer input;
    Button *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    Image *blocker = nullptr, *cover = nullptr;
    std::string clicks;
};

// Either function may be left empty; the test checks before calling it. The expected clicks are
// the names of the clicked buttons joined in order, and an empty string means that no button was
// clicked.
struct ClickCase {
    const char* name;
    std::function<void(PointerTest&)> before;  // changes to the fixture before the pointer moves
    std::vector<PointerStep> steps;
    std::function<void(PointerTest&)> afterPress;  // after the first step (the press)
    const char* clicks;
};

// A click needs the press and the release on the same button; where the pointer went in between
// does not matter. The topmost raycast target takes the press even if it cannot act on it, so a
// disabled B still keeps A from being clicked. To let a press through, a cover must be inactive,
// not a raycast target, or in a group that does not block raycasts.
TEST_F(PointerTest, ClicksTable) {
    const std::vector<ClickCase> cases = {
        {"tap", {}, {{true, 300, 667}, {false, 300, 667}}, {}, "A"},
        {"overlap goes to the control drawn last", {}, {{true, 400, 667}, {false, 400, 667}}, {}, "B"},
        {"release outside", {}, {{true, 300, 667}, {true, 300, 900}, {false, 300, 900}}, {}, ""},
        {"press outside, slide in, release inside",
         {},
         {{true, 300, 900}, {true, 300, 667}, {false, 300, 667}},
         {},
         ""},
        {"leave and come back before releasing",
         {},
         {{true, 300, 667}, {true, 300, 900}, {false, 300, 667}},
         {},
         "A"},
        {"release over another button", {}, {{true, 300, 667}, {false, 550, 667}}, {}, ""},
        {"plain image drawn above swallows it", {}, {{true, 375, 300}, {false, 375, 300}}, {}, ""},
        {"image of a higher canvas swallows it", {}, {{true, 150, 1100}, {false, 150, 1100}}, {}, ""},
        {"image that is not a raycast target lets it through",
         [](PointerTest& t) { t.blocker->raycastTarget = false; },
         {{true, 375, 300}, {false, 375, 300}},
         {},
         "C"},
        {"group that blocks no raycasts lets it through",
         [](PointerTest& t) { t.cover->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         {{true, 150, 1100}, {false, 150, 1100}},
         {},
         "D"},
        {"inactive cover lets it through",
         [](PointerTest& t) { t.cover->gameObject()->SetActive(false); },
         {{true, 150, 1100}, {false, 150, 1100}},
         {},
         "D"},
        {"disabled button component",
         [](PointerTest& t) { t.a->SetEnabled(false); },
         {{true, 300, 667}, {false, 300, 667}},
         {},
         ""},
        {"non-interactable button",
         [](PointerTest& t) { t.a->interactable = false; },
         {{true, 300, 667}, {false, 300, 667}},
         {},
         ""},
        {"non-interactable group above",
         [](PointerTest& t) { t.a->gameObject()->AddComponent<CanvasGroup>()->interactable = false; },
         {{true, 300, 667}, {false, 300, 667}},
         {},
         ""},
        {"disabled top button does not pass the press to the one below",
         [](PointerTest& t) { t.b->SetEnabled(false); },
         {{true, 400, 667}, {false, 400, 667}},
         {},
         ""},
        {"disabled while held",
         {},
         {{true, 300, 667}, {false, 300, 667}},
         [](PointerTest& t) { t.a->SetEnabled(false); },
         ""},
        {"made non-interactable while held",
         {},
         {{true, 300, 667}, {false, 300, 667}},
         [](PointerTest& t) { t.a->interactable = false; },
         ""},
        {"hidden while held",
         {},
         {{true, 300, 667}, {false, 300, 667}},
         [](PointerTest& t) { t.a->gameObject()->SetActive(false); },
         ""},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        // Each row gets a fresh scene, since a row may disable or hide things. The first pass
        // tears down the scene that the framework had already set up.
        TearDown();
        SetUp();
        if (cs.before) cs.before(*this);
        for (size_t i = 0; i < cs.steps.size(); ++i) {
            // Steps run one at a time so that afterPress can change the scene between the frame of
            // the press and the next one.
            Run({cs.steps[i]});
            if (i == 0 && cs.afterPress) cs.afterPress(*this);
        }
        EXPECT_EQ(clicks, cs.clicks);
    }
}

TEST_F(PointerTest, PressedLookOnlyWhileHeldOverTheButton) {
    Run({{true, 300, 667}});
    EXPECT_TRUE(a->IsPressed());
    EXPECT_EQ(a->CurrentTint(), a->pressedColor);
    Run({{true, 300, 900}});
    // The button is still held here but the pointer has left it; coming back without a new press
    // brings the pressed look back.
    EXPECT_FALSE(a->IsPressed());
    EXPECT_EQ(a->CurrentTint(), a->normalColor);
    Run({{true, 300, 667}});
    EXPECT_TRUE(a->IsPressed());
    Run({{false, 300, 667}});
    EXPECT_FALSE(a->IsPressed());
    a->interactable = false;
    // No frame has run since the flag changed, so the tint is worked out from the current state
    // when asked for.
    EXPECT_EQ(a->CurrentTint(), a->disabledColor);
}

TEST_F(PointerTest, AClickHandlerMayDestroyItsButton) {
    // Added after the handler that records the name, and the click is still recorded. The second
    // tap falls where only A stood, so it must neither add a click nor reach the destroyed button.
    a->AddOnClick([this] { GameObject::Destroy(a->gameObject()); });
    Run({{true, 300, 667}, {false, 300, 667}, {true, 300, 667}, {false, 300, 667}});
    EXPECT_EQ(clicks, "A");
}

// The slider goes on a canvas of order 20, above the scene's 0 and 10, so the base fixture's
// images cannot take its presses. Positions are derived from the laid-out rectangles, so the tests
// speak in fractions of the travel.
class SliderTest : public PointerTest {
protected:
    void SetUp() override {
        PointerTest::SetUp();
        Canvas* top = UIBuilder::CreateCanvas("Top", 20);
        slider = UIBuilder::CreateSlider(top->transform(), "Volume", {0.5f, 0}, {0, 1200}, {500, 60});
        slider->AddOnValueChanged([this](float v) { reports.push_back(v); });
        // Lets the new canvas start before its rectangles are measured.
        Frame();
        // The handle's parent is the area it travels in, and its width, not the slider's, is what
        // the values 0 to 1 are spread over.
        area = slider->handleRect->transform()
                   ->parent()
                   ->gameObject()
                   ->GetComponent<RectTransform>()
                   ->GetScreenRect();
        y = slider->GetComponent<RectTransform>()->GetScreenRect().y + 30;
    }
    // Turns a fraction of the travel into a screen x; it does not clamp, and the tests add pixels
    // to it to go past the end.
    float X(float t) const { return area.x + area.width * t; }
    Slider* slider = nullptr;
    std::vector<float> reports;
    Rect area;
    float y = 0;
};

TEST_F(SliderTest, PressJumpsToThePointerAndDraggingFollowsIt) {
    Run({{true, X(0.25f), y}});
    EXPECT_NEAR(slider->value(), 0.25f, 1e-4f);
    Run({{true, X(0.6f), y + 200}});  // off the slider vertically still drags
    EXPECT_NEAR(slider->value(), 0.6f, 1e-4f);
    Run({{true, X(1.0f) + 300, y}});
    EXPECT_EQ(slider->value(), 1.0f);
    Run({{false, X(1.0f) + 300, y}, {false, X(0.1f), y}});  // released: hovering changes nothing
    EXPECT_EQ(slider->value(), 1.0f);
    // The three reports are 0.25, 0.6 and 1. The release and the hover at 0.1 add none.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports.back(), 1.0f);
    // Fill and handle follow the value.
    EXPECT_EQ(slider->fillRect->anchorMax.x, 1.0f);
    EXPECT_EQ(slider->handleRect->anchorMin.x, 1.0f);
}

TEST_F(SliderTest, GrabbingTheHandleKeepsItsOffset) {
    slider->SetValueWithoutNotify(0.5f);
    EXPECT_TRUE(reports.empty());
    // A press on the handle must not jump to the pointer: over a travel of 500 pixels, 10 pixels
    // would already add 0.02, far beyond the tolerance. The offset is kept while dragging, so the
    // next step at 0.6 plus 10 gives 0.6.
    Run({{true, X(0.5f) + 10, y}});  // on the handle, right of its centre
    EXPECT_NEAR(slider->value(), 0.5f, 1e-4f);
    Run({{true, X(0.6f) + 10, y}});
    EXPECT_NEAR(slider->value(), 0.6f, 1e-4f);
}

TEST_F(SliderTest, ValueIsClampedRoundedAndReportedOnlyOnChange) {
    slider->SetValue(2.0f);
    slider->SetValue(1.0f);
    slider->SetValue(-1.0f);
    // 2 is clamped to 1 and reported, setting 1 again changes nothing, and -1 is clamped to 0 and
    // reported.
    EXPECT_EQ(reports, (std::vector<float>{1.0f, 0.0f}));
    slider->minValue = 0.0f;
    slider->maxValue = 100.0f;
    slider->wholeNumbers = true;
    slider->SetValue(49.6f);
    EXPECT_EQ(slider->value(), 50.0f);
    EXPECT_NEAR(slider->normalizedValue(), 0.5f, 1e-6f);
    slider->interactable = false;
    // At 0.9 of the travel an active slider with this range would go to 90.
    Run({{true, X(0.9f), y}, {false, X(0.9f), y}});
    EXPECT_EQ(slider->value(), 50.0f);
}

class ToggleTest : public PointerTest {
protected:
    void SetUp() override {
        PointerTest::SetUp();
        Canvas* top = UIBuilder::CreateCanvas("Top", 20);
        toggle = UIBuilder::CreateToggle(top->transform(), "Symbols", {0.5f, 0}, {0, 1200}, {120, 64});
        toggle->AddOnValueChanged([this](bool on) { reports.push_back(on); });
        Frame();
        // Measured after the frame so that the canvas has started; the tests then press at the
        // toggle's centre.
        Rect r = toggle->GetComponent<RectTransform>()->GetScreenRect();
        x = r.x + r.width * 0.5f;
        y = r.y + r.height * 0.5f;
    }
    Toggle* toggle = nullptr;
    std::vector<bool> reports;
    float x = 0, y = 0;
};

// The toggle starts off. The knob's anchor goes to 1 for on and 0 for off, and the reports hold
// the new state after each flip.
TEST_F(ToggleTest, AClickFlipsItAndTheKnobAndTrackFollow) {
    Run({{true, x, y}, {false, x, y}});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(toggle->knobRect->anchorMin.x, 1.0f);
    EXPECT_EQ(toggle->trackImage->color, toggle->onColor);
    Run({{true, x, y}, {false, x, y}});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(toggle->knobRect->anchorMin.x, 0.0f);
    EXPECT_EQ(toggle->trackImage->color, toggle->offColor);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

TEST_F(ToggleTest, OnlyAClickOnItCountsAndCodeChangesReportOnce) {
    // The toggle is 120 wide, so 400 to the side of its centre is well clear of it.
    Run({{true, x, y}, {false, x + 400, y}});  // released elsewhere
    Run({{true, x + 400, y}, {false, x, y}});  // pressed elsewhere
    EXPECT_FALSE(toggle->isOn());
    toggle->interactable = false;
    Run({{true, x, y}, {false, x, y}});
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(reports.empty());
    toggle->SetIsOn(true);
    // The second call sets the state it already has, so it reports nothing, and the silent change
    // to off leaves the list at a single true.
    toggle->SetIsOn(true);
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(reports, (std::vector<bool>{true}));
    EXPECT_EQ(toggle->knobRect->anchorMin.x, 0.0f) << "the look follows a silent change too";
}

}  // namespace
