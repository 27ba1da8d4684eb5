/*
 * Assembles the debug manager's object tree inside one scene batch, then wires it up: the canvas
 * receives the two parents and the two templates, and the manager receives the canvas. A template
 * is a prefab holding a function that fills in the object it is given, so nothing of a plane or
 * label is built until the prefab is used.
 */
#include "scenes/DebugOverlayPrefab.h"

#include "debug/CUICanvas.h"
#include "debug/CUILabel.h"
#include "debug/CUIPlane.h"
#include "debug/DebugMacro.h"
#include "debug/DebugManager.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Prefab.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace {
// Anchor y runs upwards, so the top edge is 1.
constexpr Vector2 TopLeft{0.0f, 1.0f};
// Glyphs of this size are about one character cell wide in the default face.
constexpr float LabelFontSize = 18.0f;
constexpr float LabelWidth = 1000.0f;

// Both anchors coincide, so sizeDelta is the rectangle's full size, and positions are measured
// from the parent's top-left corner to its own.
RectTransform* TopLeftRect(GameObject& o, Vector2 size) {
    auto* rt = o.AddComponent<RectTransform>();
    rt->SetAnchors(TopLeft, TopLeft);
    rt->pivot = TopLeft;
    rt->sizeDelta = size;
    return rt;
}
}  // namespace

namespace DebugOverlayPrefab {

Prefab PlaneTemplate() {
    return Prefab{"CUIPlane", [](GameObject& o) {
                      TopLeftRect(o, {0.0f, 0.0f});
                      // The canvas lies above everything else, so an image that took pointers
                      // would keep presses from the UI beneath it.
                      o.AddComponent<Image>()->raycastTarget = false;
                      o.AddComponent<CUIPlane>();
                  }};
}

Prefab LabelTemplate() {
    return Prefab{"CUILabel", [](GameObject& o) {
                      // One cell high plus the line offset above and below, the text centred in it.
                      TopLeftRect(o, {LabelWidth, static_cast<float>(DebugMacro::FontHeight + 16)});
                      auto* text = o.AddComponent<Text>();
                      text->fontSize = LabelFontSize;
                      text->alignment = TextAlign::MiddleLeft;
                      o.AddComponent<CUILabel>();
                  }};
}

DebugManager* Create() {
    // Must be paired with EndBatch below; an early return added in between would leave the batch
    // open.
    SceneManager::BeginBatch();
    GameObject* root = GameObject::Create("DebugManager");
    auto* manager = root->AddComponent<DebugManager>();
    GameObject* canvasObj = GameObject::Create("DebugCanvas", root->transform());
    canvasObj->AddComponent<RectTransform>();
    canvasObj->AddComponent<Canvas>()->drawOrder = DebugManager::CanvasDrawOrder;
    auto* canvas = canvasObj->AddComponent<CUICanvas>();
    // Planes first, so labels draw over them.
    GameObject* planes = GameObject::Create("Planes", canvasObj->transform());
    planes->AddComponent<RectTransform>()->Stretch();
    GameObject* labels = GameObject::Create("Labels", canvasObj->transform());
    labels->AddComponent<RectTransform>()->Stretch();
    canvas->Configure(planes, labels, PlaneTemplate(), LabelTemplate());
    manager->SetCUICanvas(canvas);
    SceneManager::EndBatch();
    return manager;
}

}  // namespace DebugOverlayPrefab
