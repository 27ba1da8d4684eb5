#pragma once
// Places the game camera once, when the scene starts: at the default position on screens at least as wide
// (for their height) as the design, further back on narrower ones so the whole board stays in view.
#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class GameCamera : public Component {
public:
    Vector3 _defPosition{-3.6f, 3.0f, -10.6f};
    Vector3 _farPosition{-4.4f, 3.0f, -13.0f};

    // The position for a screen of w x h pixels.
    Vector3 CalcDesignPosition(float screenWidth, float screenHeight) const;

protected:
    void Awake() override;

private:
    Vector3 CalcDesignPosition() const;
};
