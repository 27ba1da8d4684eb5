// Starting effects and bursting blocks during play must not touch the heap once everything is warm.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "effects/EffectManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/render/MeshBurst.h"
#include "platform/render/MeshRenderer.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr float Dt = 1.0f / 60.0f;

TEST(EffectAllocationTest, EffectsAndBurstsAllocateNothingAfterWarmUp) {
    Engine::Reset();
    long atStart = g_allocations.load();
    GameObject* obj = GameObject::Create("EffectManager");
    auto* manager = obj->AddComponent<EffectManager>();
    manager->Initialize();
    ASSERT_GT(g_allocations.load(), atStart);  // the counter is live: filling the pools allocates
    GameObject* block = GameObject::Create("Block");
    block->AddComponent<MeshRenderer>();
    auto* burst = block->AddComponent<MeshBurst>();

    long during = 0;
    for (int round = 0; round < 2; ++round) {
        long before = g_allocations.load();
        block->SetActive(true);
        burst->SetLifetime(0.6f);
        burst->Burst(block);
        for (int i = 0; i < 4; ++i) manager->CreateImpactEffect(Vector3{static_cast<float>(i), 0.0f, -0.6f});
        manager->CreateBomberEffect(Vector3{});
        manager->CreateBreakParticleEffect(Vector3{});
        during = g_allocations.load() - before;
        // Frames themselves belong to the engine; only the manager's own work is counted here.
        for (int i = 0; i < 90; ++i) {
            Engine::Frame(Dt);
            long b = g_allocations.load();
            manager->ManagedUpdate();
            during += g_allocations.load() - b;
        }
        ASSERT_EQ(manager->activeEffectCount(), 0);
        ASSERT_FALSE(burst->IsBursting());
    }
    EXPECT_EQ(during, 0);  // the second round
    Engine::Reset();
}

}  // namespace
