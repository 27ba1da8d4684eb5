// The screen fade frame by frame at 60 frames per second: its transitions, its timings and what the
// cover looks like on the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/math/Camera.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/RenderSystem.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIBuilder.h"
#include "services/FadeManager.h"
#include "services/GameConfig.h"
#include "support/ScriptedPointer.h"

namespace {

constexpr float Dt = 1.0f / 60.0f;
constexpr Color Black{0.0f, 0.0f, 0.0f, 1.0f};

// Stands in for the application object, which drives the fade once per frame.
class Driver : public Component {
protected:
    void Update() override {
        if (FadeManager* f = FadeManager::Instance()) f->ManagedUpdate();
    }
};

class FadeTest : public ::testing::Test {
public:
    void SetUp() override {
        Engine::Reset();
        Time::SetTimeScale(1.0f);
        Screen::SetSize(750, 1334);
        Screen::ClearSafeArea();
        SceneManager::Register("FadeTestA", [](Scene&) {});
        SceneManager::Register("FadeTestB", [](Scene&) {});
        SceneManager::LoadScene("FadeTestA");
        GameObject* o = GameObject::Create("FadeManager");
        o->AddComponent<Driver>();
        fade = o->AddComponent<FadeManager>();
        Step();
    }
    void TearDown() override {
        Time::SetTimeScale(1.0f);
        Engine::Reset();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Engine::Frame(Dt);
    }
    // Frames until the running fade stops (at most `limit`).
    int StepUntilDone(int limit = 200) {
        int n = 0;
        while (fade->IsProgress() && n < limit) {
            Step();
            ++n;
        }
        return n;
    }
    bool CoverActive() const { return fade->GetSurfaceImage()->gameObject()->activeSelf(); }
    Color CoverColor() const { return fade->GetSurfaceImage()->color; }

    FadeManager* fade = nullptr;
};

TEST_F(FadeTest, FadeOutThenInAtSixtyFramesPerSecond) {
    EXPECT_FALSE(CoverActive());
    fade->Out(GameConfig::FadeTime, Black);
    EXPECT_TRUE(fade->IsProgress());
    EXPECT_TRUE(fade->IsOperate());
    EXPECT_TRUE(CoverActive());
    EXPECT_EQ(CoverColor().a, 0.0f);  // drawn at once, at the opacity it had

    Step();
    EXPECT_NEAR(CoverColor().a, 1.0f / 30.0f, 1e-6f);
    EXPECT_EQ(StepUntilDone() + 1, 30);  // 0.5 s
    EXPECT_EQ(CoverColor().a, 1.0f);
    EXPECT_FALSE(fade->IsProgress());
    EXPECT_TRUE(fade->IsVisible());
    EXPECT_TRUE(fade->IsOperate());

    // Covered, it stays so until asked to reveal.
    Step(20);
    EXPECT_TRUE(CoverActive());
    EXPECT_EQ(CoverColor().a, 1.0f);

    fade->In(GameConfig::FadeTime);
    EXPECT_FALSE(fade->IsOperate());
    EXPECT_TRUE(fade->IsVisible());
    Step();
    EXPECT_NEAR(CoverColor().a, 29.0f / 30.0f, 1e-6f);
    EXPECT_EQ(StepUntilDone() + 1, 30);
    EXPECT_EQ(CoverColor().a, 0.0f);
    EXPECT_FALSE(fade->IsVisible());
    EXPECT_FALSE(CoverActive());
}

// From each state, each request: where it goes and what the next frame draws.
TEST_F(FadeTest, TransitionTable) {
    using S = FadeManager::Status;
    const Color red{1.0f, 0.0f, 0.0f, 0.25f};  // its alpha must never matter
    struct Case {
        const char* name;
        std::function<void(FadeTest&)> into;  // brings the manager into the starting state
        std::function<void(FadeManager&)> request;
        S status;
        bool operate, visible, coverActive;
        float drawnAtOnce;  // cover opacity right after the request
        float nextFrame;    // cover opacity after one more frame
        Color rgb;          // cover colour (alpha aside)
    };
    auto idle = [](FadeTest&) {};
    auto covering = [](FadeTest& t) {  // a third of the way out in black
        t.fade->Out(0.5f, Black);
        t.Step(10);
    };
    auto covered = [](FadeTest& t) {
        t.fade->Out(0.5f, Black);
        t.StepUntilDone();
    };
    auto revealing = [](FadeTest& t) {  // a third of the way in
        t.fade->Out(0.5f, Black);
        t.StepUntilDone();
        t.fade->In(0.5f);
        t.Step(10);
    };
    auto out = [red](FadeManager& f) { f.Out(0.5f, red); };
    auto in = [](FadeManager& f) { f.In(0.5f); };
    const float third = 10.0f / 30.0f;
    const Case cases[] = {
        {"idle, out: starts covering", idle, out, S::Start, true, true, true, 0.0f, 1.0f / 30.0f, red},
        {"idle, in: reveals from full cover", idle, in, S::Finish, false, false, false, 0.0f, 29.0f / 30.0f,
         Black},
        {"covering, out: ignored", covering, out, S::Start, true, true, true, third, 11.0f / 30.0f, Black},
        {"covering, in: reveals from nearly full cover", covering, in, S::Finish, false, true, true, third,
         29.0f / 30.0f, Black},
        {"covered, in: reveals", covered, in, S::Finish, false, true, true, 1.0f, 29.0f / 30.0f, Black},
        {"covered, out: restarts from progress 0", covered, out, S::Start, true, true, true, 1.0f,
         1.0f / 30.0f, red},
        {"revealing, out: drawn at once as it is, then covers from 0", revealing, out, S::Start, true, true,
         true, 1.0f - third, 1.0f / 30.0f, red},
        {"revealing, in: ignored", revealing, in, S::Finish, false, true, true, 1.0f - third, 19.0f / 30.0f,
         Black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.into(*this);
        c.request(*fade);
        EXPECT_EQ(fade->GetStatus(), c.status);
        EXPECT_EQ(fade->IsProgress(), true);
        EXPECT_EQ(fade->IsOperate(), c.operate);
        EXPECT_EQ(fade->IsVisible(), c.visible);
        EXPECT_EQ(CoverActive(), c.coverActive);
        auto expectRgb = [&] {
            EXPECT_EQ(CoverColor().r, c.rgb.r);
            EXPECT_EQ(CoverColor().g, c.rgb.g);
            EXPECT_EQ(CoverColor().b, c.rgb.b);
        };
        EXPECT_NEAR(CoverColor().a, c.drawnAtOnce, 1e-5f);
        if (c.coverActive) expectRgb();  // an active cover shows its new colour at once
        Step();
        EXPECT_NEAR(CoverColor().a, c.nextFrame, 1e-5f);
        expectRgb();
    }
}

TEST_F(FadeTest, TimesOfZeroOrLessTakeOneHundredthOfASecond) {
    for (float time : {0.0f, -1.0f}) {
        SCOPED_TRACE(time);
        TearDown();
        SetUp();
        fade->Out(time, Black);
        Step();
        EXPECT_FALSE(fade->IsProgress());
        EXPECT_EQ(CoverColor().a, 1.0f);
        fade->In(time);
        Step();
        EXPECT_FALSE(fade->IsProgress());
        EXPECT_FALSE(fade->IsVisible());
        EXPECT_FALSE(CoverActive());
    }
    // The logo scene's opening: covered at once, revealed over 0.5 s.
    fade->Out(0.0f, Black);
    fade->In(GameConfig::FadeTime);
    Step();
    EXPECT_NEAR(CoverColor().a, 29.0f / 30.0f, 1e-6f);
    EXPECT_FALSE(fade->IsOperate());
}

TEST_F(FadeTest, StandsStillWhileTheGameIsPaused) {
    fade->Out(0.5f, Black);
    Step(6);
    Time::SetTimeScale(0.0f);
    Step(60);
    EXPECT_NEAR(CoverColor().a, 6.0f / 30.0f, 1e-5f);
    EXPECT_TRUE(fade->IsProgress());
    Time::SetTimeScale(1.0f);
    EXPECT_EQ(StepUntilDone(), 24);
}

// The scene change the callers make: out, wait at the end of each frame for the full cover, load, in.
TEST_F(FadeTest, ASceneChangeHappensUnderFullCoverAndTheCoverSurvivesIt) {
    fade->Out(GameConfig::FadeTime, Black);
    int frames = 0;
    while (fade->IsProgress()) {
        Step();
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    SceneManager::LoadScene("FadeTestB");
    fade->In(GameConfig::FadeTime);
    Step();
    ASSERT_EQ(FadeManager::Instance(), fade);
    ASSERT_NE(SceneManager::GetSceneByName("FadeTestB"), nullptr);
    EXPECT_EQ(SceneManager::GetSceneByName("FadeTestA"), nullptr);
    EXPECT_TRUE(CoverActive());
    EXPECT_NEAR(CoverColor().a, 29.0f / 30.0f, 1e-6f);
    EXPECT_EQ(StepUntilDone() + 1, 30);
    EXPECT_FALSE(CoverActive());
}

// Under the operation lock no button can be pressed through the cover; once revealing, they answer.
TEST_F(FadeTest, CoverHoldsThePointerBackOnlyUnderTheLock) {
    ScriptedPointer input;
    input.pointer = {375, 667, 0};
    Input::AddSource(&input);
    Canvas* ui = UIBuilder::CreateCanvas("UI", 0);
    Button* button =
        UIBuilder::CreateButton(ui->transform(), "Button", "B", {0.5f, 0.5f}, {0, 0}, {300, 300});
    int clicks = 0;
    button->AddOnClick([&clicks] { ++clicks; });
    auto tap = [&] {
        input.down = true;
        Step();
        input.down = false;
        Step();
    };
    fade->Out(0.5f, Black);
    tap();
    EXPECT_EQ(clicks, 0) << "fading out";
    StepUntilDone();
    tap();
    EXPECT_EQ(clicks, 0) << "covered";
    fade->In(0.5f);
    Step();
    tap();
    EXPECT_EQ(clicks, 1) << "fading in";
}

// What the player sees: the cover lies over the world and over every interface canvas, whatever their order.
TEST_F(FadeTest, CoverIsDrawnAboveEverythingInItsColourAtItsOpacity) {
    Screen::SetSize(75, 133);
    GameObject* camObj = GameObject::Create("Camera");
    camObj->transform()->SetLocalPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographic = true;
    cam->backgroundColor = Color::white();
    // A white interface over the whole screen, on the highest canvas a scene would use.
    Canvas* top = UIBuilder::CreateCanvas("TopUI", FadeManager::CoverDrawOrder - 1);
    UIBuilder::CreateStretched(top->transform(), "Panel")->gameObject()->AddComponent<Image>()->color =
        Color::white();
    Step();

    OffscreenRenderer out(75, 133);
    ASSERT_TRUE(out.ok());
    auto probe = [&] {
        out.system().Render();
        return out.PixelAt(37, 66);
    };
    EXPECT_EQ(probe(), 0xffffffu);
    fade->Out(0.5f, Color{0.0f, 0.0f, 1.0f, 0.0f});  // alpha 0 passed: the opacity is the fade's own
    Step(15);
    uint32_t half = probe();
    EXPECT_NEAR(static_cast<int>(half >> 16 & 0xff), 128, 4);
    EXPECT_NEAR(static_cast<int>(half & 0xff), 255, 4);
    fade->Out(0.5f, Black);  // ignored while covering
    StepUntilDone();
    EXPECT_EQ(probe(), 0x0000ffu);
    fade->In(0.5f);
    StepUntilDone();
    EXPECT_EQ(probe(), 0xffffffu);
}

}  // namespace
