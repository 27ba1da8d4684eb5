// Screen metrics on the phones of the examples: the visible design size, the camera's size and where the
// safe-area fit puts a panel. Expected figures are worked out by hand from the screen and its safe area.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/app/Screen.h"
#include "platform/math/Camera.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIBuilder.h"
#include "services/CameraExpand2D.h"
#include "services/ScreenMonitor.h"
#include "services/UISafeAreaBounds.h"

namespace {

// A screen size in pixels with its safe area, given as x, y, width, height counted from the
// bottom-left corner. {0, 102, 1125, 2202} on a 2436 high screen leaves 102 pixels below and 2436
// - 102 - 2202 = 132 above.
struct Phone {
    int w, h;
    Rect safe;  // empty: the whole screen
};

// Screen and ScreenMonitor are reached through static calls, so their state outlives a test. The
// fixture therefore resets the engine and puts the phone under test in place through Use.
class MetricsTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    // Going back to 750x1334 keeps the last phone measured here from leaking into later tests of
    // the same process.
    void TearDown() override {
        Engine::Reset();
        Use({750, 1334, {}});
    }
    // The screen is set before Initialize, because that call takes the figures; a size set
    // afterwards leaves ScreenSize and VisibleSize as they were.
    static void Use(const Phone& p) {
        Screen::SetSize(p.w, p.h);
        // Only the width decides whether the area counts as empty. The other branch clears
        // explicitly, so that an area set for an earlier phone does not stay in force.
        if (p.safe.width > 0.0f)
            Screen::SetSafeArea(p.safe);
        else
            Screen::ClearSafeArea();
        ScreenMonitor::Initialize();
    }
};

TEST_F(MetricsTest, VisibleSizeAndRatios) {
    // A screen narrower than 750:1334 keeps the width: 1125x2436 shows 750 x (750 * 2436 / 1125 =
    // 1624). A wider one keeps the height: 1080x1920 shows 1334 * 1080 / 1920 = 750.375 across.
    const struct {
        Phone phone;
        Vector2 visible;
        float safeScale, referenceScale;
    } cases[] = {
        {{750, 1334, {}}, {750, 1334}, 1.0f, 1.0f},
        {{1080, 1920, {}}, {750.375f, 1334}, 1.0f, 1334.0f / 1920.0f},
        {{1125, 2436, {0, 102, 1125, 2202}}, {750, 1624}, 0.9039409f, 0.5476190f},
        {{1080, 2340, {}}, {750, 1625}, 1.0f, 1334.0f / 2340.0f},
        {{1920, 1080, {}}, {2371.5556f, 1334}, 1.0f, 1334.0f / 1080.0f},  // wider: height kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phone.w << "x" << c.phone.h);
        Use(c.phone);
        EXPECT_EQ(ScreenMonitor::ScreenSize(),
                  (Vector2{static_cast<float>(c.phone.w), static_cast<float>(c.phone.h)}));
        EXPECT_NEAR(ScreenMonitor::VisibleSize().x, c.visible.x, 0.01f);
        EXPECT_NEAR(ScreenMonitor::VisibleSize().y, c.visible.y, 0.01f);
        // The safe-area ratio is safe height over screen height, 2202 / 2436 = 0.9039409 on the
        // notched phone, and 1 where the whole screen is safe.
        EXPECT_NEAR(ScreenMonitor::SafeAreaScreenScaleRatio(), c.safeScale, 1e-6f);
        // The reference ratio is the design height over the screen height, also in landscape:
        // 1920x1080 gives 1334 / 1080, above 1.
        EXPECT_NEAR(ScreenMonitor::ReferenceScreenScaleRatio(), c.referenceScale, 1e-6f);
    }
    // 750 / 1334 = 0.5622189, and half of 1334 at 100 design pixels to a world unit is 6.67.
    EXPECT_NEAR(ScreenMonitor::DesignAspectRatio, 0.5622189f, 1e-7f);
    EXPECT_FLOAT_EQ(ScreenMonitor::DesignOrthographicSize, 6.67f);
}

TEST_F(MetricsTest, AChangedScreenIsMeasuredAgainAndItsPanelsFittedAgain) {
    Use({1125, 2436, {0, 102, 1125, 2202}});
    RectTransform* panel =
        UIBuilder::CreateStretched(UIBuilder::CreateCanvas("Canvas", 0)->transform(), "Panel");
    panel->gameObject()->AddComponent<UISafeAreaBounds>();
    ASSERT_NEAR(panel->transform()->localScale().x, 0.9039409f, 1e-6f);
    // The page's phone turned back with other bars: the figures and the fit follow, from the panel as it
    // was made (a second fit never stacks on the first).
    Screen::SetSize(1080, 2340);
    Screen::SetSafeArea({0, 0, 1080, 2340});
    ScreenMonitor::Update();
    EXPECT_EQ(ScreenMonitor::ScreenSize(), (Vector2{1080, 2340}));
    EXPECT_NEAR(ScreenMonitor::VisibleSize().y, 1625.0f, 0.01f);
    Engine::Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(panel->transform()->localScale().x, 1.0f);
    EXPECT_EQ(panel->offsetMin(), (Vector2{0, 0}));
    EXPECT_EQ(panel->offsetMax(), (Vector2{0, 0}));
    // Orientation reads the live size; a square screen is neither.
    Screen::SetSize(2436, 1125);
    EXPECT_TRUE(ScreenMonitor::IsLandscape());
    EXPECT_FALSE(ScreenMonitor::IsPortrait());
    Screen::SetSize(1000, 1000);
    EXPECT_FALSE(ScreenMonitor::IsLandscape());
    EXPECT_FALSE(ScreenMonitor::IsPortrait());
}

TEST_F(MetricsTest, CameraKeepsTheDesignWidthVisible) {
    // The expected size is the visible height / 200: 1624 gives 8.12 and 1625 gives 8.125. Screens
    // wider than the design keep its height and so stay at 6.67.
    const struct {
        Phone phone;
        float size;
    } cases[] = {
        {{750, 1334, {}}, 6.67f},  {{1080, 1920, {}}, 6.67f},  // a little wider than the design
        {{1920, 1080, {}}, 6.67f}, {{1125, 2436, {}}, 8.12f}, {{1080, 2340, {}}, 8.125f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phone.w << "x" << c.phone.h);
        // The framework runs these two once per test, so the loop calls them itself to drop the
        // previous case's camera.
        TearDown();
        SetUp();
        Use(c.phone);
        GameObject* o = GameObject::Create("Main Camera");
        auto* cam = o->AddComponent<Camera>();
        cam->orthographic = true;
        // No case expects 1, so the check can pass only if the component has written the size.
        cam->orthographicSize = 1.0f;
        // No frame is run before the check, so the size must already be right when AddComponent
        // returns. The camera and the phone have to be in place first.
        o->AddComponent<CameraExpand2D>();
        EXPECT_NEAR(cam->orthographicSize, c.size, 1e-4f);
    }
}

// One panel before and after the fit. The cases fill it by position, so a field moved here would
// silently shift their figures.
struct PanelCase {
    const char* name;
    Phone phone;
    Vector2 anchorMin, anchorMax, offsetMin, offsetMax;  // as laid out in the scene
    float scale;                                         // after the fit
    Vector2 wantAnchorMin, wantAnchorMax, wantOffsetMin, wantOffsetMax;
};

TEST_F(MetricsTest, SafeAreaFitsPanels) {
    const Phone notch{1125, 2436, {0, 102, 1125, 2202}};
    // Landscape, side insets of 132 and 204 pixels, a bar of 63 below and 21 above.
    const Phone sideInsets{2436, 1125, {132, 63, 2100, 1041}};
    // Top edge of the notched phone's safe area as a fraction of the screen height: (102 + 2202) /
    // 2436.
    const float topY = 2304.0f / 2436.0f;
    // Two outcomes are covered. A stretched panel is scaled by k, the safe height over the screen
    // height, and its offsets make up the difference. Where the scale stays 1, the anchors are
    // clamped into the safe area and the offsets are kept: a top anchor of 1 becomes 2304 / 2436,
    // while 0.5 is already inside and stays.
    const PanelCase cases[] = {
        {"safe area is the whole screen: stretched panel untouched",
         {1125, 2436, {}},
         {0, 0},
         {1, 1},
         {10, 20},
         {-30, -40},
         1.0f,
         {0, 0},
         {1, 1},
         {10, 20},
         {-30, -40}},
        {"safe area is the whole screen: anchored panel untouched",
         {1125, 2436, {}},
         {0.2f, 1},
         {0.8f, 1},
         {0, -100},
         {0, 0},
         1.0f,
         {0.2f, 1},
         {0.8f, 1},
         {0, -100},
         {0, 0}},
        // k = 2202 / 2436; the sides move out by o x v = 0.5476190 x 54.03323 each; bottom and top stay.
        {"portrait notch: stretched panel scaled, sides pushed out",
         notch,
         {0, 0},
         {1, 1},
         {0, 0},
         {0, 0},
         0.9039409f,
         {0, 0},
         {1, 1},
         {-29.58963f, 0},
         {29.58963f, 0}},
        {"portrait notch: top-anchored panel pulled under the notch",
         notch,
         {0, 1},
         {1, 1},
         {0, -200},
         {0, 0},
         1.0f,
         {0, topY},
         {1, topY},
         {0, -200},
         {0, 0}},
        {"portrait notch: bottom-anchored panel pulled above the bar",
         notch,
         {0.5f, 0},
         {0.5f, 0},
         {-100, 0},
         {100, 80},
         1.0f,
         {0.5f, 102.0f / 2436.0f},
         {0.5f, 102.0f / 2436.0f},
         {-100, 0},
         {100, 80}},
        {"portrait notch: panel inside the safe area stays",
         notch,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {-50, -50},
         {50, 50},
         1.0f,
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {-50, -50},
         {50, 50}},
        // Full height: k = 1, so even a stretched panel takes the anchor clamp.
        {"landscape, full height: stretched panel's x anchors pulled in",
         {2436, 1125, {132, 0, 2172, 1125}},
         {0, 0},
         {1, 1},
         {0, 0},
         {0, 0},
         1.0f,
         {132.0f / 2436.0f, 0},
         {2304.0f / 2436.0f, 1},
         {0, 0},
         {0, 0}},
        // k = 1041 / 1125; the extra width o x (sw - S.width / k) = 197.4884 is shared out 41.05598 :
        // 113.056, the bottom and top offsets move by o x (63 - u) and o x (21 - u) with u = 42.00001.
        {"landscape with insets all round: stretched panel",
         sideInsets,
         {0, 0},
         {1, 1},
         {0, 0},
         {0, 0},
         0.9253333f,
         {0, 0},
         {1, 1},
         {52.61163f, 24.90133f},
         {-144.8768f, 24.90134f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Use(c.phone);
        Transform* canvas = UIBuilder::CreateCanvas("Canvas", 0)->transform();
        GameObject* o = GameObject::Create("Panel", canvas);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetOffsetMin(c.offsetMin);
        rt->SetOffsetMax(c.offsetMax);
        // Added last, since the fit is checked without running a frame and must find the panel's
        // anchors and offsets already laid out.
        o->AddComponent<UISafeAreaBounds>();

        Vector3 s = o->transform()->localScale();
        EXPECT_NEAR(s.x, c.scale, 1e-6f);
        EXPECT_NEAR(s.y, c.scale, 1e-6f);
        EXPECT_NEAR(s.z, c.scale, 1e-6f);
        // Same order as the names below, which label a failure by index.
        const std::pair<Vector2, Vector2> checks[] = {{rt->anchorMin, c.wantAnchorMin},
                                                      {rt->anchorMax, c.wantAnchorMax},
                                                      {rt->offsetMin(), c.wantOffsetMin},
                                                      {rt->offsetMax(), c.wantOffsetMax}};
        const char* names[] = {"anchorMin", "anchorMax", "offsetMin", "offsetMax"};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(checks[i].first.x, checks[i].second.x, 1e-3f) << names[i];
            EXPECT_NEAR(checks[i].first.y, checks[i].second.y, 1e-3f) << names[i];
        }
    }
}

// The program's --size and --safe-area are the screen the game measures.
TEST(ProgramScreen, SizeAndSafeAreaOptionsReachTheMetrics) {
    char tmpl[] = "/tmp/lb_metrics_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl, trace = dir + "/trace.jsonl";
    const std::string cmd =
        std::string(LB_PROGRAM) + " --headless --frames 2 --scene UIDemo --size 1125x2436" +
        " --safe-area 0,102,1125,2202 --data-dir " + dir + "/data --trace " + trace + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(trace);
    nlohmann::json screen;
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("event", "") == "screen") screen = j;
    }
    std::string rm = "rm -rf " + dir;
    (void)std::system(rm.c_str());
    ASSERT_TRUE(screen.is_object()) << "no screen line in the trace";
    EXPECT_EQ(screen["size"], nlohmann::json::parse("[1125, 2436]"));
    EXPECT_EQ(screen["safeArea"], nlohmann::json::parse("[0, 102, 1125, 2202]"));
    EXPECT_NEAR(screen["visibleSize"][1].get<double>(), 1624.0, 0.01);
    EXPECT_NEAR(screen["safeAreaScale"].get<double>(), 0.9039409, 1e-6);
}

}  // namespace
