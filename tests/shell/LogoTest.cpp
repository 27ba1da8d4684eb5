// The logo scene: revealed by the fade, leaving for the title after the 3 s hold or on a press that begins
// after 1 s, behind a 0.5 s fade-out, exactly once.
#include "ShellFixture.h"
#include "services/FadeManager.h"
#include "shell/LogoScene.h"
#include "shell/TitleView.h"

namespace shelltest {
namespace {

using LogoTest = ShellTest;

// The frame in which the logo clock, adding one frame time per frame, first reaches `seconds`.
int FrameReaching(float seconds) {
    float t = 0.0f;
    int frame = 0;
    while (t < seconds) {
        t += Dt;
        ++frame;
    }
    return frame;
}

int FrameOf(float seconds) { return static_cast<int>(seconds * 60.0f + 0.5f); }

TEST_F(LogoTest, WithoutInputTheTitleFollowsTheHoldAndTheFade) {
    StartUp(LogoSceneSetup::Name);
    Step();
    FadeManager* fade = FadeManager::Instance();
    ASSERT_NE(fade, nullptr);
    // Covered at first, revealing from the first update on.
    EXPECT_NEAR(fade->GetRatio(), 1.0f - Dt / 0.5f, 1e-5f);
    EXPECT_FALSE(fade->IsOperate());

    int jumpFrame = 0;
    for (int f = 2; f <= 400 && LoadedCount(TitleScene::Name) == 0; ++f) {
        Step();
        if (!jumpFrame && fade->IsOperate()) jumpFrame = f;
    }
    EXPECT_EQ(jumpFrame, FrameReaching(LogoScene::JumpAutoTime));
    auto loads = SceneLoads();
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back().first, TitleScene::Name);
    const int titleFrame = loads.back().second;
    EXPECT_GE(titleFrame, jumpFrame + 30);  // 0.5 s of cover at 60 frames per second...
    EXPECT_LE(titleFrame, jumpFrame + 31);  // ...plus up to a frame
    EXPECT_EQ(LoadedCount(LogoSceneSetup::Name), 0);
    EXPECT_EQ(LoadedCount(Initialize::INITIALIZE_SCENE_NAME), 0);  // its managers live on, persistent

    // The menu is shown at the end of the title's first frame, as the cover starts to lift.
    Step();
    auto* menu = FindFirstActive<TitleView>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsVisible());
    auto views = TraceOf("view");
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.back()["frame"], titleFrame + 1);
    EXPECT_FALSE(fade->IsOperate());
}

TEST_F(LogoTest, OnlyAPressBeginningAfterOneSecondSkips) {
    struct Press {
        float down, up;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        float jumpAt;  // seconds of logo time when the fade-out starts
    } cases[] = {
        {"press at 0.9 s, held past 1.0 s", {{0.9f, 1.5f}}, LogoScene::JumpAutoTime},
        {"press at 1.2 s", {{1.2f, 1.3f}}, 1.2f},
        {"tap at 0.9 s, new press at 1.1 s", {{0.9f, 0.95f}, {1.1f, 1.2f}}, 1.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        StartUp(LogoSceneSetup::Name);
        int jumpFrame = 0;
        for (int f = 1; f <= FrameOf(3.2f) && !jumpFrame; ++f) {
            bool down = false;
            for (const Press& p : c.presses) down = down || (f >= FrameOf(p.down) && f < FrameOf(p.up));
            input.down = down;
            Step();
            if (FadeManager::Instance()->IsOperate()) jumpFrame = f;
        }
        const int want =
            c.jumpAt == LogoScene::JumpAutoTime ? FrameReaching(LogoScene::JumpAutoTime) : FrameOf(c.jumpAt);
        EXPECT_EQ(jumpFrame, want);
    }
}

TEST_F(LogoTest, PressesDuringTheFadeOutChangeSceneOnce) {
    StartUp(LogoSceneSetup::Name);
    const int jumpFrame = FrameOf(1.2f);
    for (int f = 1; f <= jumpFrame + 40; ++f) {
        // A press at 1.2 s, then one every few frames while the cover closes.
        input.down = f == jumpFrame || (f > jumpFrame && (f - jumpFrame) % 6 == 3);
        Step();
    }
    int titleLoads = 0, titleFrame = 0;
    for (const auto& [name, frame] : SceneLoads())
        if (name == TitleScene::Name) {
            ++titleLoads;
            titleFrame = frame;
        }
    EXPECT_EQ(titleLoads, 1);
    EXPECT_GE(titleFrame, jumpFrame + 30);
    EXPECT_LE(titleFrame, jumpFrame + 31);
    EXPECT_EQ(TraceOf("fade").size(), 4u);  // out 0 and in on entry, out and in for the jump
}

}  // namespace
}  // namespace shelltest
