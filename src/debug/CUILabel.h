#pragma once
// One text line of the debug canvas. Positions are canvas units with y running downwards; DrawLine takes
// character cells instead (column, row).
#include <string>

#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class RectTransform;
class Text;

class CUILabel : public Component {
public:
    void Draw(float x, float y, Color color, const std::string& text);
    void DrawLine(int x, int y, Color color, const std::string& text);
    void Show();
    void Hide();

protected:
    void Awake() override;

private:
    int _fontSizeWidth = 11;
    int _fontSizeHeight = 24;
    // The text element stands this far above its line, so the glyphs sit inside the cell.
    int _fontLineOffset = 8;
    WeakRef<Text> _cachedText;
    WeakRef<RectTransform> _cachedTextTransform;
};
