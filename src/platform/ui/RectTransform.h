#pragma once
// The anchored layout rectangle of a UI object, in the parent's units (design pixels under a Canvas).
//
//  - anchorMin / anchorMax: corners of the anchor box in the parent's rectangle, normalised 0..1.
//  - pivot: the point of the rectangle (normalised 0..1) that anchoredPosition places and that scaling
//    is about.
//  - anchoredPosition: the pivot's distance from its reference point inside the anchor box.
//  - sizeDelta: the rectangle's size minus the anchor box's size (the plain size for point anchors).
//  - offsetMin / offsetMax: the distances of the lower-left and upper-right corners from their anchors;
//    setting them changes sizeDelta and anchoredPosition and leaves the other corner where it was.
//
// The object's Transform supplies the rest: localScale scales the rectangle and everything under it
// about the pivot, and localPosition (x, y) is an extra displacement of the pivot on top of the anchored
// place (zero unless code nudges the control, as slide-in animations do). Rotation is not applied to UI.
// displayScale is a second scale about the pivot that only the UI animations write (element show/hide,
// button press), so that they never fight with code that owns localScale.
#include "platform/math/Math.h"
#include "platform/objects/Component.h"

// Maps a node's local units to screen pixels: screen = origin + local * scale (no rotation).
struct UIMapping {
    float ox = 0.0f, oy = 0.0f;
    float sx = 1.0f, sy = 1.0f;
    Vector2 Apply(Vector2 p) const { return {ox + p.x * sx, oy + p.y * sy}; }
    // The screen rectangle covered by a local rectangle (normalised when a scale is negative).
    Rect Apply(Rect r) const;
};

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100.0f, 100.0f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 displayScale{1.0f, 1.0f};

    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent with the given insets (left, bottom, right, top) from its edges.
    void Stretch(float left = 0.0f, float bottom = 0.0f, float right = 0.0f, float top = 0.0f);
    // A fixed-size rectangle: anchor point and pivot in one, placed at `position` from the anchor.
    void Place(Vector2 anchorAndPivot, Vector2 position, Vector2 size);

    // The rectangle in its own local units, with the pivot at the origin.
    Rect rect() const;
    // Where it is on the screen, in pixels from the bottom-left.
    Rect GetScreenRect() const;
    // The mapping of this node's local units to screen pixels (pivot at local origin).
    UIMapping GetScreenMapping() const;
    // Moves the rectangle (through anchoredPosition) so that its pivot lands on a screen pixel position,
    // e.g. a score pop-up placed where a world point projects.
    void SetScreenPosition(Vector2 screenPixel);

    // Layout of a child within its parent: the parent's local rectangle and mapping in, the child's out.
    void ComputeLayout(const Rect& parentRect, const UIMapping& parentMap, Rect& outRect,
                       UIMapping& outMap) const;

private:
    void ComputeParent(Rect& parentRect, UIMapping& parentMap) const;
    void ComputeOwn(Rect& outRect, UIMapping& outMap) const;
};
