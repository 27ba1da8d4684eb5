#pragma once
// Object templates ("prefabs"): a named recipe that builds an object tree. Instantiate runs the recipe under
// a parent and then the Awake hooks of the whole tree, so the recipe can wire references first.
#include <functional>
#include <string>

#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"

struct Prefab {
    std::string name;
    std::function<void(GameObject& root)> build;
    explicit operator bool() const { return static_cast<bool>(build); }
};

inline GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr) {
    SceneManager::BeginBatch();
    GameObject* root = GameObject::Create(prefab.name, parent);
    if (prefab.build) prefab.build(*root);
    SceneManager::EndBatch();
    return root;
}
