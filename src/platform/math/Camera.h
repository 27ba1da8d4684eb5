#pragma once
// A camera: looks along its transform's +z, y up (left-handed, like the game's scene set-ups assume).
// Screen points are pixels of the game's Screen with the origin at the bottom-left; z of a screen point is
// the distance in front of the camera.
#include <array>

#include "platform/math/InverseCache.h"
#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class Camera : public Component {
public:
    Camera();
    ~Camera() override;
    // The first active, enabled camera marked main (in update order), or null.
    static Camera* main();

    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, degrees
    float orthographicSize = 5.0f;  // half the view height, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool clearBackground = true;
    bool isMain = true;
    int depth = 0;  // cameras draw in increasing depth

    float aspect() const;
    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix() const;
    Ray ScreenPointToRay(Vector3 screenPoint) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;  // z = distance from the camera

private:
    // Screen to world: the inverse of projection times view, kept until the camera moves or its lens or
    // the screen's shape changes.
    const Matrix4& ScreenToWorldMatrix() const;
    // Position, rotation, projection and aspect, compared bit for bit (a -0 gives other bits than a 0).
    using Lens = std::array<float, 13>;
    mutable Lens _cachedLens{};
    mutable Matrix4 _cachedInverse{};
    mutable bool _cached = false;
    mutable InverseCache _view;  // world to camera, inverted once while the camera stands
};
