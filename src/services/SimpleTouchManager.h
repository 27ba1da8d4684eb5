#pragma once
// Turns pointer 0 into one per-frame state that every reader in the frame sees alike: held, pressed this
// frame, released this frame, position and movement since the last frame.
#include <cstdint>

#include "platform/math/Math.h"
#include "services/SingletonComponent.h"

class SimpleTouchManager : public SingletonComponent<SimpleTouchManager> {
public:
    // Samples the pointer; called once per frame by the frame driver.
    void ManagedUpdate();

    bool IsPush() const { return _bitPush > 0; }
    bool IsTrigger() const { return _bitTrigger > 0; }
    bool IsRelease() const { return _bitRelease > 0; }
    Vector3 GetPosition() const { return _touchPosition; }
    Vector3 GetPositionDelta() const { return _touchPositionDelta; }
    // Forgets the previous frame's bits: a pointer still held at the next update counts as a new press.
    void Clear() {
        _bitPush = 0;
        _bitTrigger = 0;
        _bitRelease = 0;
    }

protected:
    void Awake() override;

private:
    int32_t _bitPush = 0;
    int32_t _bitTrigger = 0;
    int32_t _bitRelease = 0;
    Vector3 _touchPosition{};
    Vector3 _touchPositionDelta{};
};
