/*
 * Places one text element and updates its colour and string, working through weak references taken
 * in Awake, so a missing component only skips its part of the drawing.
 */
#include "debug/CUILabel.h"

#include "platform/objects/GameObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

void CUILabel::Awake() {
    _cachedText = GetComponent<Text>();
    _cachedTextTransform = GetComponent<RectTransform>();
}

void CUILabel::Draw(float x, float y, Color color, const std::string& text) {
    // UI y grows upwards, hence the subtraction: y 100 becomes 8 - 100 = -92.
    if (RectTransform* rt = _cachedTextTransform.Get())
        rt->anchoredPosition = {x, static_cast<float>(_fontLineOffset) - y};
    if (Text* t = _cachedText.Get()) {
        t->color = color;
        if (t->text != text) t->text = text;  // keeps the buffer when the line did not change
    }
}

void CUILabel::DrawLine(int x, int y, Color color, const std::string& text) {
    // Column 2, row 3 gives x 2 * 11 = 22 and y 8 - 3 * 24 = -64.
    if (RectTransform* rt = _cachedTextTransform.Get())
        rt->anchoredPosition = {static_cast<float>(x * _fontSizeWidth),
                                static_cast<float>(_fontLineOffset - y * _fontSizeHeight)};
    if (Text* t = _cachedText.Get()) {
        t->color = color;
        if (t->text != text) t->text = text;
    }
}

void CUILabel::Show() {
    // SetActive is called only on a real change, as this runs every frame.
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
}

void CUILabel::Hide() {
    if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}
