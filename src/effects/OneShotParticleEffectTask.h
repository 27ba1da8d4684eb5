#pragma once
// A particle system played once; the task ends in the first frame in which its particles have finished.
#include "effects/EffectTask.h"
#include "platform/math/Math.h"

class ParticleSystem;
class Transform;

class OneShotParticleEffectTask final : public EffectTask {
public:
    // Moves the particle system to the world position `position` and starts it.
    void Play(Vector3 position);
    bool IsPlaying() const;

    void OnUpdate() override;

protected:
    void Awake() override;

private:
    Transform* _transform = nullptr;
    ParticleSystem* _particleSystem = nullptr;
};
