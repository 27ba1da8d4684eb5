#pragma once
// A rectangle of a texture, drawn in the world `size` units wide and high, centred on its object.
#include <string>

#include "platform/math/Math.h"

struct Texture;

struct Sprite {
    std::string name;
    Texture* texture = nullptr;
    Rect uv{0.0f, 0.0f, 1.0f, 1.0f};  // normalised, origin at the texture's top-left
    Vector2 size{1.0f, 1.0f};
};
