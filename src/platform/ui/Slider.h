#pragma once
// A horizontal slider from minValue (left) to maxValue (right). Pressing it puts the value under the
// pointer (keeping the grab offset when the press lands on the handle) and dragging follows the pointer;
// every change of value is reported to the value-changed handlers, setting it from code included
// (SetValueWithoutNotify does not report).
//
// Its parts are optional RectTransforms under it: fillRect, stretched from the left to the value, and
// handleRect, centred on the value; the handle's parent is the area the handle slides in (the slider's
// own rectangle when there is no handle).
#include <functional>
#include <vector>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

class Slider : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    RectTransform* fillRect = nullptr;
    RectTransform* handleRect = nullptr;

    float value() const { return _value; }
    void SetValue(float v) { Set(v, true); }
    void SetValueWithoutNotify(float v) { Set(v, false); }
    float normalizedValue() const;
    void AddOnValueChanged(std::function<void(float)> handler) {
        _onValueChanged.push_back(std::move(handler));
    }
    void RemoveAllOnValueChanged() { _onValueChanged.clear(); }
    // Moves the fill and handle to the value; done on every change.
    void UpdateVisuals();

protected:
    void Awake() override { UpdateVisuals(); }
    void OnPointerDown(Vector2 screen) override;
    void OnDrag(Vector2 screen) override;

private:
    void Set(float v, bool notify);
    void DragTo(Vector2 screen);
    float _value = 0.0f;
    float _grabOffset = 0.0f;  // screen pixels between the pointer and the handle's centre
    std::vector<std::function<void(float)>> _onValueChanged;
};
