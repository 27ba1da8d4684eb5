#pragma once
// Base of every behaviour attached to a GameObject.
//
// Hooks, as the game relies on them:
//  Awake      once, when the component comes into being on an active object (for a scene set-up or an
//             Instantiate: after the whole tree is built and wired), else at the object's first activation;
//  OnEnable   after Awake and whenever the object becomes active again (component enabled);
//  Start      once, at the start of the first frame after the component became active and enabled,
//             before its first Update; every Start of that frame runs before any Update;
//  Update / LateUpdate   once per frame while active and enabled (see Engine for the order);
//  OnDisable  when the object is deactivated or the component disabled or destroyed;
//  OnDestroy  at the end of the frame in which Destroy was called (after OnDisable).
#include <cstdint>
#include <memory>

class GameObject;
class Transform;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject* gameObject() const { return _gameObject; }
    Transform* transform() const;
    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    // True once Destroy was called on the component or its object; the memory lives until frame end.
    bool IsDestroyed() const { return _destroyRequested; }
    const std::shared_ptr<bool>& aliveToken() const { return _alive; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Which of a few kinds a system has found this component to be, kept with it since its type never
    // changes (0: not looked at yet); the UI walks read it instead of casting every component each time.
    uint8_t kindBits() const { return _kindBits; }
    void SetKindBits(uint8_t bits) const { _kindBits = bits; }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The empty defaults own up to being empty, so the frame loop stops calling them.
    virtual void Update() { s_emptyHook = true; }
    virtual void LateUpdate() { s_emptyHook = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class SceneManager;
    friend class Engine;
    friend struct EngineAccess;
    friend class PassList;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;  // OnEnable ran and OnDisable has not yet
    bool _destroyRequested = false;
    bool _noUpdate = false;      // its Update is the empty default
    bool _noLateUpdate = false;  // its LateUpdate is the empty default
    uint8_t _passes = 0;         // which PassLists hold it
    mutable uint8_t _kindBits = 0;
    uint64_t _order = 0;  // attach order, for the pass lists
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    // Set whenever a component may have become ready for its Start (attached, enabled, its object
    // switched on or moved under an active parent); the frame loop looks for Starts only then.
    static inline bool s_startPending = true;
    static inline bool s_emptyHook = false;
};

// A reference that knows when its component has been destroyed.
template <typename T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p) : _p(p) {
        if (p) _token = p->aliveToken();
    }
    T* Get() const { return IsAlive() ? _p : nullptr; }
    // Only the component holds its token strongly, so while the token lives the component does.
    bool IsAlive() const { return _p && !_token.expired() && *_p->aliveToken() && !_p->IsDestroyed(); }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return IsAlive(); }

private:
    T* _p = nullptr;
    std::weak_ptr<bool> _token;
};
