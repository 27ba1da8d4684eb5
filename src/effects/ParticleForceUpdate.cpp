/*
 * Steps a particle system by hand with unscaled time, switching automatic updates off while
 * enabled and back on when disabled.
 */
#include "effects/ParticleForceUpdate.h"

#include <vector>

#include "platform/objects/GameObject.h"
#include "platform/render/ParticleSystem.h"
#include "platform/time/Time.h"

void ParticleForceUpdate::Awake() { _particleSystem = GetComponent<ParticleSystem>(); }

void ParticleForceUpdate::OnEnable() { SetAutoUpdate(false); }

void ParticleForceUpdate::OnDisable() { SetAutoUpdate(true); }

void ParticleForceUpdate::SetAutoUpdate(bool on) {
    // Without a system of its own, Update drives nothing, so the systems below keep their
    // automatic updates.
    if (!_particleSystem) return;
    // Only on enable and disable, never per frame.
    std::vector<ParticleSystem*> systems;
    gameObject()->GetComponentsInChildren<ParticleSystem>(systems, true);
    for (ParticleSystem* ps : systems) ps->useAutoUpdate = on;
}

void ParticleForceUpdate::Update() {
    if (_particleSystem) _particleSystem->Simulate(Time::unscaledDeltaTime(), true, false);
}
