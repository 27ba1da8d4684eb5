#pragma once
// Base of the drawn UI pieces (Image, Text). A graphic draws into its object's screen rectangle; a
// raycast target also takes the pointer there, so it blocks whatever lies below it even when it is not
// a control itself (a dialog's backdrop, the fade cover).
#include "platform/math/Math.h"
#include "platform/objects/Component.h"
#include "platform/ui/RectTransform.h"

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    // Called by the canvas with the object's screen rectangle and mapping, and the colour factor of the
    // groups and controls above it (alpha of fades, tint of a pressed or disabled button).
    virtual void DrawAt(const Rect& screenRect, const UIMapping& map, Color factor) = 0;

    static Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
};
