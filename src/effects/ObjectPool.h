#pragma once
// A list of scene objects made in advance from one template, so that nothing is instantiated during play.
// An object is free while it is inactive and in use while it is active; the pool keeps no other record,
// never destroys an object and grows by one copy whenever every object is in use.
#include <vector>

#include "platform/objects/Component.h"
#include "platform/objects/Prefab.h"

class GameObject;
class Transform;

class ObjectPool : public Component {
public:
    // Remembers the template and parent, starts a new list and makes `maxCount` inactive copies at once.
    // `maxCount` is only the number made in advance, not a limit.
    void CreatePool(const Prefab& prefab, Transform* parent, int maxCount);
    // The first inactive object in list order, made active; a new copy when every object is in use.
    GameObject* Rent();
    // Deactivates `obj` (whichever pool it came from); null is ignored.
    static void Return(GameObject* obj);

    const std::vector<GameObject*>& GetObjects() const { return _objects; }

private:
    // One copy under `_parent`, named after the template plus its 1-based place in the list; the caller adds
    // it.
    GameObject* CreateObject();

    Prefab _prefab;
    Transform* _parent = nullptr;
    std::vector<GameObject*> _objects;
};
