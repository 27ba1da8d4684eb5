// Named UI elements shown and hidden with their animation, and the animation player's clips.
#include <gtest/gtest.h>

#include <string>

#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/AnimationPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIElementManager.h"
#include "support/ScriptedPointer.h"

namespace {

// Checks that a UI element fades in and out when shown or hidden by name, and that an animation
// player moves an object through timed poses. Both fixtures reset the engine before and after a
// test and step time in frames of 1/60 s, so the tests pick frame counts that land just short of
// or just past a duration. The scripted pointer's state takes effect when a frame runs. The
// element animates on unscaled time, while the player's clips stop with the time scale.
class ElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Screen::SetSize(750, 1334);
        Input::AddSource(&input);
        canvas = UIBuilder::CreateCanvas("Canvas", 0);
        panel = UIBuilder::CreateStretched(canvas->transform(), "PausePanel")->gameObject();
        // The constructor takes the category first and the name second; the manager's Show, Hide,
        // IsShown and Find take the name first.
        element = panel->AddComponent<UIElement>("Scene-Game", "Pause");
        button =
            UIBuilder::CreateButton(panel->transform(), "Back", "Back", {0.5f, 0.5f}, {0, 0}, {300, 100});
        button->AddOnClick([this] { ++clicks; });
    }
    void TearDown() override {
        Time::SetTimeScale(1.0f);
        Engine::Reset();
    }
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::Frame(1.0f / 60.0f);
    }
    float Alpha() const { return panel->GetComponent<CanvasGroup>()->alpha; }
    // Press and release each need a frame of their own: set back to up before a frame ran, the
    // press would go unseen. The point 375, 667 is the middle of the 750 x 1334 screen, where the
    // button is anchored.
    void Tap() {
        input.down = true;
        input.pointer = {375, 667, 0};
        Frame();
        input.down = false;
        Frame();
    }

    ScriptedPointer input;
    Canvas* canvas = nullptr;
    GameObject* panel = nullptr;
    UIElement* element = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(ElementTest, StartsHiddenAndAnimatesInAndOutOnUnscaledTime) {
    // The panel is built active and this first frame hides it, so a test that wants the hidden
    // state must run it before Show.
    Frame();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(UIElementManager::IsShown("Pause", "Scene-Game"));

    Time::SetTimeScale(0.0f);  // a pause menu still animates
    ASSERT_TRUE(UIElementManager::Show("Pause", "Scene-Game"));
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(UIElementManager::IsShown("Pause", "Scene-Game"));
    // Show sets the starting look itself, with no frame in between, so the panel does not flash at
    // full alpha.
    EXPECT_EQ(Alpha(), 0.0f);
    Frame(6);  // 0.1 s of 0.2
    EXPECT_GT(Alpha(), 0.5f);
    EXPECT_LT(Alpha(), 1.0f);
    // Thirteen frames in all make 0.217 s, one more than the twelve that equal 0.2 s, which leaves
    // room for rounding in the summed steps.
    Frame(7);
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_FALSE(element->IsAnimating());
    EXPECT_EQ(panel->GetComponent<RectTransform>()->displayScale, (Vector2{1.0f, 1.0f}));
    Tap();
    EXPECT_EQ(clicks, 1);

    ASSERT_TRUE(UIElementManager::Hide("Pause", "Scene-Game"));
    EXPECT_FALSE(UIElementManager::IsShown("Pause", "Scene-Game"));
    EXPECT_TRUE(panel->activeSelf());
    // While fading out it takes no pointer.
    input.down = true;
    input.pointer = {375, 667, 0};
    Frame();
    input.down = false;
    Frame();
    EXPECT_EQ(clicks, 1);
    // With the two pointer frames above, ten frames or about 0.167 s have run since Hide.
    Frame(8);  // 0.15 s in all
    EXPECT_FALSE(panel->activeSelf());
}

// Show and Hide drive one progress value in opposite directions. Six frames bring it to about 0.5,
// the frame after Hide lowers it a little, and the next Show climbs from there instead of from 0.
TEST_F(ElementTest, ReversingMidwayTurnsRoundFromWhereItIs) {
    Frame();
    UIElementManager::Show("Pause", "Scene-Game");
    Frame(6);
    float mid = element->progress();
    UIElementManager::Hide("Pause", "Scene-Game");
    Frame();
    float turned = element->progress();
    EXPECT_LT(turned, mid);
    EXPECT_GT(turned, 0.0f);
    UIElementManager::Show("Pause", "Scene-Game");
    Frame();
    EXPECT_GT(element->progress(), turned);
    // With the frame above this makes 13, enough for a whole 0.2 s run from 0, so the part that is
    // left is covered too.
    Frame(12);
    EXPECT_EQ(element->progress(), 1.0f);
    EXPECT_TRUE(panel->activeSelf());
}

// The first frame's hiding must leave alone an element that was already shown. Two frames are far
// short of the 0.2 s fade, so an alpha of 1 also proves that the third argument skips the
// animation.
TEST_F(ElementTest, AShowBeforeTheFirstFrameIsNotUndone) {
    UIElementManager::Show("Pause", "Scene-Game", true);
    Frame(2);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(Alpha(), 1.0f);
}

TEST_F(ElementTest, LookupByNameAndCategory) {
    EXPECT_FALSE(UIElementManager::Show("Pause", "Scene-Title"));
    EXPECT_FALSE(UIElementManager::Hide("Result", "Scene-Game"));
    // An element built inactive can still be shown by name.
    GameObject* later = UIBuilder::CreateStretched(canvas->transform(), "Late")->gameObject();
    // Switched off before the component is added, so the lookup must work for an element whose
    // object has not been active with it.
    later->SetActive(false);
    later->AddComponent<UIElement>("Share", "Option");
    EXPECT_TRUE(UIElementManager::Show("Option", "Share", true));
    EXPECT_TRUE(later->activeSelf());
    // A newer element of the same name wins; when it goes, the older one is found again.
    GameObject* newer = UIBuilder::CreateStretched(canvas->transform(), "Newer")->gameObject();
    auto* newerElement = newer->AddComponent<UIElement>("Scene-Game", "Pause");
    EXPECT_EQ(UIElementManager::Find("Pause", "Scene-Game"), newerElement);
    GameObject::Destroy(newer);
    // Asked both before and after a frame: the destroyed element must drop out of the lookup at
    // once, not when the frame ends.
    EXPECT_EQ(UIElementManager::Find("Pause", "Scene-Game"), element);
    Frame();
    EXPECT_EQ(UIElementManager::Find("Pause", "Scene-Game"), element);
}

class AnimationPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        caption = GameObject::Create("TelopReady");
        caption->AddComponent<RectTransform>();
        player = caption->AddComponent<AnimationPlayer>();
        // A pose is position, scale and alpha; the clip runs from the first pose to the second
        // over the given seconds.
        player->AddClip(AnimationPlayer::PoseClip("In", 0.5f, {{-800, 0}, 1.5f, 0.0f}, {{0, 0}, 1.0f, 1.0f},
                                                  Ease::OutCubic));
        player->AddClip(AnimationPlayer::PoseClip("Out", 0.25f, {{0, 0}, 1.0f, 1.0f}, {{800, 0}, 1.0f, 0.0f},
                                                  Ease::InCubic));
    }
    void TearDown() override {
        Time::SetTimeScale(1.0f);
        Engine::Reset();
    }
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) Engine::Frame(1.0f / 60.0f);
    }
    GameObject* caption = nullptr;
    AnimationPlayer* player = nullptr;
};

TEST_F(AnimationPlayerTest, ClipPosesAtOnceRunsItsDurationAndEndsOnItsLastPose) {
    EXPECT_FALSE(player->IsPlaying());
    ASSERT_TRUE(player->Play("In"));
    EXPECT_TRUE(player->IsPlaying("In"));
    EXPECT_EQ(caption->transform()->localPosition().x, -800.0f);
    EXPECT_EQ(caption->GetComponent<CanvasGroup>()->alpha, 0.0f);
    // 28 frames are 0.467 s, still inside the 0.5 s clip; three more make 0.517 s, past its end.
    Frame(28);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_GT(caption->transform()->localPosition().x, -800.0f);
    Frame(3);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(caption->transform()->localPosition().x, 0.0f);
    EXPECT_EQ(caption->transform()->localScale().x, 1.0f);
    EXPECT_EQ(caption->GetComponent<CanvasGroup>()->alpha, 1.0f);

    // An unknown clip changes nothing; a new clip replaces the running one.
    ASSERT_TRUE(player->Play("Out"));
    EXPECT_FALSE(player->Play("Missing"));
    EXPECT_TRUE(player->IsPlaying("Out"));
    Frame(16);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(caption->GetComponent<CanvasGroup>()->alpha, 0.0f);
}

TEST_F(AnimationPlayerTest, StandsStillWhileTimeIsStoppedOrTheObjectInactive) {
    player->Play("In");
    Time::SetTimeScale(0.0f);
    Frame(60);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(player->time(), 0.0f);
    Time::SetTimeScale(1.0f);
    caption->SetActive(false);
    Frame(60);
    EXPECT_EQ(player->time(), 0.0f);
    caption->SetActive(true);
    // Play is not called again: the clip goes on from time 0, where it was held, and 31 frames
    // carry it past its 0.5 s.
    Frame(31);
    EXPECT_FALSE(player->IsPlaying());
}

TEST_F(AnimationPlayerTest, AMoveCanTakeJustPartOfItsClip) {
    // The next caption waits hidden through the first 0.15 s of its 0.45 s clip; the last one has left
    // in the first 0.15 s of its 0.3 s one: both keep their clip lengths.
    player->AddClip(AnimationPlayer::PoseClip("Late", 0.45f, {{0, 0}, 2.0f, 0.0f}, {{0, 0}, 1.0f, 1.0f},
                                              Ease::Linear, 0.15f));
    // The sixth argument says when the move starts and the seventh when it ends, so this one moves
    // from 0 to 0.15 s and then holds its last pose.
    player->AddClip(AnimationPlayer::PoseClip("Early", 0.3f, {{0, 0}, 1.0f, 1.0f}, {{0, 90}, 1.0f, 0.0f},
                                              Ease::Linear, 0.0f, 0.15f));
    auto alpha = [this] { return caption->GetComponent<CanvasGroup>()->alpha; };
    player->Play("Late");
    Frame(8);  // 0.133 s
    EXPECT_EQ(alpha(), 0.0f);
    Frame(10);  // 0.3 s: half-way through its move
    // After 18 frames the move is at (0.3 - 0.15) / (0.45 - 0.15) = 0.5. One frame is 0.056 of the
    // move, so the tolerance allows for being one frame off.
    EXPECT_NEAR(alpha(), 0.5f, 0.06f);
    Frame(8);
    EXPECT_TRUE(player->IsPlaying()) << "the clip keeps its length";
    // 28 frames are 0.467 s, past the 0.45 s length; the check before stood at 26, or 0.433 s.
    Frame(2);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(alpha(), 1.0f);

    player->Play("Early");
    Frame(10);  // 0.167 s: the move is over
    EXPECT_EQ(alpha(), 0.0f);
    EXPECT_EQ(caption->transform()->localPosition().y, 90.0f);
    EXPECT_TRUE(player->IsPlaying());
    Frame(9);
    EXPECT_FALSE(player->IsPlaying());
}

}  // namespace
