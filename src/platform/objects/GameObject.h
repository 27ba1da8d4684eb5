#pragma once
// A named node of a scene: a transform, an active flag and a list of components.
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/objects/Component.h"
#include "platform/objects/Transform.h"

class Scene;

class GameObject {
public:
    // Creates an object under `parent` (in the parent's scene), or as a root of the scene being set up,
    // else of the active scene.
    static GameObject* Create(std::string name, Transform* parent = nullptr);
    // Destruction is deferred to the end of the frame; children go with their parent.
    static void Destroy(GameObject* obj);
    static void Destroy(Component* component);
    // Keeps a root object (and its tree) alive across scene loads.
    static void DontDestroyOnLoad(GameObject* obj);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    Transform* transform() { return &_transform; }
    const Transform* transform() const { return &_transform; }
    Scene* scene() const { return _scene; }

    bool activeSelf() const { return _activeSelf; }
    // Kept up to date on every change of an active flag or a parent, so the frame loop can ask it of every
    // object in every pass.
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);
    bool IsDestroyed() const { return _destroyRequested; }
    // Where the object stands in update order within its scene: a later object has a larger number.
    uint64_t sceneOrder() const { return _order; }
    // Changes whenever a component is attached or marked for destruction, so a component that looks up its
    // siblings can keep what it found while this stays the same (a found one lives at least that long).
    uint32_t componentSet() const { return _componentSet; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : _transform.children())
            if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        for (Transform* c : _transform.children())
            c->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }

private:
    friend class SceneManager;
    friend class Transform;
    friend class Engine;
    friend class Component;
    friend class PassList;
    GameObject(std::string name, Scene* scene);
    void Attach(std::unique_ptr<Component> c);
    void MoveToScene(Scene* scene);
    // Runs the activation hooks for this subtree after it became active in the hierarchy.
    void Activate();
    void Deactivate();
    void AwakeTree();  // end of a construction batch
    // Recomputes activeInHierarchy from the parent's, and below it wherever it changed.
    void RefreshActiveInHierarchy();
    // Takes the next place in update order within its scene (it was just appended to the scene's list).
    void TakeSceneOrder();

    std::string _name;
    Scene* _scene;
    Transform _transform{this};
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyRequested = false;
    bool _pendingAwake = false;  // built inside a batch, hooks not yet run
    uint64_t _order = 0;         // when it joined its scene's list: that list's order, for the pass lists
    uint64_t _teardown = 0;      // the last teardown that gathered it, and where in its list
    size_t _teardownIndex = 0;
    uint32_t _componentSet = 1;
    std::vector<std::unique_ptr<Component>> _components;
};

template <typename T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
