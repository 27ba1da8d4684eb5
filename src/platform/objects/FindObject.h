#pragma once
// Finds the first active, enabled component of a type among the loaded scenes (persistent scene first,
// then load order; within a scene, creation order, and on one object the first such component). Objects
// moved to the persistent scene count in the order they were moved there. Builds no list: safe to call
// every frame.
#include "platform/objects/GameObject.h"
#include "platform/objects/Scene.h"
#include "platform/objects/SceneManager.h"

template <typename T>
T* FindFirstActive() {
    for (int s = 0; s < SceneManager::SceneCount(); ++s) {
        const auto& objs = SceneManager::SceneAt(s)->objects();
        for (size_t i = 0; i < objs.size(); ++i) {
            GameObject* o = objs[i].get();
            if (!o || o->IsDestroyed() || !o->activeInHierarchy()) continue;
            for (const auto& c : o->components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled() && !t->IsDestroyed()) return t;
        }
    }
    return nullptr;
}
