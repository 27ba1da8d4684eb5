/*
 * Eases a scale towards its pressed or resting value each frame and hands it to the RectTransform,
 * starting again from full size after a disable.
 */
#include "platform/ui/UIButtonEffect.h"

#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

void UIButtonEffect::Update() {
    // Looked up again only when the object's components changed: every frame was two searches.
    if (_componentSet != gameObject()->componentSet()) {
        _button = GetComponent<Selectable>();
        _rect = GetComponent<RectTransform>();
        _componentSet = gameObject()->componentSet();
    }
    Selectable* button = _button;
    RectTransform* rt = _rect;
    if (!rt) return;
    float target = button && button->IsPressed() ? pressedScale : 1.0f;
    float k = Time::unscaledDeltaTime() * speed;
    // The step is capped at the whole remaining distance, so a long frame lands on the target
    // rather than past it; at speed 24 that starts near 0.042 s.
    _scale += (target - _scale) * (k > 1.0f ? 1.0f : k);
    rt->displayScale = {_scale, _scale};
}

void UIButtonEffect::OnDisable() {
    _scale = 1.0f;
    if (auto* rt = GetComponent<RectTransform>()) rt->displayScale = {1.0f, 1.0f};
}
