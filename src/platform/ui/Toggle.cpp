#include "platform/ui/Toggle.h"

#include "platform/io/Trace.h"
#include "platform/objects/GameObject.h"
#include "platform/ui/Image.h"

void Toggle::Set(bool on, bool notify) {
    if (on == _isOn) return;
    _isOn = on;
    UpdateVisuals();
    if (!notify) return;
    // Index loop: a handler may add handlers; copies keep the running one alive if it clears the list.
    for (size_t i = 0; i < _onValueChanged.size(); ++i) {
        auto handler = _onValueChanged[i];
        if (handler) handler(_isOn);
    }
}

void Toggle::InvokeToggle() {
    if (Trace::enabled()) Trace::Write("ui_toggle", {{"object", gameObject()->name()}, {"on", !_isOn}});
    SetIsOn(!_isOn);
}

void Toggle::OnPointerUp(Vector2, bool click) {
    if (click) InvokeToggle();
}

void Toggle::UpdateVisuals() {
    if (trackImage) trackImage->color = _isOn ? onColor : offColor;
    if (knobRect) knobRect->anchorMin.x = knobRect->anchorMax.x = _isOn ? 1.0f : 0.0f;
}
