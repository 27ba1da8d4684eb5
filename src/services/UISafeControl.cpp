/*
 * Switches a button together with the parts that belong to it, doing nothing for a null button and
 * skipping a missing effect or image.
 */
#include "services/UISafeControl.h"

#include "platform/objects/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/UIButtonEffect.h"

void UISafeControl::SetButtonEnable(Button* button, bool enable) {
    if (!button) return;
    button->SetEnabled(enable);
    if (auto* effect = button->GetComponent<UIButtonEffect>()) effect->SetEnabled(enable);
}

void UISafeControl::SetButtonVisible(Button* button, bool enable) {
    if (!button) return;
    button->interactable = enable;
    if (auto* image = button->GetComponent<Image>()) image->SetEnabled(enable);
    Transform* t = button->transform();
    // Grandchildren keep their own active flag but disappear with their parent.
    for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(enable);
}
