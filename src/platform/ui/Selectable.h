#pragma once
// Base of the controls that take the pointer (Button, Slider).
//
// The canvases pass pointer 0 to them once per frame: a press goes to the topmost raycast target under
// the pointer (in draw order, across canvases by drawOrder); the nearest control on that object or above
// it takes the press if it is interactable, otherwise the press is swallowed. A control takes part only
// while it is active and enabled (a disabled component ignores the pointer and keeps its look); with
// interactable false it shows its disabled look and ignores the pointer.
//
// The look is a colour factor on the control's whole subtree: normal, pressed (held with the pointer
// still over it) or disabled.
#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class Selectable : public Component {
public:
    bool interactable = true;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.8f, 0.8f, 0.8f, 0.4f};
    // The control a keyboard's or a game controller's first key lands on among those it can reach (a
    // screen's main action); without one, the first in reading order.
    bool focusFirst = false;

    // Interactable, active and enabled, and no CanvasGroup above it switches interaction off.
    bool IsInteractable() const;
    // Held down by the pointer that pressed it, and the pointer is still over it.
    bool IsPressed() const { return _pressed && _pointerInside; }
    Color CurrentTint() const;

protected:
    friend class UIEventSystem;
    virtual void OnPointerDown(Vector2 /*screen*/) {}
    virtual void OnDrag(Vector2 /*screen*/) {}
    // `click`: the pointer was released over this control, which is still interactable.
    virtual void OnPointerUp(Vector2 /*screen*/, bool /*click*/) {}
    void OnDisable() override {
        _pressed = false;
        _pointerInside = false;
    }

    bool _pressed = false;
    bool _pointerInside = false;
};
