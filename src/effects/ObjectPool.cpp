/*
 * Reuses scene objects by switching their active flag: Rent turns on the first inactive one,
 * Return turns it off.
 */
#include "effects/ObjectPool.h"

#include <string>

#include "platform/objects/GameObject.h"

void ObjectPool::CreatePool(const Prefab& prefab, Transform* parent, int maxCount) {
    _prefab = prefab;
    _parent = parent;
    _objects.clear();
    // A negative count would turn into a huge size in the cast.
    if (maxCount > 0) _objects.reserve(static_cast<size_t>(maxCount));
    for (int i = 0; i < maxCount; ++i) {
        GameObject* obj = CreateObject();
        obj->SetActive(false);
        _objects.push_back(obj);
    }
}

GameObject* ObjectPool::CreateObject() {
    GameObject* obj = Instantiate(_prefab, _parent);
    // Counted before the caller adds the copy, so with an empty list "BombEffect" gives
    // "BombEffect1".
    obj->SetName(_prefab.name + std::to_string(_objects.size() + 1));
    return obj;
}

GameObject* ObjectPool::Rent() {
    for (GameObject* obj : _objects) {
        if (!obj->activeSelf()) {
            obj->SetActive(true);
            return obj;
        }
    }
    GameObject* obj = CreateObject();
    obj->SetActive(true);
    _objects.push_back(obj);
    return obj;
}

void ObjectPool::Return(GameObject* obj) {
    if (obj) obj->SetActive(false);
}
