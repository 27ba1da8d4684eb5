#include "services/ViewController.h"

#include <algorithm>

#include "platform/services/AdsService.h"
#include "services/ViewBehaviour.h"

ViewController& ViewController::Instance() {
    // Never destroyed: views may leave the lists while the program's statics are going away.
    static auto* instance = new ViewController();
    return *instance;
}

void ViewController::AddManagedView(ViewBehaviour* view) {
    if (std::find(_managedViews.begin(), _managedViews.end(), view) == _managedViews.end())
        _managedViews.push_back(view);
}

void ViewController::RemoveManagedView(ViewBehaviour* view) {
    auto it = std::find(_managedViews.begin(), _managedViews.end(), view);
    if (it != _managedViews.end()) _managedViews.erase(it);
}

void ViewController::AddVisibleView(ViewBehaviour* view) {
    if (std::find(_visibleViews.begin(), _visibleViews.end(), view) != _visibleViews.end()) return;
    _visibleViews.push_back(view);
    ++_visibleChanges;
}

void ViewController::RemoveVisibleView(ViewBehaviour* view) {
    if (_visibleViews.remove(view) > 0) ++_visibleChanges;
}

bool ViewController::IsVisibleListed(const ViewBehaviour* view) const {
    return std::find(_visibleViews.begin(), _visibleViews.end(), view) != _visibleViews.end();
}

void ViewController::ManagedUpdate() {
    // Walk a snapshot, skipping views that left the list meanwhile, so a view that breaks the no-show/hide
    // rule cannot pull the list from under the walk.
    // Most frames the list is the one walked last time.
    if (_walkChanges != _visibleChanges) {
        _walk.assign(_visibleViews.begin(), _visibleViews.end());
        _walkChanges = _visibleChanges;
    }
    for (ViewBehaviour* v : _walk)
        if (_walkChanges == _visibleChanges || IsVisibleListed(v)) v->OnVisibleUpdate();
    // The back key that closes a full-screen ad is the ad's, not the views'.
    // A game controller's B is the back key too.
    const bool back = Input::GetKeyDown(BackKey(Application::platform())) || Input::GetKeyDown(KeyCode::PadB);
    if (back && !AdsServices::InputTaken()) CallBackButtonEvent();
}

void ViewController::CallBackButtonEvent() {
    // A consumer usually shows and hides views; a decliner may too. The snapshot keeps the walk sound.
    _walk.assign(_visibleViews.begin(), _visibleViews.end());
    _walkChanges = _visibleChanges;
    for (size_t i = _walk.size(); i-- > 0;) {
        ViewBehaviour* v = _walk[i];
        if (_walkChanges != _visibleChanges && !IsVisibleListed(v)) continue;
        if (v->OnBackButtonPressed()) return;
    }
}
