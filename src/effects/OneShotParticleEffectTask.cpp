/*
 * Plays a burst and polls it each frame, ending the task once it stops.
 */
#include "effects/OneShotParticleEffectTask.h"

#include "platform/objects/GameObject.h"
#include "platform/render/ParticleSystem.h"

void OneShotParticleEffectTask::Awake() {
    _transform = transform();
    _particleSystem = GetComponent<ParticleSystem>();
}

void OneShotParticleEffectTask::Play(Vector3 position) {
    if (!_particleSystem) return;
    _particleSystem->transform()->SetPosition(position);
    _particleSystem->Play();
}

bool OneShotParticleEffectTask::IsPlaying() const { return _particleSystem && _particleSystem->IsPlaying(); }

void OneShotParticleEffectTask::OnUpdate() {
    // Also ends a task without a particle system, since IsPlaying is then false.
    if (!IsPlaying()) Kill();
}
