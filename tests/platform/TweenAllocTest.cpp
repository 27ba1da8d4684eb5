// Steady play must not touch the heap: after a warm-up, frames that create and run tweens and sequences
// allocate nothing.
#include <gtest/gtest.h>

#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Tween.h"
#include "support/AllocationCounter.h"

namespace {
// Starts a few tweens of every kind each frame, the way pieces and the HUD do during a round.
class Animator : public Component {
public:
    float f = 0.0f;
    int i = 0;
    Vector3 v{};
    Color c{};
    int completions = 0;

protected:
    void Update() override {
        Tweens::To([this] { return f; }, [this](float x) { f = x; }, 1.0f, 0.2f)->SetEase(Ease::OutBack);
        Tweens::To([this] { return c; }, [this](Color x) { c = x; }, Color::white(), 0.1f)->SetUpdate(true);
        Tweens::CreateSequence()
            ->Append(Tweens::To([this] { return v; }, [this](Vector3 x) { v = x; }, Vector3{1, 2, 3}, 0.05f))
            ->Append(Tweens::To([this] { return i; }, [this](int x) { i = x; }, 10, 0.05f))
            ->AppendCallback([this] { ++completions; })
            ->OnComplete([this] { ++completions; });
    }
};
}  // namespace

TEST(Allocation, FramesThatCreateAndRunTweensAllocateNothingAfterWarmUp) {
    Engine::Reset();
    SceneManager::Register("Play", [](Scene&) { GameObject::Create("animator")->AddComponent<Animator>(); });
    SceneManager::LoadScene("Play");
    GameObject::DontDestroyOnLoad(GameObject::Create("service")->AddComponent<Animator>()->gameObject());
    for (int k = 0; k < 120; ++k) Engine::Frame(1.0f / 60.0f);

    AllocationCounter::Start();
    for (int k = 0; k < 240; ++k) Engine::Frame(1.0f / 60.0f);
    EXPECT_EQ(AllocationCounter::Stop(), 0);
    EXPECT_GT(Tweens::ActiveCount(), 0);
    Engine::Reset();
    SceneManager::Reset(true);
}
