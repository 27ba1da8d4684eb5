/*
 * Swings the material's lower colour between its original and the warning colour by a sine wave.
 * Awake takes the original and the difference once, so later changes to the overlap colour do not
 * affect the pulse.
 */
#include "game/PlaneBack.h"

#include <cmath>

#include "platform/objects/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Time.h"

void PlaneBack::Awake() {
    if (auto* renderer = GetComponent<MeshRenderer>()) _material = renderer->material();
    if (_material) _defaultColor = _material->GetColor(ShaderBottomColor);
    _differenceColor = _overlapColor - _defaultColor;
}

void PlaneBack::Update() {
    if (!_animationFlag) return;
    _animationTime += Time::deltaTime();
    // Maps the sine to 0 to 1. Time 0 gives 0.5, so the pulse starts halfway.
    const float a = std::sin(8.0f * _animationTime) * 0.5f + 0.5f;
    if (_material)
        _material->SetColor(
            ShaderBottomColor,
            Color{_defaultColor.r + a * _differenceColor.r, _defaultColor.g + a * _differenceColor.g,
                  _defaultColor.b + a * _differenceColor.b, _defaultColor.a});
}

void PlaneBack::StartAnimation() {
    _animationFlag = true;
    _animationTime = 0.0f;
}

void PlaneBack::StopAnimation() {
    _animationFlag = false;
    if (_material) _material->SetColor(ShaderBottomColor, _defaultColor);
}
