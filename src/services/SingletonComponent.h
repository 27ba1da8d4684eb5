#pragma once
// Base of components that exist once. `Instance()` finds the live one on demand; a second copy removes
// itself in its creation hook.
#include "platform/objects/FindObject.h"
#include "platform/objects/GameObject.h"

template <typename T>
class SingletonComponent : public Component {
public:
    static T* Instance() {
        if (T* live = _instance.Get()) return live;  // one look, asked many times a frame
        _instance = WeakRef<T>(FindFirstActive<T>());
        return _instance.Get();
    }

protected:
    void Awake() override {
        if (!IsInstance()) GameObject::Destroy(this);
    }
    bool IsInstance() { return Instance() == static_cast<T*>(this); }
    // The persistent managers' creation hook: a duplicate removes itself; the instance survives scene loads.
    // Returns false for a duplicate, which must then stop.
    bool AwakePersistent() {
        if (!IsInstance()) {
            GameObject::Destroy(this);
            return false;
        }
        GameObject::DontDestroyOnLoad(gameObject());
        return true;
    }

private:
    static inline WeakRef<T> _instance;
};
