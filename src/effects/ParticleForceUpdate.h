#pragma once
// Drives its object's particle system on unscaled time, so it keeps moving at real-time speed whatever the
// game's time scale, pause included. While enabled it takes over from the systems' own per-frame advance
// (clears `useAutoUpdate` on the system and on the systems below it) so nothing is advanced twice; once
// disabled it hands them back.
#include "platform/objects/Component.h"

class ParticleSystem;

class ParticleForceUpdate : public Component {
protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void SetAutoUpdate(bool on);

    ParticleSystem* _particleSystem = nullptr;
};
