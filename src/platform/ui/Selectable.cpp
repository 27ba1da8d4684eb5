/*
 * Decides from current flags, without caching, whether a control may act and which tint it shows.
 */
#include "platform/ui/Selectable.h"

#include "platform/objects/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const Transform* t = transform(); t; t = t->parent()) {
        GameObject* o = t->gameObject();
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->enabled() && !g->interactable) return false;
        // Stopping after the group test lets a group on the canvas object count, but none above
        // it.
        if (o->GetComponent<Canvas>()) break;
    }
    return true;
}

Color Selectable::CurrentTint() const {
    if (!enabled()) return normalColor;
    if (!IsInteractable()) return disabledColor;
    return IsPressed() ? pressedColor : normalColor;
}
