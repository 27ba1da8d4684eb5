#pragma once
// Base of every screen panel of the game (title, about, option, HUD, pause, result).
//
// Lifecycle: a view registers with the ViewController when it is created (Awake) and leaves both of the
// controller's lists when it is disabled or destroyed (OnDisable) -- without OnHide and without clearing
// its visible flag. A derived view that overrides Awake or OnDisable must call the base.
//
//   Show(): false if already visible; else adds itself to the controller's visible list (at the end),
//           sets the flag, then calls OnShow, and answers true.
//   Hide(): false if not visible; else calls OnHide, leaves the visible list, clears the flag, and
//           answers true.
// Both are harmless no-ops when there is nothing to do, so callers call them unconditionally. A view
// shown again after a Hide moves to the end of the visible list; Show on a visible view does not move it.
//
// How the concrete views are written: through ButtonView (services/ButtonView.h), which gives each view
// its `Tag`, its `IListener` with one operation per control that the owning scene implements, its Parts,
// `Initialize(listener)` and `AcceptControl(bool)`; OnShow shows the view's UI element through
// UIElementManager and enables the buttons, OnHide hides it and disables them. Keep the view's object
// outside the element's panel (a hidden panel is deactivated, which would disable the view).
#include "platform/objects/Component.h"

class ViewBehaviour : public Component {
public:
    bool Show();
    bool Hide();
    bool IsVisible() const { return _isVisible; }

    // Called once per frame while visible, in the order the views were shown. Must not show or hide views.
    virtual void OnVisibleUpdate() {}
    // The back key, offered newest visible view first: true when the view consumed it, which ends the
    // walk; false passes it on to the view shown before.
    virtual bool OnBackButtonPressed() { return false; }

protected:
    void Awake() override;
    void OnDisable() override;
    virtual void OnShow() = 0;
    virtual void OnHide() = 0;

private:
    bool _isVisible = false;
};
