#pragma once
// The debug manager with its canvas, as the start-up scene holds it: a root object "DebugManager" (kept
// across scene loads by the manager) with a screen canvas drawn above everything, the plane and label
// parents, and the two element templates.
class DebugManager;
struct Prefab;

namespace DebugOverlayPrefab {
DebugManager* Create();
// A top-left anchored rectangle with an image that takes no pointer, and a CUIPlane.
Prefab PlaneTemplate();
// A top-left anchored single text line, left aligned, and a CUILabel.
Prefab LabelTemplate();
}  // namespace DebugOverlayPrefab
