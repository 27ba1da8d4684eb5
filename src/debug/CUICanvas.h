#pragma once
// An immediate-mode canvas for the debug overlay: every frame, whatever was drawn through DrawPlane and
// DrawLabel is shown and everything else is hidden. Elements come from two pools that only grow, to the
// largest number drawn in one frame, and are reused in place (repositioned, recoloured, re-texted), so
// steady drawing creates nothing.
//
// Coordinates are canvas units (design pixels) from the canvas's top-left, y downwards. The canvas update
// runs in LateUpdate, so what any Update of the frame drew is shown in that frame.
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/objects/Component.h"
#include "platform/objects/Prefab.h"

class CUILabel;
class CUIPlane;
class GameObject;

class CUICanvas : public Component {
public:
    static constexpr int LabelDefaultCount = 256;
    static constexpr int PlaneDefaultCount = 256;

    CUICanvas();

    // Scene set-up: the parents of the elements and the templates they are cloned from (each template
    // carries a CUIPlane or a CUILabel on its root).
    void Configure(GameObject* planeNode, GameObject* labelNode, Prefab planePrefab, Prefab labelPrefab);

    void DrawPlane(float x, float y, float width, float height, Color color);
    void DrawLabel(float x, float y, Color color, const std::string& text);
    void DrawLabelLine(int x, int y, Color color, const std::string& text);

    // The pool element at index counter, created when missing; null when it cannot be made.
    CUIPlane* CurrentPlane();
    CUILabel* CurrentLabel();
    CUIPlane* CreatePlane();
    CUILabel* CreateLabel();

    // The pools, in creation order (an empty slot is one whose element could not be made).
    const std::vector<WeakRef<CUIPlane>>& GetPlanes() const { return _planes; }
    const std::vector<WeakRef<CUILabel>>& GetLabels() const { return _labels; }
    int GetPlaneCounter() const { return _planeCounter; }
    int GetLabelCounter() const { return _labelCounter; }

protected:
    void LateUpdate() override;

private:
    GameObject* _planeNode = nullptr;
    GameObject* _labelNode = nullptr;
    Prefab _cuiPlanePrefab;
    Prefab _cuiLabelPrefab;
    std::vector<WeakRef<CUIPlane>> _planes;
    std::vector<WeakRef<CUILabel>> _labels;
    int _planeCounter = 0;
    int _labelCounter = 0;
};
