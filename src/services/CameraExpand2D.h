#pragma once
// Widens the main camera's view when created, and again when the screen changes shape, so that the whole
// design width stays visible on screens narrower than the design; screens as wide or wider keep the
// design's orthographic size.
#include "platform/objects/Component.h"

class CameraExpand2D : public Component {
public:
    // The orthographic size for a screen of w x h pixels.
    static float CalculateOrthographicSize(float w, float h);

protected:
    void Awake() override;
    void Update() override;

private:
    int _screenGeneration = -1;
};
