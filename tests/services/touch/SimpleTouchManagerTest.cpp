#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "services/SimpleTouchManager.h"
#include "support/ScriptedPointer.h"

namespace {

struct Step {
    bool down;
    Vector3 pointer;
    const char* bits;  // expected push, trigger, release as "PTR" letters, '-' for off
    Vector3 position;
    Vector3 delta;
    bool clearBefore = false;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string Bits(const SimpleTouchManager& t) {
    return std::string(t.IsPush() ? "P" : "-") + (t.IsTrigger() ? "T" : "-") + (t.IsRelease() ? "R" : "-");
}

class SimpleTouchManagerTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        Engine::Reset();
        Input::AddSource(&input);
        touch = GameObject::Create("Touch")->AddComponent<SimpleTouchManager>();
    }
    void TearDown() override { Engine::Reset(); }

    ScriptedPointer input;
    SimpleTouchManager* touch = nullptr;
};

const Vector3 O{};
const Vector3 A{100.0f, 200.0f};
const Vector3 B{130.0f, 180.0f};
const Vector3 C{90.0f, 260.0f};

TEST_P(SimpleTouchManagerTest, FollowsTheBitTableFrameByFrame) {
    const Case& c = GetParam();
    for (size_t f = 0; f < c.steps.size(); ++f) {
        const Step& s = c.steps[f];
        if (s.clearBefore) touch->Clear();
        input.down = s.down;
        input.pointer = s.pointer;
        Engine::Frame(1.0f / 60.0f);
        touch->ManagedUpdate();
        SCOPED_TRACE(std::string(c.name) + ", frame " + std::to_string(f));
        EXPECT_EQ(Bits(*touch), s.bits);
        EXPECT_EQ(touch->GetPosition(), s.position);
        EXPECT_EQ(touch->GetPositionDelta(), s.delta);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SimpleTouchManagerTest,
    ::testing::Values(
        // A press: trigger with zero delta, held frames give the movement, release keeps the last state.
        Case{"press_drag_release",
             {{false, A, "---", O, O},
              {true, A, "PT-", A, O},
              {true, B, "P--", B, B - A},
              {true, B, "P--", B, O},
              {true, C, "P--", C, C - B},
              {false, A, "--R", C, C - B},
              {false, B, "---", C, C - B}}},
        // Up for exactly one frame between presses: the second press never triggers.
        Case{"press_after_release_frame",
             {{true, A, "PT-", A, O},
              {false, A, "--R", A, O},
              {true, B, "P--", B, B - A},
              {true, C, "P--", C, C - B},
              {false, C, "--R", C, C - B},
              {false, C, "---", C, C - B},
              {true, A, "PT-", A, O}}},
        // Clear while held: the next frame is a fresh trigger, re-sampled, with zero delta.
        Case{"clear_while_held",
             {{true, A, "PT-", A, O},
              {true, B, "P--", B, B - A},
              {true, C, "PT-", C, O, true},
              {true, C, "P--", C, O}}},
        // Clear in a release frame forgets it, so an immediate press triggers after all.
        Case{"clear_in_release_frame",
             {{true, A, "PT-", A, O}, {false, A, "--R", A, O}, {true, B, "PT-", B, O, true}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
