#include "services/SimpleTouchManager.h"

#include "platform/input/Input.h"

void SimpleTouchManager::Awake() {
    if (!AwakePersistent()) return;
}

void SimpleTouchManager::ManagedUpdate() {
    const int32_t now = Input::GetMouseButton(0) ? 1 : 0;
    const int32_t prevPush = _bitPush;
    const int32_t prevRelease = _bitRelease;
    _bitPush = now;
    // A press right after a release frame is not a new trigger; readers that act only on a trigger
    // ignore that whole press.
    _bitTrigger = now & (now ^ prevPush ^ prevRelease);
    _bitRelease = prevPush & ~now & 1;
    if (_bitTrigger != 0) _touchPosition = Input::mousePosition();
    if (_bitPush >= 1) {
        const Vector3 p = Input::mousePosition();
        _touchPositionDelta = p - _touchPosition;
        _touchPosition = p;
    }
}
