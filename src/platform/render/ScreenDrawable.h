#pragma once
// A component that draws in screen space after the world: UI canvases, the fade cover, the debug overlay.
// The renderer calls DrawScreen on every active, enabled one, in increasing drawOrder (ties: scene order).
#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class ScreenDrawable : public Component {
public:
    static constexpr int MaxCover = 4;
    int drawOrder = 0;
    virtual void DrawScreen() = 0;
    // The rectangles (Screen pixels, as Draw2D takes them) that the coming DrawScreen paints in opaque
    // colours from edge to edge, into `rects`; how many (at most MaxCover). Asked before the world is
    // drawn: what the world would paint there is left out. Only the drawables drawn first are asked, up
    // to the first that covers nothing, so no other DrawScreen can switch one off before its turn.
    virtual int OpaqueCover(Rect* rects) const {
        (void)rects;
        return 0;
    }
};
