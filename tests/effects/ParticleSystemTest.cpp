/*
 * Checks a particle system's life from Play to its own stop, with drawing on and off, and its
 * manual stepping through Simulate. The fixture sets up one system with 12 particles of short,
 * varied lifetimes. Tests move time either with Engine::Frame or with Simulate, then compare the
 * system's state and clock with the sprite objects under it.
 */
#include <gtest/gtest.h>

#include "platform/app/Application.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

namespace {

constexpr float Dt = 1.0f / 60.0f;

class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        obj = GameObject::Create("Sparks");
        ps = obj->AddComponent<ParticleSystem>();
        ps->emitCount = 12;
        // At 60 frames a second these lifetimes span about 12 to 24 frames, well under the
        // 100-frame caps in the loops below.
        ps->lifetimeMin = 0.2f;
        ps->lifetimeMax = 0.4f;
    }
    void TearDown() override { Engine::Reset(); }

    // Looks at direct children only and asks for a SpriteRenderer, so a child object without one
    // is not counted as a particle.
    int VisibleParticles() const {
        int n = 0;
        for (Transform* t : obj->transform()->children())
            if (t->gameObject()->activeInHierarchy() && t->gameObject()->GetComponent<SpriteRenderer>()) ++n;
        return n;
    }

    GameObject* obj = nullptr;
    ParticleSystem* ps = nullptr;
};

TEST_F(ParticleSystemTest, OneBurstShowsEveryParticleAndStopsByItselfWhenTheLastDies) {
    EXPECT_EQ(VisibleParticles(), 0);
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(VisibleParticles(), 12);
    int frames = 0;
    while (ps->IsPlaying() && frames < 100) {
        Engine::Frame(Dt);
        ++frames;
    }
    EXPECT_GE(static_cast<float>(frames) * Dt, ps->lifetimeMin);
    // One extra frame is allowed because time moves in whole steps: the last particle may pass its
    // end partway through a frame.
    EXPECT_LE(static_cast<float>(frames) * Dt, ps->lifetimeMax + Dt);
    EXPECT_EQ(VisibleParticles(), 0);

    // Played again, it re-uses the particles it made.
    int children = obj->transform()->childCount();
    ps->Play();
    EXPECT_EQ(VisibleParticles(), 12);
    EXPECT_EQ(obj->transform()->childCount(), children);
}

TEST_F(ParticleSystemTest, WithoutDrawingParticlesHaveNoObjectsButLiveAsLong) {
    Application::SetDrawing(false);
    GameObject* undrawnObj = GameObject::Create("UndrawnSparks");
    ParticleSystem* undrawn = undrawnObj->AddComponent<ParticleSystem>();
    // The settings must match the drawn system's, or the two could not be compared frame by frame.
    undrawn->emitCount = ps->emitCount;
    undrawn->lifetimeMin = ps->lifetimeMin;
    undrawn->lifetimeMax = ps->lifetimeMax;
    ps->Play();
    undrawn->Play();
    EXPECT_EQ(undrawnObj->transform()->childCount(), 0);
    // Same draws, same lives: both systems count down and stop in the same frame.
    for (int frame = 0; frame < 100 && (ps->IsPlaying() || undrawn->IsPlaying()); ++frame) {
        // Compared before the frame is stepped, so the state straight after Play is covered too.
        ASSERT_EQ(undrawn->aliveCount(), ps->aliveCount()) << "frame " << frame;
        ASSERT_EQ(undrawn->IsPlaying(), ps->IsPlaying()) << "frame " << frame;
        Engine::Frame(Dt);
    }
    EXPECT_FALSE(undrawn->IsPlaying());
    Application::SetDrawing(true);
}

TEST_F(ParticleSystemTest, StopHidesEverythingAndSimulateOnlyRestartsWhenAsked) {
    ps->Play();
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(VisibleParticles(), 0);

    // The last argument asks for a restart; without it a stopped system stays stopped.
    ps->Simulate(0.05f, true, false);
    EXPECT_FALSE(ps->IsPlaying());

    ps->Simulate(0.05f, true, true);
    EXPECT_TRUE(ps->IsPlaying());
    // The restart sets the clock to zero and the step is then applied, giving 0.05; the next call,
    // without a restart, adds to it and gives 0.10.
    EXPECT_NEAR(ps->time(), 0.05f, 1e-6f);
    ps->Simulate(0.05f, true, false);
    EXPECT_NEAR(ps->time(), 0.10f, 1e-6f);
}

TEST_F(ParticleSystemTest, SimulateWithChildrenAdvancesTheSystemsBelow) {
    GameObject* childObj = GameObject::Create("Smoke", obj->transform());
    auto* child = childObj->AddComponent<ParticleSystem>();
    // Auto-update is off so that the clocks answer to Simulate alone.
    ps->useAutoUpdate = child->useAutoUpdate = false;
    ps->Play();
    child->Play();
    ps->Simulate(0.1f, false, false);
    EXPECT_EQ(child->time(), 0.0f);
    ps->Simulate(0.1f, true, false);
    // The parent took both steps and reads 0.2, while the child took only the one passed on to
    // children.
    EXPECT_NEAR(ps->time(), 0.2f, 1e-6f);
    EXPECT_NEAR(child->time(), 0.1f, 1e-6f);
}

}  // namespace
