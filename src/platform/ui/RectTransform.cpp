/*
 * Turns anchors, pivot, offsets and scales into a local rectangle and its mapping to screen
 * pixels. Nothing is cached: a query climbs through ComputeParent to the layout root and applies
 * ComputeLayout at each level on the way back, so a changed field shows in the next query and the
 * cost grows with depth. The public getters and SetScreenPosition share these steps.
 */
#include "platform/ui/RectTransform.h"

#include "platform/objects/GameObject.h"
#include "platform/ui/Canvas.h"

Rect UIMapping::Apply(Rect r) const {
    // Two opposite corners are enough without rotation, but a negative scale swaps them. With ox =
    // 200 and sx = -1, x from -50 to 50 maps to 250 and 150, which gives x0 = 150 and width 100.
    Vector2 a = Apply(Vector2{r.x, r.y});
    Vector2 b = Apply(Vector2{r.x + r.width, r.y + r.height});
    float x0 = a.x < b.x ? a.x : b.x, x1 = a.x < b.x ? b.x : a.x;
    float y0 = a.y < b.y ? a.y : b.y, y1 = a.y < b.y ? b.y : a.y;
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::offsetMin() const {
    return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
    return {anchoredPosition.x + sizeDelta.x * (1.0f - pivot.x),
            anchoredPosition.y + sizeDelta.y * (1.0f - pivot.y)};
}

void RectTransform::SetOffsetMin(Vector2 v) {
    // The corner's shift is taken out of the size and shared with the pivot. Position 10, size
    // 100, pivot 0.5 spans -40 to 60; setting the minimum to -20 gives d = 20, size 80, position
    // 20, and the maximum is still 60.
    Vector2 d = v - offsetMin();
    sizeDelta = sizeDelta - d;
    anchoredPosition = anchoredPosition + Vector2{d.x * (1.0f - pivot.x), d.y * (1.0f - pivot.y)};
}

void RectTransform::SetOffsetMax(Vector2 v) {
    Vector2 d = v - offsetMax();
    sizeDelta = sizeDelta + d;
    anchoredPosition = anchoredPosition + Vector2{d.x * pivot.x, d.y * pivot.y};
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    // Each setter keeps the other corner, so the earlier size and position do not matter. Right
    // and top are insets, hence the minus signs.
    SetOffsetMin({left, bottom});
    SetOffsetMax({-right, -top});
}

void RectTransform::Place(Vector2 anchorAndPivot, Vector2 position, Vector2 size) {
    anchorMin = anchorMax = pivot = anchorAndPivot;
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::ComputeLayout(const Rect& pr, const UIMapping& pm, Rect& outRect,
                                  UIMapping& outMap) const {
    float ax0 = pr.x + pr.width * anchorMin.x, ax1 = pr.x + pr.width * anchorMax.x;
    float ay0 = pr.y + pr.height * anchorMin.y, ay1 = pr.y + pr.height * anchorMax.y;
    // Anchors 0 and 1 in a parent 750 wide with a sizeDelta of -20 give a width of 730.
    float w = ax1 - ax0 + sizeDelta.x;
    float h = ay1 - ay0 + sizeDelta.y;
    Vector3 lp = transform()->localPosition();
    Vector3 ls = transform()->localScale();
    float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x + lp.x;
    float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y + lp.y;
    // The pivot is placed with the parent's mapping alone. The object's own scales enter just
    // outMap.sx and outMap.sy, so scaling does not move the pivot.
    outMap.ox = pm.ox + px * pm.sx;
    outMap.oy = pm.oy + py * pm.sy;
    outMap.sx = pm.sx * ls.x * displayScale.x;
    outMap.sy = pm.sy * ls.y * displayScale.y;
    outRect = {-pivot.x * w, -pivot.y * h, w, h};
}

// The layout root is the nearest object with a Canvas, or the top of the chain of RectTransforms.
void RectTransform::ComputeParent(Rect& parentRect, UIMapping& parentMap) const {
    // A parent without a RectTransform also ends the climb, and the object is then laid out
    // directly in the root.
    Transform* p = transform()->parent();
    RectTransform* prt = p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
    Canvas* pc = p ? p->gameObject()->GetComponent<Canvas>() : nullptr;
    if (prt && !pc) {
        Rect gr;
        UIMapping gm;
        prt->ComputeParent(gr, gm);
        prt->ComputeLayout(gr, gm, parentRect, parentMap);
        return;
    }
    Canvas::RootLayout(parentRect, parentMap);
}

// A canvas is laid out as a root; any other rectangle inside its parent's.
void RectTransform::ComputeOwn(Rect& outRect, UIMapping& outMap) const {
    if (GetComponent<Canvas>()) {
        Canvas::RootLayout(outRect, outMap);
        return;
    }
    Rect pr;
    UIMapping pm;
    ComputeParent(pr, pm);
    ComputeLayout(pr, pm, outRect, outMap);
}

Rect RectTransform::rect() const {
    Rect r;
    UIMapping m;
    ComputeOwn(r, m);
    return r;
}

UIMapping RectTransform::GetScreenMapping() const {
    Rect r;
    UIMapping m;
    ComputeOwn(r, m);
    return m;
}

Rect RectTransform::GetScreenRect() const {
    Rect r;
    UIMapping m;
    ComputeOwn(r, m);
    return m.Apply(r);
}

void RectTransform::SetScreenPosition(Vector2 screenPixel) {
    if (GetComponent<Canvas>()) return;
    Rect pr, r;
    UIMapping pm, m;
    ComputeParent(pr, pm);
    ComputeLayout(pr, pm, r, m);
    // A parent scale of zero has no inverse, so the position is left as it is.
    if (pm.sx == 0.0f || pm.sy == 0.0f) return;
    // The remaining pixel gap is added in parent units, 30 pixels at scale 1.5 being 20 units, so
    // any localPosition displacement is already accounted for.
    anchoredPosition.x += (screenPixel.x - m.ox) / pm.sx;
    anchoredPosition.y += (screenPixel.y - m.oy) / pm.sy;
}
