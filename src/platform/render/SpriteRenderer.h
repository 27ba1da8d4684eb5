#pragma once
// Draws a sprite facing the camera's plane (in the object's local xy plane), tinted by `color`.
#include "platform/math/Math.h"
#include "platform/objects/Component.h"
#include "platform/render/Sprite.h"

class SpriteRenderer : public Component {
public:
    const Sprite* sprite = nullptr;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    int sortingOrder = 0;  // drawn after meshes at equal depth; higher later
    bool additive = false;
};
