/*
 * Sizes, places and colours one rectangle through component references cached in Awake; a missing
 * component skips only its own step.
 */
#include "debug/CUIPlane.h"

#include "platform/objects/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

void CUIPlane::Awake() {
    _cachedImage = GetComponent<Image>();
    _cachedImageTransform = GetComponent<RectTransform>();
}

void CUIPlane::Draw(float x, float y, float width, float height, Color color) {
    if (RectTransform* rt = _cachedImageTransform.Get()) {
        // Canvas y runs down and UI y up, so y 100 is stored as -100.
        rt->anchoredPosition = {x, -y};
        rt->sizeDelta = {width, height};
    }
    if (Image* image = _cachedImage.Get()) image->color = color;
}

void CUIPlane::Show() {
    // Skips SetActive when the element is already shown.
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
}

void CUIPlane::Hide() {
    if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}
