#pragma once
// Drives its object's particle system on unscaled time, so it keeps moving at real-time speed whatever the
// game's time scale, pause included. It takes over from the system's own per-frame advance (clears
// `useAutoUpdate` on the system and on the systems below it) so nothing is advanced twice.
#include "platform/Component.h"

class ParticleSystem;

class ParticleForceUpdate : public Component {
protected:
    void Awake() override;
    void Update() override;

private:
    ParticleSystem* _particleSystem = nullptr;
};
