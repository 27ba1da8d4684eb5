#include "effects/ParticleForceUpdate.h"

#include <vector>

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/render/ParticleSystem.h"

void ParticleForceUpdate::Awake() {
    _particleSystem = GetComponent<ParticleSystem>();
    if (!_particleSystem) return;
    std::vector<ParticleSystem*> systems;
    gameObject()->GetComponentsInChildren<ParticleSystem>(systems, true);
    for (ParticleSystem* ps : systems) ps->useAutoUpdate = false;
}

void ParticleForceUpdate::Update() {
    if (_particleSystem) _particleSystem->Simulate(Time::unscaledDeltaTime(), true, false);
}
