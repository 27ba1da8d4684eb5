/*
 * Converts between a value and positions on the screen. Pointer input goes through DragTo to Set,
 * which stores the value, moves the parts and then calls the handlers, so a handler sees the
 * slider already updated.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/objects/GameObject.h"

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    return Mathf::Clamp01((_value - minValue) / (maxValue - minValue));
}

void Slider::Set(float v, bool notify) {
    // The limits may be reversed, such as 10 to 0, so they are sorted before clamping.
    float lo = minValue < maxValue ? minValue : maxValue, hi = minValue < maxValue ? maxValue : minValue;
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    if (v == _value) return;
    _value = v;
    UpdateVisuals();
    if (!notify) return;
    for (size_t i = 0; i < _onValueChanged.size(); ++i) {
        // The copy keeps a running handler alive if it clears the list, and the index survives
        // additions.
        auto handler = _onValueChanged[i];
        if (handler) handler(_value);
    }
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    if (fillRect) {
        fillRect->anchorMin.x = 0.0f;
        fillRect->anchorMax.x = t;
    }
    if (handleRect) handleRect->anchorMin.x = handleRect->anchorMax.x = t;
}

void Slider::OnPointerDown(Vector2 screen) {
    _grabOffset = 0.0f;
    if (handleRect) {
        Rect h = handleRect->GetScreenRect();
        // Grabbing a handle centred at 200 from 206 stores 6, so the handle does not jump to the
        // pointer.
        if (h.Contains(screen)) _grabOffset = screen.x - (h.x + h.width * 0.5f);
    }
    DragTo(screen);
}

void Slider::OnDrag(Vector2 screen) { DragTo(screen); }

void Slider::DragTo(Vector2 screen) {
    if (!IsInteractable()) return;
    RectTransform* area = nullptr;
    if (handleRect && handleRect->transform()->parent())
        area = handleRect->transform()->parent()->gameObject()->GetComponent<RectTransform>();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Rect r = area->GetScreenRect();
    if (r.width <= 0.0f) return;
    float t = Mathf::Clamp01((screen.x - _grabOffset - r.x) / r.width);
    SetValue(minValue + (maxValue - minValue) * t);
}
