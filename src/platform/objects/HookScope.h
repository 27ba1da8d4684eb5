#pragma once
// Which component the engine is running code for right now: one of its hooks, a task it owns, or a tween
// callback linked to it. Tweens made while a component is current are linked to it (Tween.h), so an
// animation never calls into a component that has been destroyed.
class Component;

class HookScope {
public:
    explicit HookScope(Component* c) : _saved(s_current) { s_current = c; }
    ~HookScope() { s_current = _saved; }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;
    static Component* Current() { return s_current; }

private:
    Component* _saved;
    static inline Component* s_current = nullptr;
};
