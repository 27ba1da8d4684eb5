/*
 * Effects start through the three Create calls: each rents an object from its pool, adds the
 * object's task to the running list and plays it at the given position. ManagedUpdate then steps
 * the list and returns ended tasks' objects, which frees them for the next rent. Until Initialize
 * has made the pools, the Create calls do nothing.
 */
#include "effects/EffectManager.h"

#include "effects/BombEffectTask.h"
#include "effects/EffectPrefabs.h"
#include "effects/EffectTask.h"
#include "effects/ObjectPool.h"
#include "effects/OneShotParticleEffectTask.h"
#include "platform/objects/GameObject.h"

namespace {
constexpr float ImpactDuration = 0.75f;
constexpr float BomberDuration = 0.85f;
}  // namespace

EffectManager::EffectManager()
    : _bombEffectPrefab(EffectPrefabs::BombEffect()), _breakParticlePrefab(EffectPrefabs::BreakParticle()) {
    // Room for every pooled effect running at once, so the list never grows during play.
    _activeEffectTasks.reserve(2 * PoolCount);
}

void EffectManager::Initialize() {
    _bombEffectPool = gameObject()->AddComponent<ObjectPool>();
    _bombEffectPool->CreatePool(_bombEffectPrefab, transform(), PoolCount);
    _breakParticlePool = gameObject()->AddComponent<ObjectPool>();
    _breakParticlePool->CreatePool(_breakParticlePrefab, transform(), PoolCount);
}

void EffectManager::ManagedUpdate() {
    size_t i = 0;
    while (i < _activeEffectTasks.size()) {
        EffectTask* task = _activeEffectTasks[i].Get();
        if (task) task->OnUpdate();
        if (task && task->IsActive()) {
            ++i;
            continue;
        }
        // An ended task (or one whose object was destroyed) leaves the list; its object goes back to the
        // pool.
        if (task) ObjectPool::Return(task->gameObject());
        // Erasing keeps the others in start order and moves the next task into slot i, so i must
        // not advance here or that task would miss its frame.
        _activeEffectTasks.erase(_activeEffectTasks.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

EffectTask* EffectManager::CreateEffectTask(ObjectPool* pool) {
    if (!pool) return nullptr;
    GameObject* obj = pool->Rent();
    if (!obj) return nullptr;
    EffectTask* task = obj->GetComponent<EffectTask>();
    if (!task) {
        // Rent has already activated the object; left active, it would count as in use for good.
        ObjectPool::Return(obj);
        return nullptr;
    }
    // Marks the task active before it joins the list; an inactive one would be dropped by the next
    // ManagedUpdate.
    task->Initialize();
    _activeEffectTasks.emplace_back(task);
    return task;
}

void EffectManager::CreateImpactEffect(Vector3 position) {
    if (auto* bomb = dynamic_cast<BombEffectTask*>(CreateEffectTask(_bombEffectPool)))
        bomb->Play(BombEffectTask::Mode::Impact, position, ImpactDuration);
}

void EffectManager::CreateBomberEffect(Vector3 position) {
    if (auto* bomb = dynamic_cast<BombEffectTask*>(CreateEffectTask(_bombEffectPool)))
        bomb->Play(BombEffectTask::Mode::Bomber, position, BomberDuration);
}

// Unlike the sprite effects, this position is in world space.
void EffectManager::CreateBreakParticleEffect(Vector3 position) {
    if (auto* particle = dynamic_cast<OneShotParticleEffectTask*>(CreateEffectTask(_breakParticlePool)))
        particle->Play(position);
}
