/*
 * Picks the camera's place from the screen's width-to-height ratio alone, once in Awake; a later
 * change of size does not move it.
 */
#include "game/GameCamera.h"

#include "platform/app/Screen.h"
#include "platform/objects/GameObject.h"
#include "services/ScreenMonitor.h"

void GameCamera::Awake() { transform()->SetPosition(CalcDesignPosition()); }

Vector3 GameCamera::CalcDesignPosition() const {
    return CalcDesignPosition(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

Vector3 GameCamera::CalcDesignPosition(float screenWidth, float screenHeight) const {
    const float d = ScreenMonitor::DesignResolution.x / ScreenMonitor::DesignResolution.y;
    const float s = screenWidth / screenHeight;
    if (!(s / d < 1.0f)) return _defPosition;
    // 1125/2436 in single precision: the tallest phone shape still gets the whole far position.
    const float t = Mathf::Clamp01(1.0f - (0.46182266f - s));
    // For a narrow screen of ratio 0.5, t comes to 1.038 and is clamped to 1, the far position.
    return _defPosition + (_farPosition - _defPosition) * t;
}
