#pragma once
// An on/off switch: a click (press and release over it) flips it, and every change is reported to the
// value-changed handlers, setting it from code included (SetIsOnWithoutNotify does not report).
//
// Its optional parts show the state: trackImage takes onColor or offColor, and knobRect (a child of the
// track) sits at the track's right end when on and at its left end when off.
#include <functional>
#include <vector>

#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

class Image;

class Toggle : public Selectable {
public:
    Image* trackImage = nullptr;
    RectTransform* knobRect = nullptr;
    Color onColor{0.31f, 0.76f, 0.78f, 1.0f};
    Color offColor{0.08f, 0.09f, 0.19f, 1.0f};

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    // Flips the switch as a click would (no interactable check, like Button::InvokeClick).
    void InvokeToggle();
    void AddOnValueChanged(std::function<void(bool)> handler) {
        _onValueChanged.push_back(std::move(handler));
    }
    void RemoveAllOnValueChanged() { _onValueChanged.clear(); }
    // Moves the knob and colours the track for the current state; done on every change.
    void UpdateVisuals();

protected:
    void Awake() override { UpdateVisuals(); }
    void OnPointerUp(Vector2 screen, bool click) override;

private:
    void Set(bool on, bool notify);
    bool _isOn = false;
    std::vector<std::function<void(bool)>> _onValueChanged;
};
