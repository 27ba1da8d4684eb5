#pragma once
// Pulls the interface panel on its object into the screen's safe area, once, when created: a panel that
// stretches over its whole parent is scaled to the safe area's height and its edges moved by the insets;
// any other panel has its anchors clamped into the safe area.
#include "platform/objects/Component.h"

class RectTransform;

class UISafeAreaBounds : public Component {
protected:
    void Awake() override;

private:
    RectTransform* _rectTransform = nullptr;
};
