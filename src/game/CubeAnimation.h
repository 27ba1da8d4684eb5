#pragma once
// A decorative cube in one of the pattern colours that bobs up and down and tumbles on its own.
#include <cstdint>

#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class CubeAnimation : public Component {
public:
    int32_t _pattern = 0;  // pattern colour index 0..5, set in the scene

protected:
    void Awake() override;
    void Update() override;

private:
    float _cycle = 0.0f;
    Transform* _transform = nullptr;
    Vector3 _offsetPosition{};
};
