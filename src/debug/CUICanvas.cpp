/*
 * Draw calls take the pool element at the running counter, fill it in and advance the counter only
 * when there was an element to draw on. LateUpdate then shows as many elements as were drawn,
 * hides the others and zeroes both counters for the next frame.
 */
#include "debug/CUICanvas.h"

#include "debug/CUILabel.h"
#include "debug/CUIPlane.h"
#include "platform/objects/GameObject.h"

namespace {
// Clones a template under `parent` and returns its component; a clone without one is removed again, so
// a broken template cannot pile up objects frame after frame.
template <typename T>
T* CloneElement(const Prefab& prefab, GameObject* parent, Transform* fallbackParent) {
    if (!prefab) return nullptr;
    // Without a parent node the clone hangs directly under the canvas.
    GameObject* clone = Instantiate(prefab, parent ? parent->transform() : fallbackParent);
    if (!clone) return nullptr;
    T* element = clone->GetComponent<T>();
    if (!element) GameObject::Destroy(clone);
    return element;
}

template <typename T>
T* Current(std::vector<WeakRef<T>>& pool, int counter, T* (CUICanvas::*create)(), CUICanvas* canvas) {
    auto index = static_cast<size_t>(counter);
    // The counter grows by at most one per draw and restarts at zero, so it never passes the
    // pool's size and one new slot is enough.
    if (index == pool.size()) pool.emplace_back();
    // A slot whose element was destroyed is refilled in place. If creation fails the slot stays
    // empty and the counter stands still, so the next draw retries it instead of growing the pool.
    if (!pool[index].IsAlive()) pool[index] = WeakRef<T>((canvas->*create)());
    return pool[index].Get();
}

template <typename T>
void ShowFirst(const std::vector<WeakRef<T>>& pool, int count) {
    // After five draws in one frame and three in the next, slots 0 to 2 stay shown and 3 and 4 are
    // hidden.
    for (size_t i = 0; i < pool.size(); ++i) {
        T* element = pool[i].Get();
        if (!element) continue;
        if (static_cast<int>(i) < count)
            element->Show();
        else
            element->Hide();
    }
}
}  // namespace

CUICanvas::CUICanvas() {
    // Reserves slots only; elements are cloned on first use.
    _labels.reserve(LabelDefaultCount);
    _planes.reserve(PlaneDefaultCount);
}

void CUICanvas::Configure(GameObject* planeNode, GameObject* labelNode, Prefab planePrefab,
                          Prefab labelPrefab) {
    _planeNode = planeNode;
    _labelNode = labelNode;
    _cuiPlanePrefab = std::move(planePrefab);
    _cuiLabelPrefab = std::move(labelPrefab);
}

CUIPlane* CUICanvas::CreatePlane() {
    return CloneElement<CUIPlane>(_cuiPlanePrefab, _planeNode, transform());
}
CUILabel* CUICanvas::CreateLabel() {
    return CloneElement<CUILabel>(_cuiLabelPrefab, _labelNode, transform());
}

CUIPlane* CUICanvas::CurrentPlane() { return Current(_planes, _planeCounter, &CUICanvas::CreatePlane, this); }
CUILabel* CUICanvas::CurrentLabel() { return Current(_labels, _labelCounter, &CUICanvas::CreateLabel, this); }

void CUICanvas::DrawPlane(float x, float y, float width, float height, Color color) {
    CUIPlane* plane = CurrentPlane();
    if (!plane) return;
    plane->Draw(x, y, width, height, color);
    ++_planeCounter;
}

void CUICanvas::DrawLabel(float x, float y, Color color, const std::string& text) {
    CUILabel* label = CurrentLabel();
    if (!label) return;
    label->Draw(x, y, color, text);
    ++_labelCounter;
}

void CUICanvas::DrawLabelLine(int x, int y, Color color, const std::string& text) {
    CUILabel* label = CurrentLabel();
    if (!label) return;
    label->DrawLine(x, y, color, text);
    ++_labelCounter;
}

void CUICanvas::LateUpdate() {
    ShowFirst(_labels, _labelCounter);
    ShowFirst(_planes, _planeCounter);
    // Reset only after both pools are updated; a later draw counts for the next frame and starts
    // again at slot 0.
    _labelCounter = 0;
    _planeCounter = 0;
}
