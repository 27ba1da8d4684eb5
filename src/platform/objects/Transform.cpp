/*
 * Keeps the parent and child links of a transform tree in step and works out world values from
 * local ones. No world value is cached: each read climbs to the root, so a moved ancestor shows at
 * once. The world setters convert through the parent and store only local values.
 */
#include "platform/objects/Transform.h"

#include <algorithm>
#include <cstring>

#include "platform/objects/GameObject.h"

void Transform::SetParent(Transform* parent) {
    if (parent == _parent) return;
    for (const Transform* p = parent; p; p = p->_parent)
        if (p == this) return;  // a transform can't go under its own subtree
    // Taken before relinking, to compare the state under the old parent with that under the new.
    const bool wasActive = _gameObject->activeInHierarchy();
    if (_parent) {
        auto& sib = _parent->_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    _parent = parent;
    if (_parent) {
        _parent->_children.push_back(this);
        _gameObject->MoveToScene(_parent->_gameObject->scene());
    }
    _gameObject->RefreshActiveInHierarchy();
    // Moving between an active and an inactive parent switches the subtree like SetActive would.
    const bool isActive = _gameObject->activeInHierarchy();
    // Objects still awaiting Awake or already destroyed get the refresh above but no switch here.
    if (wasActive != isActive && !_gameObject->_pendingAwake && !_gameObject->IsDestroyed()) {
        if (isActive)
            _gameObject->Activate();
        else
            _gameObject->Deactivate();
    }
}

Transform* Transform::Find(const char* childName) const {
    for (Transform* c : _children)
        if (c->_gameObject->name() == childName) return c;
    return nullptr;
}

Matrix4 Transform::localToWorldMatrix() const {
    Matrix4 local = Matrix4::TRS(_localPosition, _localRotation, _localScale);
    return _parent ? _parent->localToWorldMatrix() * local : local;
}

// Under an unrotated root at x = 10 with scale 2, local x = 1 gives 10 + 2 * 1 = 12.
Vector3 Transform::position() const {
    return _parent ? _parent->localToWorldMatrix().MultiplyPoint3x4(_localPosition) : _localPosition;
}

void Transform::SetPosition(Vector3 worldPos) {
    _localPosition = _parent ? _parent->worldToLocalMatrix().MultiplyPoint3x4(worldPos) : worldPos;
}

Quaternion Transform::rotation() const {
    return _parent ? _parent->rotation() * _localRotation : _localRotation;
}

// The parent's inverse goes on the left, so it cancels when rotation() multiplies the parent back
// in.
void Transform::SetRotation(Quaternion worldRot) {
    _localRotation = _parent ? _parent->rotation().Inverse() * worldRot : worldRot;
}

Vector3 Transform::lossyScale() const {
    return _parent ? Vector3::Scale(_parent->lossyScale(), _localScale) : _localScale;
}
