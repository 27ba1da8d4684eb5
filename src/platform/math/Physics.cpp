#include "platform/math/Physics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/objects/GameObject.h"
#include "platform/objects/Scene.h"
#include "platform/objects/SceneManager.h"

bool Physics::Raycast(const BoxCollider& box, const Ray& ray, RaycastHit& hit, float maxDistance) {
    const Transform* t = box.transform();
    Matrix4 toWorld = t->localToWorldMatrix();
    Matrix4 toLocal;
    if (!const_cast<BoxCollider&>(box)._toLocal.TryInverse(toWorld, toLocal))
        return false;  // scaled to nothing: there is nothing to hit
    Vector3 o = toLocal.MultiplyPoint3x4(ray.origin);
    Vector3 d = toLocal.MultiplyVector(ray.direction);
    Vector3 half = box.size * 0.5f;
    Vector3 lo = box.center - half, hi = box.center + half;
    float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
    int axisHit = 0;
    float sign = 1.0f;
    const float oa[3] = {o.x, o.y, o.z}, da[3] = {d.x, d.y, d.z};
    const float loa[3] = {lo.x, lo.y, lo.z}, hia[3] = {hi.x, hi.y, hi.z};
    for (int a = 0; a < 3; ++a) {
        if (da[a] == 0.0f) {
            if (oa[a] < loa[a] || oa[a] > hia[a]) return false;
            continue;
        }
        float t1 = (loa[a] - oa[a]) / da[a], t2 = (hia[a] - oa[a]) / da[a];
        float s = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        if (t1 > tmin) {
            tmin = t1;
            axisHit = a;
            sign = s;
        }
        if (t2 < tmax) tmax = t2;
        if (tmin > tmax) return false;
    }
    float tl = tmin >= 0.0f ? tmin : tmax;  // from inside the box, the exit point
    if (tl < 0.0f) return false;
    Vector3 localPoint = o + d * tl;
    Vector3 worldPoint = toWorld.MultiplyPoint3x4(localPoint);
    float dist = (worldPoint - ray.origin).Magnitude();
    if (dist > maxDistance) return false;
    Vector3 n{};
    (axisHit == 0 ? n.x : axisHit == 1 ? n.y : n.z) = sign;
    hit.point = worldPoint;
    hit.normal = t->TransformDirection(n).Normalized();
    hit.distance = dist;
    hit.collider = const_cast<BoxCollider*>(&box);
    hit.transform = const_cast<Transform*>(t);
    return true;
}

namespace {
// Every collider between its OnEnable and its OnDisable, in the order they were enabled.
std::vector<BoxCollider*>& EnabledColliders() {
    static std::vector<BoxCollider*> colliders;
    return colliders;
}
}  // namespace

void BoxCollider::OnEnable() { EnabledColliders().push_back(this); }

void BoxCollider::OnDisable() {
    auto& v = EnabledColliders();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    bool any = false;
    RaycastHit best;
    // The limit shrinks with each hit, so a box farther away than the best so far is rejected by
    // the single-box cast.
    best.distance = maxDistance;
    for (BoxCollider* box : EnabledColliders()) {
        if (!box->isActiveAndEnabled()) continue;  // destroyed this frame, its OnDisable still to come
        RaycastHit h;
        if (Raycast(*box, ray, h, best.distance)) {
            best = h;
            any = true;
        }
    }
    // On a miss the caller's hit keeps its old contents.
    if (any) hit = best;
    return any;
}
