#pragma once
// Base of every short-lived effect drawn from a pool. The effect manager starts a task (Initialize), calls
// OnUpdate once per frame while it runs and hands its object back to the pool once it is no longer active.
#include "platform/objects/Component.h"

class EffectTask : public Component {
public:
    // Marks the task running and lets the kind prepare itself.
    void Initialize() {
        _active = true;
        OnCreate();
    }
    void Kill() { _active = false; }
    bool IsActive() const { return _active; }

    virtual void OnCreate() {}
    virtual void OnUpdate() {}

private:
    bool _active = false;
};
