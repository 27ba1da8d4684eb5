#include "services/CameraExpand2D.h"

#include "platform/app/Screen.h"
#include "platform/math/Camera.h"
#include "platform/objects/GameObject.h"
#include "services/ScreenMonitor.h"

float CameraExpand2D::CalculateOrthographicSize(float w, float h) {
    float s = w / h;
    // Height grows as the aspect shrinks: half the design aspect gives twice the design size.
    // Wider screens would fall below it, hence the lower bound.
    float size = ScreenMonitor::DesignOrthographicSize * (1.0f / (s / ScreenMonitor::DesignAspectRatio));
    return size > ScreenMonitor::DesignOrthographicSize ? size : ScreenMonitor::DesignOrthographicSize;
}

void CameraExpand2D::Update() {
    if (Screen::generation() != _screenGeneration) Awake();
}

void CameraExpand2D::Awake() {
    _screenGeneration = Screen::generation();
    Camera* cam = Camera::main();
    if (!cam) cam = GetComponent<Camera>();
    if (!cam) return;
    Vector2 ss = ScreenMonitor::ScreenSize();
    cam->orthographicSize = CalculateOrthographicSize(ss.x, ss.y);
}
