#include "platform/math/Camera.h"

#include <cstring>
#include <vector>

#include "platform/app/Screen.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/Scene.h"
#include "platform/objects/SceneManager.h"

namespace {
// Every camera that exists; a scene has one or two, so asking for the main one looks at these instead
// of at every object.
std::vector<Camera*>& AllCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

Camera::Camera() { AllCameras().push_back(this); }
// Without this the list would keep a dangling pointer for main() to follow.
Camera::~Camera() { std::erase(AllCameras(), this); }

Camera* Camera::main() {
    // The first object in update order (scene, then place in it) whose first camera is enabled and main.
    Camera* best = nullptr;
    for (Camera* c : AllCameras()) {
        const GameObject* o = c->gameObject();
        if (!o || !c->enabled() || !c->isMain || o->IsDestroyed() || !o->activeInHierarchy()) continue;
        // A second camera on the same object is passed over. The scene is checked here because the
        // comparison below reads its handle.
        if (o->GetComponent<Camera>() != c || !o->scene()) continue;
        const GameObject* b = best ? best->gameObject() : nullptr;
        if (!b || o->scene()->handle() < b->scene()->handle() ||
            (o->scene()->handle() == b->scene()->handle() && o->sceneOrder() < b->sceneOrder()))
            best = c;
    }
    return best;
}

float Camera::aspect() const { return Screen::aspect(); }

Matrix4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    return _view.Inverse(Matrix4::TRS(t->position(), t->rotation(), {1, 1, 1}));
}

Matrix4 Camera::projectionMatrix() const {
    return orthographic ? Matrix4::Orthographic(orthographicSize, aspect(), nearClipPlane, farClipPlane)
                        : Matrix4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Ray Camera::ScreenPointToRay(Vector3 sp) const {
    // Maps pixels to -1..1: on a screen 800 wide, x = 200 gives 2 * 200 / 800 - 1 = -0.5.
    float nx = 2.0f * sp.x / static_cast<float>(Screen::width()) - 1.0f;
    float ny = 2.0f * sp.y / static_cast<float>(Screen::height()) - 1.0f;
    const Matrix4& inv = ScreenToWorldMatrix();
    // Taking one point on the near plane and one on the far plane gives the right ray for both
    // projections. The ray starts on the near plane, not at the camera.
    Vector3 nearP = inv.MultiplyPoint({nx, ny, -1.0f});
    Vector3 farP = inv.MultiplyPoint({nx, ny, 1.0f});
    return {nearP, (farP - nearP).Normalized()};
}

const Matrix4& Camera::ScreenToWorldMatrix() const {
    const Transform* t = transform();
    const Vector3 p = t->position();
    const Quaternion r = t->rotation();
    const Lens lens{p.x,           p.y,
                    p.z,           r.x,
                    r.y,           r.z,
                    r.w,           orthographic ? 1.0f : 0.0f,
                    fieldOfView,   orthographicSize,
                    nearClipPlane, farClipPlane,
                    aspect()};
    // The array holds only floats, with no padding, so the bytes can be compared. A -0 in place of
    // a 0 merely costs one more inversion.
    if (!_cached || std::memcmp(lens.data(), _cachedLens.data(), sizeof(Lens)) != 0) {
        _cachedInverse = (projectionMatrix() * worldToCameraMatrix()).Inverse();
        _cachedLens = lens;
        _cached = true;
    }
    return _cachedInverse;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Matrix4 view = worldToCameraMatrix();
    Vector3 v = view.MultiplyPoint3x4(world);
    Vector3 ndc = projectionMatrix().MultiplyPoint(v);
    // z is the view-space depth, not the projected one, so ScreenToWorldPoint can take the result
    // back.
    return {(ndc.x + 1.0f) * 0.5f * static_cast<float>(Screen::width()),
            (ndc.y + 1.0f) * 0.5f * static_cast<float>(Screen::height()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 sp) const {
    Ray r = ScreenPointToRay(sp);
    // Distance along the view axis, not along the ray.
    Vector3 fwd = transform()->rotation() * Vector3{0, 0, 1};
    float cosA = Vector3::Dot(r.direction, fwd);
    // The slanted ray has to be longer than the depth: depth 10 at a cosine of 0.8 needs 12.5
    // units.
    float along = cosA != 0.0f ? sp.z / cosA : sp.z;
    Vector3 camPos = transform()->position();
    // Parallel rays start at different points of the near plane, so the depth already covered is
    // subtracted: with a near plane at 0.3, depth 10 leaves 9.7 to go.
    if (orthographic) return r.origin + r.direction * (sp.z - Vector3::Dot(r.origin - camPos, fwd));
    return camPos + r.direction * along;
}
