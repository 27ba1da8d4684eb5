#pragma once
// Owns the pools of sprite and particle effects and the list of running effects. It lives in the game
// scene: the scene calls Initialize once when it starts and ManagedUpdate once per frame after the board.
// Sprite effects are placed in the manager's local space, so its object is expected to share the board's
// frame.
#include <utility>
#include <vector>

#include "platform/math/Math.h"
#include "platform/objects/Component.h"
#include "platform/objects/Prefab.h"
#include "rules/PuzzleConst.h"
#include "services/SingletonComponent.h"

class EffectTask;
class ObjectPool;

class EffectManager : public SingletonComponent<EffectManager> {
public:
    // Copies made in advance per pool: one per board cell, so a whole board can break at once.
    static constexpr int PoolCount = PuzzleConst::CellNum;

    EffectManager();

    // The templates, set by the scene before Initialize; they default to the game's own effects.
    void SetBombEffectPrefab(Prefab prefab) { _bombEffectPrefab = std::move(prefab); }
    void SetBreakParticlePrefab(Prefab prefab) { _breakParticlePrefab = std::move(prefab); }

    // Adds and fills both pools under the manager's own transform.
    void Initialize();
    // One frame of every running effect; ended effects go back to their pools.
    void ManagedUpdate();

    void CreateImpactEffect(Vector3 position);
    void CreateBomberEffect(Vector3 position);
    void CreateBreakParticleEffect(Vector3 position);

    ObjectPool* GetBombEffectPool() const { return _bombEffectPool; }
    ObjectPool* GetBreakParticlePool() const { return _breakParticlePool; }
    int GetActiveEffectCount() const { return static_cast<int>(_activeEffectTasks.size()); }

private:
    // Rents an object and starts its task; null when the pool gives nothing or the object has no task.
    EffectTask* CreateEffectTask(ObjectPool* pool);

    Prefab _bombEffectPrefab;
    Prefab _breakParticlePrefab;
    ObjectPool* _bombEffectPool = nullptr;
    ObjectPool* _breakParticlePool = nullptr;
    // Running effects in start order. Kept in reserved storage so starting an effect allocates nothing.
    std::vector<WeakRef<EffectTask>> _activeEffectTasks;
};
