#pragma once
// One coloured rectangle of the debug canvas. Drawn at canvas coordinates with y running downwards, so
// the element's anchors and pivot sit at the canvas's top-left.
#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class Image;
class RectTransform;

class CUIPlane : public Component {
public:
    void Draw(float x, float y, float width, float height, Color color);
    void Show();
    void Hide();

protected:
    void Awake() override;

private:
    WeakRef<Image> _cachedImage;
    WeakRef<RectTransform> _cachedImageTransform;
};
