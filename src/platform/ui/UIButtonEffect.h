#pragma once
// Press feedback for a button: while the button is held with the pointer over it, the button shrinks a
// little about its pivot and springs back on release. Works on unscaled time (the pause menu has its
// buttons while the game's time stands still) and only through RectTransform::displayScale.
#include <cstdint>

#include "platform/objects/Component.h"

class RectTransform;
class Selectable;

class UIButtonEffect : public Component {
public:
    float pressedScale = 0.94f;
    float speed = 24.0f;  // how fast the scale follows, per second

protected:
    void Update() override;
    void OnDisable() override;

private:
    Selectable* _button = nullptr;
    RectTransform* _rect = nullptr;
    uint32_t _componentSet = 0;  // of the object when the two above were looked up; 0: not yet
    float _scale = 1.0f;
};
