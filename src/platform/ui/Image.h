#pragma once
// A filled rectangle: a flat colour, or a texture (or sprite) tinted by the colour. Untextured images may
// have rounded corners (cornerRadius in the object's local units, design pixels under a canvas) and a
// solid shadow of the same shape drawn first, offset in local units (the raised base of a button; none
// while shadowColor's alpha is 0).
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

struct Texture;

class Image : public Graphic {
public:
    const Texture* texture = nullptr;
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};  // normalised, origin at the texture's top-left
    float cornerRadius = 0.0f;
    Color shadowColor = Color::clear();
    Vector2 shadowOffset{0.0f, -8.0f};

    void SetSprite(const Sprite* sprite) {
        texture = sprite ? sprite->texture : nullptr;
        uv = sprite ? sprite->uv : Rect{0.0f, 0.0f, 1.0f, 1.0f};
    }
    void DrawAt(const Rect& screenRect, const UIMapping& map, Color factor) override;

    // A rounded rectangle in screen pixels; a radius of 0 gives a plain rectangle.
    static void DrawRoundedRect(Rect r, float radiusPx, Color c);
};
