#pragma once
// A panel that the UI element manager shows and hides by (category, name), with a short animation on
// unscaled time (so a pause menu still animates while the game's time stands still): showing activates
// the object and fades it in from 0 while it grows from showScale to full size (about its pivot, with a
// slight overshoot); hiding fades and shrinks it, then deactivates the object. While it is hiding it takes
// no pointer. A hide during a show (or the reverse) turns the animation round from where it is.
//
// An element built active hides itself at the start of its first frame unless it was shown or hidden
// before then (nothing of it is drawn in between). Its alpha goes through a CanvasGroup on the same
// object (added when missing) and its scale through RectTransform::displayScale.
//
// Keep the views that show an element on an object outside the element's panel: a deactivated panel
// disables everything under it.
#include <string>

#include "platform/objects/Component.h"

class CanvasGroup;
class RectTransform;

class UIElement : public Component {
public:
    UIElement() = default;
    // Registers at once, so an element built inactive can be shown by name before it ever woke.
    UIElement(std::string category, std::string elementName);
    ~UIElement() override;

    std::string category;
    std::string elementName;
    bool hideOnStart = true;
    float showDuration = 0.2f;
    float hideDuration = 0.15f;
    float showScale = 0.92f;

    void Show(bool immediate = false);
    void Hide(bool immediate = false);
    // Shown or showing.
    bool IsShown() const;
    bool IsAnimating() const { return _direction != 0; }
    float progress() const { return _progress; }  // 0 hidden .. 1 fully shown

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Apply();
    CanvasGroup* Group();
    float _progress = 1.0f;
    int _direction = 0;     // +1 showing, -1 hiding
    bool _touched = false;  // shown or hidden by someone: the first-frame hide must not undo it
    bool _registered = false;
};
