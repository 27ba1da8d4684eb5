/*
 * Collects a scene's parentless objects in list order, skipping slots emptied by moves.
 */
#include "platform/objects/Scene.h"

#include "platform/objects/GameObject.h"

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : _objects)
        if (o && !o->transform()->parent()) out.push_back(o.get());
    return out;
}
