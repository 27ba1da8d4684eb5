#pragma once
// Finds the first active, enabled component of a type among the loaded scenes (persistent scene first,
// then load order; within a scene, creation order).
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"

template <typename T>
T* FindFirstActive() {
    for (Scene* s : SceneManager::UpdateOrder()) {
        const auto& objs = s->objects();
        for (size_t i = 0; i < objs.size(); ++i) {
            GameObject* o = objs[i].get();
            if (!o || o->IsDestroyed() || !o->activeInHierarchy()) continue;
            if (T* t = o->GetComponent<T>(); t && t->enabled()) return t;
        }
    }
    return nullptr;
}
