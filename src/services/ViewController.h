#pragma once
// The registry of live views: gives the visible ones their per-frame call and offers the back key to
// them, most recently shown first, until one consumes it. One instance for the whole run.
#include <cstdint>
#include <list>
#include <vector>

#include "platform/app/Application.h"
#include "platform/input/Input.h"

class ViewBehaviour;

class ViewController {
public:
    static ViewController& Instance();

    void Initialize() {}
    void AddManagedView(ViewBehaviour* view);
    void RemoveManagedView(ViewBehaviour* view);
    void AddVisibleView(ViewBehaviour* view);
    void RemoveVisibleView(ViewBehaviour* view);
    // Once per frame, last of the application's services: OnVisibleUpdate on every visible view in the
    // order they were shown, then, if the back key went down this frame, CallBackButtonEvent -- unless a
    // full-screen ad is in front, whose own close key it is.
    void ManagedUpdate();
    // Offers the back key to the visible views, most recently shown first, until one consumes it.
    void CallBackButtonEvent();
    // The back key: Escape on Android (the system back button arrives as it), Backspace elsewhere.
    static KeyCode BackKey(RuntimePlatform platform) {
        return platform == RuntimePlatform::Android ? KeyCode::Escape : KeyCode::Backspace;
    }

    const std::list<ViewBehaviour*>& GetManagedViews() const { return _managedViews; }
    const std::list<ViewBehaviour*>& GetVisibleViews() const { return _visibleViews; }
    // Grows whenever a view is shown or hidden, so a reader can keep what it made of the list.
    uint64_t GetVisibleChanges() const { return _visibleChanges; }

private:
    ViewController() = default;
    bool IsVisibleListed(const ViewBehaviour* view) const;
    std::list<ViewBehaviour*> _managedViews;
    std::list<ViewBehaviour*> _visibleViews;
    std::vector<ViewBehaviour*> _walk;  // snapshot of the visible list while it is being walked
    uint64_t _visibleChanges = 0;
    uint64_t _walkChanges = ~uint64_t{0};  // the list as it stood when `_walk` was taken
};
