#pragma once
// Pulls the interface panel on its object into the screen's safe area when created: a panel that
// stretches over its whole parent is scaled to the safe area's height and its edges moved by the insets;
// any other panel has its anchors clamped into the safe area. When the screen changes, the panel is put
// back as it was made and fitted again.
#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class RectTransform;

class UISafeAreaBounds : public Component {
public:
    // Fits the panel again when the screen changed since its last fit (a hidden panel is not updated, so
    // a layout that measures it asks first).
    void Refresh();

protected:
    void Awake() override;
    void OnEnable() override { Refresh(); }
    void Update() override { Refresh(); }

private:
    void Fit();

    RectTransform* _rectTransform = nullptr;
    // The panel as it was made, before any fit.
    Vector2 _anchorMin{}, _anchorMax{}, _offsetMin{}, _offsetMax{};
    int _screenGeneration = -1;
};
