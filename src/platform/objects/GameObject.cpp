/*
 * Builds scene nodes, attaches their components, and runs the Awake, OnEnable and OnDisable hooks
 * as objects are switched on and off. Switching an object first refreshes the cached active flag
 * down the tree, which also moves components in and out of the pass lists, and then runs the
 * hooks. Inside a batch the hooks are held back until SceneManager::EndBatch calls AwakeTree.
 * Destroy just marks and queues; SceneManager runs the last hooks and frees the memory later. The
 * _awoken and _enabledCalled flags are set before the hook they guard, so a hook that re-enters
 * this code cannot run it twice.
 */
#include "platform/objects/GameObject.h"

#include <algorithm>

#include "platform/objects/HookScope.h"
#include "platform/objects/PassList.h"
#include "platform/objects/Scene.h"
#include "platform/objects/SceneManager.h"

void RegisterBatchObject(GameObject* o);  // SceneManager.cpp

namespace {
uint64_t g_nextOrder = 0;  // objects and components alike: only the order matters
}  // namespace

Transform* Component::transform() const { return _gameObject ? _gameObject->transform() : nullptr; }

bool Component::isActiveAndEnabled() const {
    return _enabled && !_destroyRequested && _gameObject && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // A disabled component has no work in any pass: out of the lists until it is enabled again.
    if (enabled) {
        s_startPending = true;
        PassList::Join(this);
    } else {
        PassList::Leave(this);
    }
    // For a component that is not awake or whose object is off, the flag is enough: Attach,
    // Activate or AwakeTree reads _enabled later and calls OnEnable then.
    if (!_gameObject || !_gameObject->activeInHierarchy() || !_awoken || _destroyRequested) return;
    HookScope scope(this);
    if (enabled && !_enabledCalled) {
        _enabledCalled = true;
        OnEnable();
    } else if (!enabled && _enabledCalled) {
        _enabledCalled = false;
        OnDisable();
    }
}

GameObject::GameObject(std::string name, Scene* scene) : _name(std::move(name)), _scene(scene) {}

GameObject::~GameObject() {
    for (Transform* c : _transform._children) {
        // A child that outlives its parent becomes a root. The link is cut before the refresh,
        // which would otherwise read the flag of the dying parent.
        c->_parent = nullptr;
        c->_gameObject->RefreshActiveInHierarchy();
    }
    if (_transform._parent) {
        auto& sib = _transform._parent->_children;
        sib.erase(std::remove(sib.begin(), sib.end(), &_transform), sib.end());
    }
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject* o = owned.get();
    SceneManager::ObjectsOf(*scene).push_back(std::move(owned));
    // Numbered right after the append, so numbers rise in the same order as the scene's list.
    o->TakeSceneOrder();
    if (parent) {
        o->_transform._parent = parent;
        parent->_children.push_back(&o->_transform);
        // A new object starts out active; under an inactive parent this clears the cached flag. It
        // has no components or children yet, so nothing else changes.
        o->RefreshActiveInHierarchy();
    }
    if (parent && parent->gameObject()->IsDestroyed()) {
        o->_destroyRequested = true;  // born under a dying parent: it goes with it and never wakes
        return o;
    }
    if (SceneManager::InBatch()) {
        // While this is set, Attach, SetActive and a parent's Activate run no hooks on the object.
        o->_pendingAwake = true;
        RegisterBatchObject(o);
    }
    return o;
}

void GameObject::Destroy(GameObject* obj) {
    if (!obj || obj->_destroyRequested) return;
    // Everything below goes too; mark it now so lookups skip it for the rest of the frame.
    std::vector<GameObject*> stack{obj};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->_destroyRequested = true;
        for (auto& c : g->_components) c->_destroyRequested = true;
        ++g->_componentSet;
        for (Transform* t : g->_transform._children) stack.push_back(t->gameObject());
    }
    // Only the top object is queued. The teardown walks the tree again, so it also finds children
    // created after this call.
    SceneManager::QueueDestroy(obj);
}

void GameObject::Destroy(Component* component) {
    if (!component || component->_destroyRequested) return;
    component->_destroyRequested = true;
    if (component->_gameObject) ++component->_gameObject->_componentSet;
    SceneManager::QueueDestroy(component);
}

void GameObject::DontDestroyOnLoad(GameObject* obj) {
    if (obj) SceneManager::MarkDontDestroyOnLoad(obj);
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = _transform._parent;
    const bool active = _activeSelf && (!parent || parent->_gameObject->_activeInHierarchy);
    if (active == _activeInHierarchy) return;  // nothing below can have changed either
    _activeInHierarchy = active;
    if (active) Component::s_startPending = true;
    for (auto& c : _components) {
        if (active && !_destroyRequested)
            PassList::Join(c.get());
        else
            PassList::Leave(c.get());
    }
    // Children read this object's cached flag, so it must be set before going down. With A over B
    // over C, all on, switching A off turns B and C inactive while their own flags stay on. Had B
    // been off itself, the walk would stop at B.
    for (Transform* c : _transform._children) c->_gameObject->RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    bool parentActive = !_transform._parent || _transform._parent->_gameObject->activeInHierarchy();
    _activeSelf = active;
    // Flags and pass lists are settled for the whole subtree before the first hook runs, so a hook
    // that asks sees the new state.
    RefreshActiveInHierarchy();
    // Under an inactive parent the object's real state did not change, so there is nothing to
    // announce.
    if (!parentActive || _pendingAwake) return;
    if (active)
        Activate();
    else
        Deactivate();
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->_gameObject = this;
    Component::s_startPending = true;
    // Must be set before Join, which copies it into the sort key.
    raw->_order = ++g_nextOrder;
    _components.push_back(std::move(c));
    ++_componentSet;
    if (!_destroyRequested) PassList::Join(raw);
    if (_pendingAwake || !activeInHierarchy() || _destroyRequested) return;
    HookScope scope(raw);
    raw->_awoken = true;
    raw->Awake();
    // Awake may have disabled or destroyed the component, switched the object off, or toggled
    // enabled so that SetEnabled already called OnEnable; hence each condition is read afresh.
    if (raw->_enabled && !raw->_destroyRequested && !raw->_enabledCalled && activeInHierarchy()) {
        raw->_enabledCalled = true;
        raw->OnEnable();
    }
}

void GameObject::Activate() {
    // Index loops: hooks may add components or children. A hook that switches this object (or a parent) off
    // again ends the pass; its Deactivate has already run the disable hooks of those enabled so far.
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        if (c->_destroyRequested) continue;
        HookScope scope(c);
        if (!c->_awoken) {
            c->_awoken = true;
            c->Awake();
        }
        if (!activeInHierarchy()) return;
        if (c->_enabled && !c->_enabledCalled && !c->_destroyRequested) {
            c->_enabledCalled = true;
            c->OnEnable();
            if (!activeInHierarchy()) return;
        }
    }
    for (size_t i = 0; i < _transform._children.size(); ++i) {
        if (!activeInHierarchy()) return;
        GameObject* child = _transform._children[i]->_gameObject;
        // A child that is off by its own flag stays off, with everything below it.
        if (child->_activeSelf && !child->_pendingAwake) child->Activate();
    }
}

void GameObject::Deactivate() {
    for (size_t i = 0; i < _components.size(); ++i) {
        Component* c = _components[i].get();
        // _enabledCalled decides, not _enabled: OnDisable answers an OnEnable that really ran.
        if (c->_enabledCalled) {
            c->_enabledCalled = false;
            HookScope scope(c);
            c->OnDisable();
        }
    }
    for (size_t i = 0; i < _transform._children.size(); ++i) {
        GameObject* child = _transform._children[i]->_gameObject;
        // A child with its own flag off had its disable hooks run when it was switched off.
        if (child->_activeSelf) child->Deactivate();
    }
}

void GameObject::AwakeTree() {
    // Called for each batch object in creation order; children are handled by their own entries.
    for (size_t i = 0; i < _components.size(); ++i) {
        if (_destroyRequested || !activeInHierarchy()) return;
        Component* c = _components[i].get();
        // A component can be awake already: EndBatch clears the pending flag of the whole batch
        // first, so a hook of an earlier object may have attached to this one or switched it on.
        if (c->_destroyRequested || c->_awoken) continue;
        HookScope scope(c);
        c->_awoken = true;
        c->Awake();
        if (!activeInHierarchy()) return;
        if (c->_enabled && !c->_enabledCalled && !c->_destroyRequested) {
            c->_enabledCalled = true;
            c->OnEnable();
        }
    }
}

void GameObject::MoveToScene(Scene* scene) {
    if (scene == _scene) return;
    // Leave before the scene and order change: the pass lists find an entry by a key made from
    // both.
    for (auto& c : _components) PassList::Leave(c.get());
    auto& from = SceneManager::ObjectsOf(*_scene);
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    if (it != from.end()) {
        SceneManager::ObjectsOf(*scene).push_back(
            std::move(*it));  // leaves a null slot, compacted at frame end
        _scene->_holes = true;
    }
    _scene = scene;
    TakeSceneOrder();
    if (_activeInHierarchy && !_destroyRequested)
        for (auto& c : _components) PassList::Join(c.get());
    // Children follow after their parent has its new number, so parents stay ahead of the children
    // moved with them.
    for (Transform* c : _transform._children) c->_gameObject->MoveToScene(scene);
}

// An object numbered 5 that moves when the counter stands at 8 becomes 9, after everything already
// in the new scene.
void GameObject::TakeSceneOrder() { _order = ++g_nextOrder; }
