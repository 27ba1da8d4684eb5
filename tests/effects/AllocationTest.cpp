// Steady play must not touch the heap: once the pools are warm, whole frames in which blocks burst and
// sprite and particle effects start, run and end allocate nothing.
#include <gtest/gtest.h>

#include <vector>

#include "effects/EffectManager.h"
#include "effects/ParticleForceUpdate.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/MeshBurst.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "support/AllocationCounter.h"

namespace {

constexpr float Dt = 1.0f / 60.0f;

// Plays like a round: every few frames a few blocks break (impact or bomb, with a burst), an occasional
// particle effect starts, and broken blocks come back once their fragments are gone.
class BreakDriver : public Component {
public:
    EffectManager* manager = nullptr;
    std::vector<MeshBurst*> blocks;
    std::vector<ParticleSystem*> realTime;

protected:
    void Start() override { manager->Initialize(); }
    void Update() override {
        ++_frame;
        if (_frame % 6 == 0) {
            for (int k = 0; k < 3; ++k) {
                MeshBurst* b = blocks[static_cast<size_t>(_next++ % static_cast<int>(blocks.size()))];
                if (!b->gameObject()->activeSelf()) continue;
                Vector3 at = b->transform()->localPosition();
                if (k == 0 && _frame % 4 == 0)
                    manager->CreateBomberEffect(at);
                else
                    manager->CreateImpactEffect(at);
                b->SetLifetime(0.6f);
                b->Burst();
            }
            if (_frame % 30 == 0) {
                manager->CreateBreakParticleEffect(Vector3{});
                for (ParticleSystem* ps : realTime) ps->Play();
            }
        }
        for (MeshBurst* b : blocks)
            if (!b->gameObject()->activeSelf() && !b->IsBursting()) b->gameObject()->SetActive(true);
        manager->ManagedUpdate();
    }

private:
    int _frame = 0;
    int _next = 0;
};

TEST(EffectAllocationTest, FramesThatBurstBlocksAndRunEffectsAllocateNothingOnceWarm) {
    Engine::Reset();
    AllocationCounter::Start();
    SceneManager::Register("Game", [](Scene&) {
        GameObject* board = GameObject::Create("Board");
        auto* manager =
            GameObject::Create("EffectManager", board->transform())->AddComponent<EffectManager>();
        auto* driver = GameObject::Create("Driver")->AddComponent<BreakDriver>();
        driver->manager = manager;
        for (int i = 0; i < 42; ++i) {
            GameObject* block = GameObject::Create("View", board->transform());
            block->transform()->SetLocalPosition(
                Vector3{static_cast<float>(i % 6), static_cast<float>(i / 6), 0.0f});
            block->AddComponent<MeshRenderer>();
            driver->blocks.push_back(block->AddComponent<MeshBurst>());
        }
        // A real-time particle system, as a paused scene would keep moving.
        GameObject* sparks = GameObject::Create("Sparks");
        driver->realTime.push_back(sparks->AddComponent<ParticleSystem>());
        driver->realTime.push_back(
            GameObject::Create("Smoke", sparks->transform())->AddComponent<ParticleSystem>());
        sparks->AddComponent<ParticleForceUpdate>();
    });
    SceneManager::LoadScene("Game");
    Engine::Frame(Dt);
    ASSERT_GT(AllocationCounter::Stop(), 0);  // the counter is live: building the scene allocates

    for (int k = 0; k < 240; ++k) Engine::Frame(Dt);  // warm-up: every kind of effect has run and ended
    AllocationCounter::Start();
    for (int k = 0; k < 600; ++k) Engine::Frame(Dt);
    EXPECT_EQ(AllocationCounter::Stop(), 0);
    EXPECT_GT(EffectManager::Instance()->GetActiveEffectCount(), 0);  // effects were running meanwhile
    Engine::Reset();
    SceneManager::Reset(true);
}

}  // namespace
