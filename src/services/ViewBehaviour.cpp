/*
 * Keeps a view's visible flag and its places in the controller's lists in step, with the derived
 * hooks called in between.
 */
#include "services/ViewBehaviour.h"

#include "platform/io/Trace.h"
#include "platform/objects/GameObject.h"
#include "services/ViewController.h"

void ViewBehaviour::Awake() { ViewController::Instance().AddManagedView(this); }

void ViewBehaviour::OnDisable() {
    ViewController::Instance().RemoveVisibleView(this);
    ViewController::Instance().RemoveManagedView(this);
}

bool ViewBehaviour::Show() {
    if (_isVisible) return false;
    ViewController::Instance().AddVisibleView(this);
    // Set before OnShow, so a nested Show returns false instead of recursing.
    _isVisible = true;
    if (Trace::enabled()) Trace::Write("view", {{"name", gameObject()->name()}, {"shown", true}});
    OnShow();
    return true;
}

bool ViewBehaviour::Hide() {
    if (!_isVisible) return false;
    // During OnHide the view still counts as visible.
    OnHide();
    ViewController::Instance().RemoveVisibleView(this);
    _isVisible = false;
    if (Trace::enabled()) Trace::Write("view", {{"name", gameObject()->name()}, {"shown", false}});
    return true;
}
