#pragma once
// The registry of live views: gives the visible ones their per-frame call and offers the back key to
// them, most recently shown first, until one consumes it. One instance for the whole run.
#include <list>
#include <vector>

class ViewBehaviour;

class ViewController {
public:
    static ViewController& Instance();

    void Initialize() {}
    void AddManagedView(ViewBehaviour* view);
    void RemoveManagedView(ViewBehaviour* view);
    void AddVisibleView(ViewBehaviour* view);
    void RemoveVisibleView(ViewBehaviour* view);
    // Once per frame, last of the application's services.
    void ManagedUpdate();
    void CallBackButtonEvent();

    const std::list<ViewBehaviour*>& managedViews() const { return _managedViews; }
    const std::list<ViewBehaviour*>& visibleViews() const { return _visibleViews; }

private:
    ViewController() = default;
    bool IsVisibleListed(const ViewBehaviour* view) const;
    std::list<ViewBehaviour*> _managedViews;
    std::list<ViewBehaviour*> _visibleViews;
    std::vector<ViewBehaviour*> _walk;  // snapshot of the visible list while it is being walked
};
