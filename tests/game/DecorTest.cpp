// The scene's decor: the background pulse, the camera's place for the screen shape, the bobbing cubes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/CubeAnimation.h"
#include "game/GameCamera.h"
#include "game/PlaneBack.h"
#include "pieces/PieceLook.h"
#include "platform/app/Screen.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Time.h"
#include "rules/PuzzleConst.h"

namespace {

// The two colours differ in all four channels, so a check of any channel tells them apart; the
// alphas (0.8 and 1.0) show that the pulse leaves alpha alone.
constexpr Color Default{0.2f, 0.3f, 0.4f, 0.8f};
constexpr Color Overlap{0.9f, 0.1f, 0.2f, 1.0f};

class DecorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        SceneManager::Reset(true);
    }
    // Screen size and time scale are global, so they are put back here for whatever test runs next
    // in the same process, even after a failed check.
    void TearDown() override {
        Engine::Reset();
        SceneManager::Reset(true);
        Screen::SetSize(750, 1334);
        Time::SetTimeScale(1.0f);
    }
    // A plane whose material starts with `Default` as its bottom colour.
    static PlaneBack* MakePlane() {
        SceneManager::BeginBatch();
        GameObject* o = GameObject::Create("PlaneBack");
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = MeshShape::Quad;
        // Set before the PlaneBack is added, so that the component finds this colour on the
        // material and can keep it as its default.
        r->material()->SetColor(PlaneBack::ShaderBottomColor, Default);
        auto* plane = o->AddComponent<PlaneBack>();
        plane->SetOverlapColor(Overlap);
        SceneManager::EndBatch();
        return plane;
    }
    static Color Bottom(PlaneBack* p) {
        return p->GetComponent<MeshRenderer>()->material()->GetColor(PlaneBack::ShaderBottomColor);
    }
};

// The expected values fit a blend weight of 0.5 + 0.5 * sin(8t): at t = pi/16 the sine is
// sin(pi/2) = 1, which gives the full warning colour, and after another pi/16 it is sin(pi) = 0,
// which gives the middle.
TEST_F(DecorTest, PulsePeaksAtTheWarningColourAfterASixteenthOfPi) {
    PlaneBack* plane = MakePlane();
    Engine::Frame(1.0f / 60.0f);
    EXPECT_EQ(Bottom(plane), Default) << "still until started";
    plane->StartAnimation();
    Engine::Frame(0.19634954f);
    Color c = Bottom(plane);
    EXPECT_NEAR(c.r, Overlap.r, 1e-5f);
    EXPECT_NEAR(c.g, Overlap.g, 1e-5f);
    EXPECT_NEAR(c.b, Overlap.b, 1e-5f);
    EXPECT_EQ(c.a, Default.a) << "alpha stays the default";

    // Half-way again at a quarter period; standing still at time scale 0.
    Engine::Frame(0.19634954f);
    c = Bottom(plane);
    EXPECT_NEAR(c.r, (Default.r + Overlap.r) * 0.5f, 1e-4f);
    Time::SetTimeScale(0.0f);
    Engine::Frame(0.1f);
    EXPECT_EQ(Bottom(plane), c);
    // Time has to run again before the stop is tested; at scale 0 the last frame would show the
    // default even if the pulse were still active.
    Time::SetTimeScale(1.0f);

    plane->StopAnimation();
    EXPECT_FALSE(plane->IsAnimation());
    EXPECT_EQ(Bottom(plane), Default);
    Engine::Frame(0.1f);
    EXPECT_EQ(Bottom(plane), Default);
}

TEST_F(DecorTest, RestartingPulsesFromHalfWayAndStopAlwaysRestores) {
    PlaneBack* plane = MakePlane();
    plane->StopAnimation();
    EXPECT_EQ(Bottom(plane), Default);
    // White stands for a colour left by something else: the stop has to write back the default it
    // remembers, not whatever the material holds.
    plane->GetComponent<MeshRenderer>()->material()->SetColor(PlaneBack::ShaderBottomColor, Color::white());
    plane->StopAnimation();
    EXPECT_EQ(Bottom(plane), Default) << "stop writes the default even when nothing ran";

    plane->StartAnimation();
    Engine::Frame(0.1f);
    // The second start resets the phase. After 0.1 s red is about 0.80; from a fresh start it is
    // 0.55, and the tiny frame that follows barely moves it.
    plane->StartAnimation();
    Engine::Frame(1e-6f);
    EXPECT_NEAR(Bottom(plane).r, (Default.r + Overlap.r) * 0.5f, 1e-3f);
}

struct CameraCase {
    int w, h;
    float t;  // of the way from the default to the far position
};

TEST_F(DecorTest, CameraPositionForTheScreenShape) {
    const CameraCase cases[] = {
        {1080, 1920, 0.0f},        {750, 1334, 0.0f},  {1440, 1920, 0.0f},  // as wide as the design, or wider
        {1080, 2160, 1.0f},        {1125, 2436, 1.0f},  // from 1125:2436 up to the design: far
        {1080, 2400, 0.98817734f},                      // taller still: part of the way back
    };
    for (const CameraCase& c : cases) {
        // The size must be set before the component is added, since the position is read back
        // without running a frame.
        Screen::SetSize(c.w, c.h);
        GameObject* o = GameObject::Create("Main Camera");
        auto* cam = o->AddComponent<GameCamera>();
        const Vector3 expected = cam->_defPosition + (cam->_farPosition - cam->_defPosition) * c.t;
        const Vector3 p = o->transform()->position();
        EXPECT_NEAR(p.x, expected.x, 1e-4f) << c.w << "x" << c.h;
        EXPECT_NEAR(p.y, expected.y, 1e-4f) << c.w << "x" << c.h;
        EXPECT_NEAR(p.z, expected.z, 1e-4f) << c.w << "x" << c.h;
    }
    GameCamera cam;
    const Vector3 tall = cam.CalcDesignPosition(1080.0f, 2400.0f);
    // Plain numbers here pin the camera's own default and far positions, which the loop above
    // cannot do because it takes its expectation from those same fields.
    EXPECT_NEAR(tall.x, -4.3905f, 1e-4f);
    EXPECT_NEAR(tall.z, -12.9716f, 1e-4f);
    EXPECT_EQ(cam.CalcDesignPosition(1080.0f, 1920.0f), cam._defPosition);
    EXPECT_EQ(cam.CalcDesignPosition(1080.0f, 2160.0f), cam._farPosition);
}

TEST_F(DecorTest, CubeBobsAroundItsPlaceAndTumbles) {
    SceneManager::BeginBatch();
    GameObject* o = GameObject::Create("Cube");
    o->transform()->SetLocalPosition({1.0f, 2.0f, 3.0f});
    o->AddComponent<MeshRenderer>();
    auto* cube = o->AddComponent<CubeAnimation>();
    cube->_pattern = 4;
    SceneManager::EndBatch();
    EXPECT_EQ(o->GetComponent<MeshRenderer>()->material()->color, PieceLook::PatternColors[4]);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 400; ++i) {  // more than one 2 pi period
        Engine::Frame(1.0f / 60.0f);
        const Vector3 p = o->transform()->localPosition();
        EXPECT_EQ(p.x, 1.0f);
        EXPECT_EQ(p.z, 3.0f);
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    EXPECT_NEAR(lo, 1.5f, 1e-3f);
    EXPECT_NEAR(hi, 2.5f, 1e-3f);
}

}  // namespace
