#pragma once
// The components one pass of the frame loop visits, kept in update order as objects are switched on and
// off, made, moved and freed, so a frame visits only what has work in that pass instead of every object.
//
// Update order is (scene, object, component): the persistent scene first, then loaded scenes in load
// order (their handles grow), objects in the order they joined their scene, components in attach order.
// Members are the enabled components of objects active in the hierarchy that may have work in the pass: not
// yet started (Start), or not yet found to keep the empty default hook (Update, LateUpdate). Whether a member
// is enabled, destroyed or started is checked as it is visited, as before.
#include <cstdint>
#include <functional>
#include <vector>

// Where the standard library makes an empty vector at compile time (libstdc++), the lists are constant-
// initialised; with the page's older libc++ they are made before main instead, which nothing precedes.
#if defined(__cpp_lib_constexpr_vector)
#define LB_PASS_LIST_CONSTEXPR constexpr
#define LB_PASS_LIST_CONSTINIT constinit
#else
#define LB_PASS_LIST_CONSTEXPR
#define LB_PASS_LIST_CONSTINIT
#endif

class Component;
class GameObject;

class PassList {
public:
    enum class Pass : uint8_t { Start, Update, LateUpdate };
    static constexpr int PassCount = 3;

    static PassList& Of(Pass pass);
    // Into every pass the component has work in (its object just became active, or it was attached to an
    // active one), and out of all of them again (object switched off, moved, or the component freed).
    static void Join(Component* c);
    static void Leave(Component* c);
    // Out of every pass, each component of the objects `dying` picks (about to be freed; still alive now).
    static void DropObjects(const std::function<bool(GameObject*)>& dying);
    // Forgets every member; for a reset, once everything is freed.
    static void ClearAll();

    void Remove(Component* c);
    bool empty() const { return _entries.empty(); }

    // Calls `fn` on each member in order. Members that join during the walk are visited in the same walk
    // when they sit after the one being visited, like a look at every object in order would find them.
    template <typename Fn>
    void ForEach(Fn&& fn) {
        for (size_t i = 0; i < _entries.size();) {
            const Entry e = _entries[i];
            const uint64_t version = _version;
            fn(e.c);
            i = version == _version ? i + 1 : UpperBound(e);
        }
    }

private:
    friend struct PassListStore;
    struct Entry {
        int scene;
        uint64_t object;
        uint64_t component;
        Component* c;
    };
    static Entry EntryOf(Component* c);
    static bool Before(const Entry& a, const Entry& b);
    void Insert(Component* c);
    size_t UpperBound(const Entry& e) const;
    explicit LB_PASS_LIST_CONSTEXPR PassList(Pass pass) : _pass(pass) {}

    Pass _pass;
    std::vector<Entry> _entries;
    uint64_t _version = 0;  // grows on every change, so a walk knows to find its place again
};
