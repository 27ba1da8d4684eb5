#pragma once
// Fades and gates a whole subtree of a canvas: its alpha multiplies every colour below it, and it can
// stop the subtree from taking the pointer (blocksRaycasts) or make its controls non-interactable.
#include "platform/objects/Component.h"

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
