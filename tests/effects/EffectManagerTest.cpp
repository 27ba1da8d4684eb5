/*
 * Checks how burst and particle effects are rented from two pools, run and handed back. An
 * effect's task ends by itself, through its tween or its particles, but its object stays rented
 * until the manager's next update sees the ended task. The first group of tests drives the engine
 * and the manager by hand, always in that order, and can therefore look at the state between the
 * two. The second group loads a real scene in which a component drives the manager, to check what
 * happens on a reload and when the caller disappears.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "effects/BombEffectTask.h"
#include "effects/EffectManager.h"
#include "effects/EffectTask.h"
#include "effects/GeneratedArt.h"
#include "effects/ObjectPool.h"
#include "effects/OneShotParticleEffectTask.h"
#include "effects/ParticleForceUpdate.h"
#include "platform/objects/Engine.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"

namespace {

// Frame counts below turn into seconds through this step: 60 frames are one second, so the 0.75 s
// effect takes 45 frames.
constexpr float Dt = 1.0f / 60.0f;

class EffectManagerTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Reset(); }
    void TearDown() override { Engine::Reset(); }

    // The manager as the game scene uses it; `configure` may replace the templates before Initialize.
    EffectManager* MakeManager(const std::function<void(EffectManager&)>& configure = {}) {
        // The manager is moved off the origin on purpose: a local and a world position then
        // differ, and the tests can tell which of them an effect uses.
        GameObject* obj = GameObject::Create("EffectManager");
        obj->transform()->SetLocalPosition(Vector3{-2.0f, -3.0f, 0.0f});
        manager = obj->AddComponent<EffectManager>();
        // Templates have to be replaced at this point, because Initialize fills the pools from
        // them.
        if (configure) configure(*manager);
        manager->Initialize();
        return manager;
    }
    // One game frame: the engine (tweens, particles), then the manager as the scene drives it.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Engine::Frame(Dt);
            manager->ManagedUpdate();
        }
    }
    // The pool hands out its first free object, so index 0 is the first effect started and index 1
    // the second while the first is still running.
    GameObject* Sprite(int i) const {
        return manager->GetBombEffectPool()->GetObjects()[static_cast<size_t>(i)];
    }
    GameObject* Particle(int i) const {
        return manager->GetBreakParticlePool()->GetObjects()[static_cast<size_t>(i)];
    }

    EffectManager* manager = nullptr;
};

TEST_F(EffectManagerTest, InitializeFillsBothPoolsUnderTheManager) {
    MakeManager();
    EXPECT_EQ(EffectManager::Instance(), manager);
    // The objects are created up front, inactive and as children of the manager, which is why an
    // effect's local position is relative to it.
    for (ObjectPool* pool : {manager->GetBombEffectPool(), manager->GetBreakParticlePool()}) {
        ASSERT_NE(pool, nullptr);
        ASSERT_EQ(pool->GetObjects().size(), 42u);
        for (GameObject* o : pool->GetObjects()) {
            EXPECT_FALSE(o->activeSelf());
            EXPECT_EQ(o->transform()->parent(), manager->transform());
        }
    }
    EXPECT_NE(Sprite(0)->GetComponent<BombEffectTask>(), nullptr);
    EXPECT_NE(Particle(0)->GetComponent<OneShotParticleEffectTask>(), nullptr);
}

TEST_F(EffectManagerTest, TwoImpactsInOneFrameUseTwoObjectsEndTogetherAndReturnAtTheNextUpdate) {
    MakeManager();
    manager->CreateImpactEffect(Vector3{1.0f, 2.0f, -0.6f});
    manager->CreateImpactEffect(Vector3{3.0f, 4.0f, -0.6f});
    auto* a = Sprite(0)->GetComponent<BombEffectTask>();
    auto* b = Sprite(1)->GetComponent<BombEffectTask>();
    ASSERT_TRUE(a->IsActive());
    ASSERT_TRUE(b->IsActive());
    EXPECT_FALSE(Sprite(2)->activeSelf());
    EXPECT_EQ(Sprite(0)->transform()->localPosition(),
              (Vector3{1.0f, 2.0f, -0.6f}));  // manager's local space
    EXPECT_EQ(Sprite(1)->transform()->localPosition(), (Vector3{3.0f, 4.0f, -0.6f}));

    int frames = 0;
    // Only the engine runs here; the manager's update is held back so that the gap between the end
    // of an effect and its return can be seen. The limit of 200 frames turns a tween that never
    // ends into a failed test instead of a hang.
    while (a->IsActive() && frames < 200) {
        Engine::Frame(Dt);
        ++frames;
        EXPECT_EQ(a->IsActive(), b->IsActive()) << "frame " << frames;
    }
    EXPECT_FALSE(b->IsActive());
    // Ended from the tween's completion: still rented until the manager sees it.
    EXPECT_TRUE(Sprite(0)->activeSelf());
    EXPECT_TRUE(Sprite(1)->activeSelf());
    // The count still includes tasks that have ended, until the manager's update removes them.
    EXPECT_EQ(manager->GetActiveEffectCount(), 2);

    manager->ManagedUpdate();
    EXPECT_FALSE(Sprite(0)->activeSelf());
    EXPECT_FALSE(Sprite(1)->activeSelf());
    EXPECT_EQ(manager->GetActiveEffectCount(), 0);
}

// Size does not simply follow the ratio. It is 1 at ratio 0.5 and 1.5 at the end, where a straight
// line would give 0.75 halfway. Opacity does follow it, falling from 1 through 0.5 to 0.
TEST_F(EffectManagerTest, ImpactIsAtFullSizeAndHalfFadedWhenItsEasedRatioIsOneHalf) {
    MakeManager();
    manager->CreateImpactEffect(Vector3{});
    Transform* tr = Sprite(0)->transform();
    auto* sr = Sprite(0)->GetComponent<SpriteRenderer>();
    EXPECT_EQ(tr->localScale(), (Vector3{0.0f, 0.0f, 0.0f}));  // hidden until the tween's first step
    EXPECT_EQ(sr->color, Color::white());

    // OutQuad reaches 0.5 at t = 1 - sqrt(0.5) of its duration: about 0.22 s of 0.75 s.
    const float half = 0.75f * (1.0f - std::sqrt(0.5f));
    // A single long frame lands exactly on the wanted moment, which fixed steps of 1/60 s would
    // miss. OutQuad is 1 - (1 - t)^2, and t = 0.293 gives 0.5.
    Engine::Frame(half);
    EXPECT_NEAR(tr->localScale().x, 1.0f, 1e-4f);
    EXPECT_NEAR(tr->localScale().y, 1.0f, 1e-4f);
    // Depth goes straight from 0 to 1 at the first step; only width and height grow.
    EXPECT_EQ(tr->localScale().z, 1.0f);
    EXPECT_NEAR(sr->color.a, 0.5f, 1e-4f);
    EXPECT_EQ(sr->color.r, 1.0f);
}

TEST_F(EffectManagerTest, BomberAndImpactDifferInSpriteAndDuration) {
    struct Case {
        const char* name;
        void (*create)(EffectManager&);
        void (*other)(EffectManager&);
        // The global qualifier is needed because the fixture's Sprite method hides the type of the
        // same name inside the test body.
        const ::Sprite* sprite;
        float duration;
    };
    // Neither lambda captures anything, so both convert to the plain function pointers in the
    // table.
    auto impact = [](EffectManager& m) { m.CreateImpactEffect(Vector3{}); };
    auto bomber = [](EffectManager& m) { m.CreateBomberEffect(Vector3{}); };
    const Case cases[] = {
        {"impact", impact, bomber, GeneratedArt::ImpactSprite(), 0.75f},
        {"bomber", bomber, impact, GeneratedArt::BomberSprite(), 0.85f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        MakeManager();
        // A pool object that showed the other look first must switch.
        c.other(*manager);
        // One second is longer than either effect, so the object is back in the pool and the
        // effect under test rents the same one again.
        Step(60);
        ASSERT_EQ(manager->GetActiveEffectCount(), 0);

        c.create(*manager);
        auto* task = Sprite(0)->GetComponent<BombEffectTask>();
        EXPECT_EQ(Sprite(0)->GetComponent<SpriteRenderer>()->sprite, c.sprite);
        int frames = 0;
        // The manager is not updated in this loop, so the object is still rented when its final
        // look is checked.
        while (task->IsActive() && frames < 200) {
            Engine::Frame(Dt);
            ++frames;
        }
        // The durations are 45 and 51 frames. A tolerance of one and a half frames absorbs
        // rounding and still tells them apart.
        EXPECT_NEAR(static_cast<float>(frames) * Dt, c.duration, 1.5f * Dt);
        // Its last step is the end value: one and a half times the size, transparent.
        EXPECT_EQ(Sprite(0)->transform()->localScale(), (Vector3{1.5f, 1.5f, 1.0f}));
        EXPECT_EQ(Sprite(0)->GetComponent<SpriteRenderer>()->color.a, 0.0f);
    }
}

TEST_F(EffectManagerTest, SpriteEffectStandsStillAtTimeScaleZero) {
    MakeManager();
    manager->CreateImpactEffect(Vector3{});
    Step(5);
    Vector3 scale = Sprite(0)->transform()->localScale();
    Time::SetTimeScale(0.0f);
    // Two seconds of real time would finish the effect if it ran on unscaled time. Exact equality
    // is right here, since no step may change the scale.
    Step(120);
    EXPECT_EQ(Sprite(0)->transform()->localScale(), scale);
    EXPECT_EQ(manager->GetActiveEffectCount(), 1);
    Time::SetTimeScale(1.0f);
    Step(60);
    EXPECT_EQ(manager->GetActiveEffectCount(), 0);
}

TEST_F(EffectManagerTest, KilledTweensLeaveTheSpriteEffectStuckOnItsPoolObject) {
    MakeManager();
    manager->CreateBomberEffect(Vector3{});
    Step(10);
    Vector3 frozen = Sprite(0)->transform()->localScale();
    // Killing a tween does not count as completing it, and completion is what ends the task. The
    // effect therefore stays active for the next five seconds and its object is not returned.
    Tweens::KillAll();
    Step(300);
    EXPECT_TRUE(Sprite(0)->GetComponent<BombEffectTask>()->IsActive());
    EXPECT_TRUE(Sprite(0)->activeSelf());
    EXPECT_EQ(Sprite(0)->transform()->localScale(), frozen);
    EXPECT_EQ(manager->GetActiveEffectCount(), 1);

    // The stuck object stays taken; the next effect comes from the next one.
    manager->CreateImpactEffect(Vector3{});
    EXPECT_TRUE(Sprite(1)->activeSelf());
    EXPECT_EQ(manager->GetActiveEffectCount(), 2);
}

// An unsuitable template must not crash the manager. The two cases differ in what is left behind:
// without a task there is nothing to track, while a foreign task is tracked and holds its object.
TEST_F(EffectManagerTest, TemplatesWithoutTheExpectedTaskGiveNoEffect) {
    struct Case {
        const char* name;
        Prefab prefab;
        int running;       // tasks left in the list
        bool objectInUse;  // the pool object stays rented
    };
    const Case cases[] = {
        // No task at all: the object goes straight back.
        {"no task", Prefab{"Plain", [](GameObject&) {}}, 0, false},
        // A task of another kind is started but never played, and never ends by itself.
        {"other kind", Prefab{"Other", [](GameObject& g) { g.AddComponent<EffectTask>(); }}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        // The template is set inside the callback because the pool is built from it right
        // afterwards.
        MakeManager([&](EffectManager& m) { m.SetBombEffectPrefab(c.prefab); });
        manager->CreateImpactEffect(Vector3{});
        Step(120);
        EXPECT_EQ(manager->GetActiveEffectCount(), c.running);
        EXPECT_EQ(Sprite(0)->activeSelf(), c.objectInUse);
    }
}

TEST_F(EffectManagerTest, OneShotParticleEndsInTheFrameItsParticlesFinish) {
    MakeManager();
    manager->CreateBreakParticleEffect(Vector3{0.5f, 1.5f, -1.0f});
    auto* task = Particle(0)->GetComponent<OneShotParticleEffectTask>();
    auto* ps = Particle(0)->GetComponent<ParticleSystem>();
    ASSERT_TRUE(task->IsPlaying());
    // Particles exist straight after the call, before a frame has run. Otherwise the first update
    // could take the effect for finished.
    EXPECT_GT(ps->aliveCount(), 0);
    Vector3 p = ps->transform()->position();
    // Had the position been taken as local to the manager, x and y would both come out as -1.5.
    EXPECT_NEAR(p.x, 0.5f, 1e-5f);  // a world position, unlike the sprite effects
    EXPECT_NEAR(p.y, 1.5f, 1e-5f);
    EXPECT_NEAR(p.z, -1.0f, 1e-5f);

    int frames = 0;
    while (frames < 200) {
        Engine::Frame(Dt);
        ++frames;
        // Sampled between the engine's frame and the manager's update, so it is the very state the
        // manager decides on.
        bool playing = ps->IsPlaying();
        manager->ManagedUpdate();
        // Running while its particles live; returned by the very update that sees them finished.
        ASSERT_EQ(Particle(0)->activeSelf(), playing) << "frame " << frames;
        if (!playing) break;
    }
    // The last particle dies somewhere between the shortest and the longest lifetime. Two frames
    // are allowed on top for stepping.
    EXPECT_LE(static_cast<float>(frames) * Dt, ps->lifetimeMax + 2.0f * Dt);
    EXPECT_GE(static_cast<float>(frames) * Dt, ps->lifetimeMin);
    EXPECT_EQ(manager->GetActiveEffectCount(), 0);
}

TEST_F(EffectManagerTest, ParticleTaskWithoutParticleSystemEndsAtOnce) {
    MakeManager([](EffectManager& m) {
        // ParticleForceUpdate is on the template as well, so it too has to cope with an object
        // that has no particle system.
        m.SetBreakParticlePrefab(Prefab{"Bare", [](GameObject& g) {
                                            g.AddComponent<OneShotParticleEffectTask>();
                                            g.AddComponent<ParticleForceUpdate>();
                                        }});
    });
    manager->CreateBreakParticleEffect(Vector3{});
    // The task is counted even though nothing plays; the update in Step is what finds it finished
    // and returns the object.
    EXPECT_EQ(manager->GetActiveEffectCount(), 1);
    EXPECT_FALSE(Particle(0)->GetComponent<OneShotParticleEffectTask>()->IsPlaying());
    Step();
    EXPECT_EQ(manager->GetActiveEffectCount(), 0);
    EXPECT_FALSE(Particle(0)->activeSelf());
}

// Ten frames advance a system by 10 * Dt of real time, whatever the scale. If the engine and the
// component both advanced it at scale 1, the time would be 20 * Dt. With the component disabled at
// scale 0.5 it falls back to 5 * Dt.
TEST_F(EffectManagerTest, ParticleForceUpdateDrivesParticlesOnRealTimeOnlyWhileEnabled) {
    struct Case {
        const char* name;
        float timeScale;
        bool forced;
        bool forceDisabled;
        float expected;  // particle time after ten frames
    };
    const Case cases[] = {
        {"scaled, paused", 0.0f, false, false, 0.0f},
        {"forced, paused", 0.0f, true, false, 10.0f * Dt},
        {"forced, running: once per frame, not twice", 1.0f, true, false, 10.0f * Dt},
        {"forced but disabled: back on scaled time", 0.5f, true, true, 5.0f * Dt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Reset();
        GameObject* obj = GameObject::Create("Sparks");
        auto* ps = obj->AddComponent<ParticleSystem>();
        // Five seconds is far beyond the ten frames, so the systems are still playing when they
        // are checked.
        ps->lifetimeMin = ps->lifetimeMax = 5.0f;
        // The child has no force component of its own, so its time shows whether the one on the
        // parent also drives systems below it.
        auto* child = GameObject::Create("Smoke", obj->transform())->AddComponent<ParticleSystem>();
        child->lifetimeMin = child->lifetimeMax = 5.0f;
        if (c.forced) {
            auto* force = obj->AddComponent<ParticleForceUpdate>();
            if (c.forceDisabled) force->SetEnabled(false);
        }
        ps->Play();
        child->Play();
        Time::SetTimeScale(c.timeScale);
        for (int i = 0; i < 10; ++i) Engine::Frame(Dt);
        EXPECT_NEAR(ps->time(), c.expected, 1e-4f);
        EXPECT_NEAR(child->time(), c.expected, 1e-4f);
        EXPECT_TRUE(ps->IsPlaying());
    }
}

// The game scene's controller as far as effects go: Initialize at its start, ManagedUpdate every frame.
class EffectsOwner : public Component {
public:
    // Has to be set before the first frame, since Start uses it without a check; the scene builder
    // does so right after adding the component.
    EffectManager* manager = nullptr;

protected:
    void Start() override { manager->Initialize(); }
    void Update() override { manager->ManagedUpdate(); }
};

// Starts one impact from its own frame step and then goes away, as a piece's caller may.
class OneShotCaller : public Component {
protected:
    // Creates the effect and destroys its own object in one update. The effect lives on a pool
    // object under the manager, so it does not depend on the caller.
    void Update() override {
        EffectManager::Instance()->CreateImpactEffect(Vector3{});
        GameObject::Destroy(gameObject());
    }
};

class EffectSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        SceneManager::Register("Game", [](Scene&) {
            auto* manager = GameObject::Create("EffectManager")->AddComponent<EffectManager>();
            GameObject::Create("GameScene")->AddComponent<EffectsOwner>()->manager = manager;
        });
        SceneManager::LoadScene("Game");
        // The first frame lets the loaded scene start, after which the manager instance and its
        // pools are ready for the tests.
        Engine::Frame(Dt);
    }
    void TearDown() override {
        Engine::Reset();
        SceneManager::Reset(true);
    }
    // Looks the manager up on each call instead of keeping it, because loading the scene again
    // replaces both the manager and its pool.
    static GameObject* SpriteObject(int i) {
        return EffectManager::Instance()->GetBombEffectPool()->GetObjects()[static_cast<size_t>(i)];
    }
};

TEST_F(EffectSceneTest, EffectsEndWithTheSceneAndTheNextSceneBringsFreshPools) {
    // A weak reference, because the manager is expected to be destroyed by the reload and a raw
    // pointer could not show that.
    WeakRef<EffectManager> first(EffectManager::Instance());
    ASSERT_TRUE(first.IsAlive());
    EXPECT_NE(first.Get()->gameObject()->scene(), SceneManager::PersistentScene());
    first.Get()->CreateBomberEffect(Vector3{});
    first.Get()->CreateImpactEffect(Vector3{});
    // Ten frames are about 0.17 s, so both effects are in mid-flight when the scene is loaded
    // again.
    for (int i = 0; i < 10; ++i) Engine::Frame(Dt);
    ASSERT_EQ(first.Get()->GetActiveEffectCount(), 2);

    SceneManager::LoadScene("Game");  // a retry
    for (int i = 0; i < 3; ++i) Engine::Frame(Dt);
    EXPECT_FALSE(first.IsAlive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);  // no tween left writing into the old scene's effects
    EffectManager* second = EffectManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetActiveEffectCount(), 0);
    ASSERT_EQ(second->GetBombEffectPool()->GetObjects().size(), 42u);
    for (GameObject* o : second->GetBombEffectPool()->GetObjects()) EXPECT_FALSE(o->activeSelf());
}

TEST_F(EffectSceneTest, EffectOutlivesTheComponentThatStartedIt) {
    GameObject::Create("Caller")->AddComponent<OneShotCaller>();
    Engine::Frame(Dt);
    ASSERT_TRUE(SpriteObject(0)->activeSelf());
    // Starts at one because the frame that ran the caller has already passed.
    int frames = 1;
    while (SpriteObject(0)->activeSelf() && frames < 120) {
        Engine::Frame(Dt);
        ++frames;
    }
    // 0.75 s of tween, then handed back by the manager's next update.
    EXPECT_NEAR(static_cast<float>(frames) * Dt, 0.75f, 2.5f * Dt);
    // Returning an object does not reset its scale, so the end value can still be read and proves
    // that the tween ran to completion.
    EXPECT_EQ(SpriteObject(0)->transform()->localScale(), (Vector3{1.5f, 1.5f, 1.0f}));
}

}  // namespace
