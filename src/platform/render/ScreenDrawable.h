#pragma once
// A component that draws in screen space after the world: UI canvases, the fade cover, the debug overlay.
// The renderer calls DrawScreen on every active, enabled one, in increasing drawOrder (ties: scene order).
#include "platform/objects/Component.h"

class ScreenDrawable : public Component {
public:
    int drawOrder = 0;
    virtual void DrawScreen() = 0;
};
