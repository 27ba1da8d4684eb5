#pragma once
// The root of a UI tree, drawn in screen space (a ScreenDrawable: canvases draw in increasing drawOrder,
// above the world).
//
// Scaling: the tree is laid out in design pixels on a 750 x 1334 reference and the reference is fitted
// inside the screen, whole: a screen narrower than the design keeps the design width and gains height,
// a wider one keeps the design height and gains width. The root rectangle is therefore the screen's
// visible size in design pixels (750 x 1624 on 1125 x 2436, 750.375 x 1334 on 1080 x 1920), one scale
// for both axes, min(W / 750, H / 1334) screen pixels per design pixel, and the origin at the screen's
// bottom-left. Anchoring to the root's edges follows the real screen's edges.
//
// Drawing walks the tree depth first, parent before children, siblings in order, the components of an
// object in order; inactive objects and disabled graphics are skipped. The pointer goes to the topmost
// raycast target in that same order (see Selectable). A child object carrying its own Canvas is a root
// of its own and is skipped by its parent. Give overlapping canvases distinct drawOrders.
#include "platform/math/Math.h"
#include "platform/render/ScreenDrawable.h"
#include "platform/ui/RectTransform.h"

class GameObject;
class Selectable;

class Canvas : public ScreenDrawable {
public:
    static constexpr float ReferenceWidth = 750.0f;
    static constexpr float ReferenceHeight = 1334.0f;

    // The root rectangle (design pixels, origin bottom-left) and its mapping to screen pixels, for a
    // screen of w x h pixels; without arguments, for the current Screen.
    static void RootLayout(Rect& rect, UIMapping& map);
    static void RootLayout(int w, int h, Rect& rect, UIMapping& map);

    void DrawScreen() override;

    // The topmost raycast target under a screen point over all active canvases: the object hit, or null.
    static GameObject* RaycastObject(Vector2 screenPoint);
    // The control that would take a press at a screen point (the nearest enabled control on or above the
    // object hit, interactable or not), or null.
    static Selectable* RaycastSelectable(Vector2 screenPoint);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

// Passes pointer 0 to the controls, once per frame (the first active canvas to update does it).
class UIEventSystem {
public:
    static void Process();
    // The control that the held pointer pressed, or null.
    static Selectable* pressed();
};
