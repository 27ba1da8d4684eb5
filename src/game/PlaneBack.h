#pragma once
// The game scene's background plane. Its lower colour ("_BottomColor") pulses towards a warning colour
// while little play time is left; the scene switches the pulse on and off.
#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class Material;

class PlaneBack : public Component {
public:
    static constexpr const char* ShaderBottomColor = "_BottomColor";

    // The warning colour the pulse swings to; set in the scene before the plane wakes.
    void SetOverlapColor(Color c) { _overlapColor = c; }
    Color GetOverlapColor() const { return _overlapColor; }
    Color GetDefaultColor() const { return _defaultColor; }

    void StartAnimation();
    void StopAnimation();
    bool IsAnimation() const { return _animationFlag; }

protected:
    void Awake() override;
    void Update() override;

private:
    Color _overlapColor{1.0f, 0.2f, 0.2f, 1.0f};
    Material* _material = nullptr;
    Color _defaultColor{};
    Color _differenceColor{};
    bool _animationFlag = false;
    float _animationTime = 0.0f;
};
