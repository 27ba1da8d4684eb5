#pragma once
// Base of every screen panel of the game (title, about, option, HUD, pause, result). A view registers
// with the ViewController when it is created and leaves it when disabled or destroyed (without OnHide
// and without clearing its visible flag). Show and Hide are no-ops answering false when there is nothing
// to do, so callers call them unconditionally.
#include "platform/Component.h"

class ViewBehaviour : public Component {
public:
    bool Show();
    bool Hide();
    bool IsVisible() const { return _isVisible; }

    // Called once per frame while visible. Must not show or hide views.
    virtual void OnVisibleUpdate() {}
    // True when the view consumed the back key.
    virtual bool OnBackButtonPressed() { return false; }

protected:
    void Awake() override;
    void OnDisable() override;
    virtual void OnShow() = 0;
    virtual void OnHide() = 0;

private:
    bool _isVisible = false;
};
