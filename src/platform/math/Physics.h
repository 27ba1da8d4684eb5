#pragma once
// Box colliders and a nearest-hit ray cast against every active, enabled collider of the loaded scenes
// (on equal distances the one enabled last wins).
#include <limits>

#include "platform/math/InverseCache.h"
#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class BoxCollider : public Component {
public:
    Vector3 center{};                // local space
    Vector3 size{1.0f, 1.0f, 1.0f};  // local space, scaled by the transform

private:
    friend class Physics;
    InverseCache _toLocal;  // its transform rarely moves: the ray's way into its space, kept

protected:
    // Enabled colliders keep themselves on a list, so a ray cast never has to search the scenes.
    void OnEnable() override;
    void OnDisable() override;
};

struct RaycastHit {
    Vector3 point{};
    Vector3 normal{};
    float distance = 0.0f;
    BoxCollider* collider = nullptr;
    Transform* transform = nullptr;
};

class Physics {
public:
    static bool Raycast(const Ray& ray, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity());
    // One collider only (tests, targeted queries).
    static bool Raycast(const BoxCollider& box, const Ray& ray, RaycastHit& hit, float maxDistance);
};
