// The debug manager as the application object drives it: ManagedStart on the first frame, ManagedUpdate
// every frame. Without the overlay option nothing is measured or drawn; with it the frame-rate monitor
// averages real frame rates over half-second windows and the figures are drawn through the canvas.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "debug/CUICanvas.h"
#include "debug/CUILabel.h"
#include "debug/CUIPlane.h"
#include "debug/DebugManager.h"
#include "platform/app/Screen.h"
#include "platform/io/ProgramOptions.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/DebugOverlayPrefab.h"
#include "services/ScreenMonitor.h"

namespace {

// Stands in for the application object.
class Driver : public Component {
public:
    std::vector<float> rates;  // s / dt as each frame saw it, before the manager ran

protected:
    // ManagedStart has to come before the first ManagedUpdate, and both happen in the same frame,
    // so the first frame already produces a sample.
    void Update() override {
        DebugManager* m = DebugManager::Instance();
        if (!_started) {
            m->ManagedStart();
            _started = true;
        }
        // The frame delta is already scaled, so dividing the scale by it gives the real rate: at
        // scale 0.5 and a raw delta of 0.02 s it is 0.5 / 0.01 = 50. At scale 0 this is 0 / 0,
        // which is NaN, so the paused test does not read it.
        rates.push_back(Time::timeScale() / Time::deltaTime());
        m->ManagedUpdate();
    }

private:
    bool _started = false;
};

class DebugManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        Screen::SetSize(750, 1334);
        ScreenMonitor::Initialize();
    }
    // The current options are shared by the whole process, so the defaults are put back for
    // whatever test runs next.
    void TearDown() override {
        Clean();
        ProgramOptions::SetCurrent(ProgramOptions{});
    }
    // The time scale is restored as well, because some tests here change it and it would carry
    // over into the next case.
    static void Clean() {
        Engine::Reset();
        SceneManager::Reset(true);
        Time::SetTimeScale(1.0f);
    }
    // The options are set before the manager exists, so they are in place whenever it reads them.
    // The driver does its first work in the next Engine::Frame, which leaves a test room to change
    // the time scale.
    void Build(bool overlay) {
        ProgramOptions o;
        o.debugOverlay = overlay;
        ProgramOptions::SetCurrent(o);
        manager = DebugOverlayPrefab::Create();
        driver = GameObject::Create("App")->AddComponent<Driver>();
    }
    // Skips hidden slots but keeps pool order, so the indices used by the overlay test follow the
    // order of drawing.
    std::vector<std::string> ShownTexts() const {
        std::vector<std::string> out;
        for (const auto& l : manager->CUICanvas()->GetLabels())
            if (l.IsAlive() && l.Get()->gameObject()->activeSelf())
                out.push_back(l.Get()->GetComponent<Text>()->text);
        return out;
    }

    DebugManager* manager = nullptr;
    Driver* driver = nullptr;
};

struct FirstSampleCase {
    float timeScale;
    float rawDelta;
};

TEST_F(DebugManagerTest, TheFirstFrameAlreadyGivesTheRealFrameRate) {
    const std::vector<FirstSampleCase> cases = {
        {1.0f, 1.0f / 60.0f}, {0.5f, 1.0f / 50.0f}, {2.0f, 1.0f / 30.0f}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << tc.timeScale << ", delta " << tc.rawDelta);
        Clean();
        Build(true);
        Time::SetTimeScale(tc.timeScale);
        Engine::Frame(tc.rawDelta);
        ASSERT_EQ(driver->rates.size(), 1u);
        // Exact equality holds only if the manager computes its first sample from the same two
        // values as the driver. The next check allows a tolerance because scaling the delta and
        // dividing it out again rounds.
        EXPECT_EQ(manager->GetFps(), driver->rates[0]);
        EXPECT_NEAR(manager->GetFps(), 1.0f / tc.rawDelta, 1e-2f) << "whatever the time scale";
    }
}

// The result is the mean of the per-frame rates, (225 + 400) / 17 = 36.8, and not frames divided
// by time, which would be 17 / 0.52 = 32.7.
TEST_F(DebugManagerTest, LaterSamplesAreTheMeanRateOfEachHalfSecondWindow) {
    Build(true);
    Engine::Frame(1.0f / 60.0f);
    float first = manager->GetFps();
    // Rates 25 and 50 in turn: the window of 0.5 s closes on its 17th frame (9 at 25, 8 at 50).
    for (int i = 0; i < 16; ++i) {
        // Sixteen frames add up to 8 * 0.04 + 8 * 0.02 = 0.48 s, just short of the window; the
        // frame after the loop brings it to 0.52 s and closes it.
        Engine::Frame(i % 2 == 0 ? 0.04f : 0.02f);
        ASSERT_EQ(manager->GetFps(), first) << "window still open after frame " << i + 1;
    }
    Engine::Frame(0.04f);
    EXPECT_NEAR(manager->GetFps(), (9.0f * 25.0f + 8.0f * 50.0f) / 17.0f, 1e-3f);
}

TEST_F(DebugManagerTest, APausedGameStillMeasuresARealRate) {
    Build(true);
    Time::SetTimeScale(0.0f);
    // Forty frames last about 0.67 s of real time, enough for the first sample and one closed
    // window, so both ways of getting a rate are used at scale zero.
    for (int i = 0; i < 40; ++i) Engine::Frame(1.0f / 60.0f);
    EXPECT_FALSE(std::isnan(manager->GetFps()));
    EXPECT_NEAR(manager->GetFps(), 60.0f, 1e-2f);
}

// Runs past the half-second window too, so a late sample would show. The pools must be empty and
// not merely hidden, which means that no draw call was made.
TEST_F(DebugManagerTest, WithoutTheOverlayNothingIsMeasuredOrDrawn) {
    Build(false);
    for (int i = 0; i < 40; ++i) Engine::Frame(1.0f / 60.0f);
    EXPECT_EQ(manager->GetFps(), 0.0f);
    EXPECT_TRUE(manager->CUICanvas()->GetLabels().empty());
    EXPECT_TRUE(manager->CUICanvas()->GetPlanes().empty());
}

TEST_F(DebugManagerTest, TheOverlayDrawsTheFrameAndMemoryLinesInsideTheScreen) {
    Build(true);
    Engine::Frame(1.0f / 60.0f);
    Engine::Frame(1.0f / 60.0f);
    std::vector<std::string> texts = ShownTexts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], "FPS:60.0");
    // The timings and memory figures depend on the machine, so only their layout and number of
    // decimals are checked. The GC figure may carry a minus sign.
    EXPECT_TRUE(std::regex_match(texts[1], std::regex(R"(CPU:\d+\.\d\dms DRAW:\d+\.\d\dms)"))) << texts[1];
    EXPECT_TRUE(std::regex_match(texts[2], std::regex(R"(GC:-?\d+\.\d)"))) << texts[2];
    EXPECT_TRUE(std::regex_match(texts[3], std::regex(R"(MONO:\d+\.\d/\d+\.\dMB)"))) << texts[3];
    EXPECT_TRUE(std::regex_match(texts[4], std::regex(R"(HEAP:\d+\.\d/\d+\.\dMB)"))) << texts[4];
    EXPECT_NE(texts[3], "MONO:0.0/0.0MB") << "the process's heap was read";

    // The panel and the four bar pieces, all on the screen.
    const auto& planes = manager->CUICanvas()->GetPlanes();
    // An assertion, since the loop below would pass without checking anything if the pool were
    // empty.
    ASSERT_EQ(planes.size(), 5u);
    for (const auto& p : planes) {
        ASSERT_TRUE(p.IsAlive());
        EXPECT_TRUE(p.Get()->gameObject()->activeSelf());
        Rect r = p.Get()->GetComponent<RectTransform>()->GetScreenRect();
        EXPECT_GE(r.x, 0.0f);
        // The far edges get a small tolerance for float rounding in position plus size; the near
        // edges must not be below zero at all.
        EXPECT_LE(r.x + r.width, 750.0f + 1e-3f);
        EXPECT_GE(r.y, 0.0f);
        EXPECT_LE(r.y + r.height, 1334.0f + 1e-3f);
    }
}

}  // namespace
