#include "platform/objects/Engine.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/HookScope.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Task.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"

struct EngineAccess {
    static bool Ready(const Component* c) { return c->_enabled && !c->_destroyRequested; }
    static bool StartPending() { return Component::s_startPending; }
    static void SetStartPending(bool pending) { Component::s_startPending = pending; }
    static bool NeedsStart(Component* c);
    static void RunStart(Component* c);
    static void RunUpdate(Component* c);
    static void RunLateUpdate(Component* c);
};

namespace {
std::function<void()> g_render;
std::function<void()> g_endOfFrame;
double g_realtime = 0.0;

using Objects = std::vector<std::unique_ptr<GameObject>>;

// Runs `fn` on every ready component of the object in slot `i`; false when the object was not active.
template <typename Fn>
bool VisitObject(Objects& objs, size_t i, Fn& fn) {
    GameObject* o = objs[i].get();
    if (!o || o->IsDestroyed() || !o->activeInHierarchy()) return false;
    auto& comps = o->components();
    for (size_t k = 0; k < comps.size(); ++k) {
        Component* c = comps[k].get();
        // The object was just found active (and is checked again after every hook).
        if (!EngineAccess::Ready(c)) continue;
        fn(c);
        if (objs.size() <= i || objs[i].get() != o) break;  // object moved away
        if (o->IsDestroyed() || !o->activeInHierarchy()) break;
    }
    return true;
}

// Where the active objects were when the frame loop last looked, in update order; valid while the
// scenes' layout epoch has not moved on. Most objects (pools, fragments) sit inactive, so the passes of
// an ordinary frame visit only these instead of every object.
struct Slot {
    int scene;
    size_t index;
};
std::vector<Slot> g_active;
uint64_t g_activeEpoch = 0;

// Every object from (scene, index) on, in update order; records the active ones when `record` is set.
template <typename Fn>
void ScanFrom(int scene, size_t index, Fn& fn, bool record) {
    for (int s = scene; s < SceneManager::SceneCount(); ++s) {
        Objects& objs = SceneManager::ObjectsOf(*SceneManager::SceneAt(s));
        // Index loops throughout: hooks may create objects (appended), add components, or move objects to
        // the persistent scene (leaving a null slot); nothing is freed before the frame's end.
        for (size_t i = s == scene ? index : 0; i < objs.size(); ++i)
            if (VisitObject(objs, i, fn) && record) g_active.push_back(Slot{s, i});
    }
}

template <typename Fn>
void ForEachReadyComponent(Fn&& fn) {
    const uint64_t epoch = SceneManager::LayoutEpoch();
    if (g_activeEpoch != epoch) {
        g_active.clear();
        // Room for every object, so the list never grows in the middle of play.
        size_t objects = 0;
        for (int sc = 0; sc < SceneManager::SceneCount(); ++sc)
            objects += SceneManager::ObjectsOf(*SceneManager::SceneAt(sc)).size();
        if (g_active.capacity() < objects) g_active.reserve(objects + objects / 4);
        ScanFrom(0, 0, fn, true);
        // Anything switched on or created by the hooks of this pass makes the list incomplete.
        g_activeEpoch = SceneManager::LayoutEpoch() == epoch ? epoch : 0;
        return;
    }
    Slot next{0, 0};
    for (const Slot& slot : g_active) {
        if (SceneManager::LayoutEpoch() != epoch) break;
        Objects& objs = SceneManager::ObjectsOf(*SceneManager::SceneAt(slot.scene));
        if (slot.index < objs.size()) VisitObject(objs, slot.index, fn);
        next = Slot{slot.scene, slot.index + 1};
    }
    if (SceneManager::LayoutEpoch() != epoch) {
        // A hook switched something on (or made or moved an object): the rest of the pass looks at
        // everything, as if there were no list.
        g_activeEpoch = 0;
        ScanFrom(next.scene, next.index, fn, false);
    }
}
}  // namespace

void Engine::Frame(float rawDelta) {
    g_realtime += rawDelta;
    Time::BeginFrame(rawDelta, static_cast<float>(g_realtime));
    Tweens::BeginFrame();
    SceneManager::SetFrameRunning(true);
    Input::Sample(Time::frameCount());

    // Starts may make more components ready (they create objects); run until none is left. Nothing can be
    // waiting for its Start unless something was attached, enabled or switched on since the last look.
    if (EngineAccess::StartPending()) {
        EngineAccess::SetStartPending(false);
        bool any = true;
        for (int guard = 0; guard < 8 && any; ++guard) {
            any = false;
            ForEachReadyComponent([&](Component* c) {
                if (EngineAccess::NeedsStart(c)) {
                    any = true;
                    EngineAccess::RunStart(c);
                }
            });
        }
        if (any) EngineAccess::SetStartPending(true);  // the guard ran out: look again next frame
    }
    ForEachReadyComponent([](Component* c) {
        if (!EngineAccess::NeedsStart(c)) EngineAccess::RunUpdate(c);
    });
    Tasks::ResumeAfterUpdate();
    Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime());
    ForEachReadyComponent([](Component* c) {
        if (!EngineAccess::NeedsStart(c)) EngineAccess::RunLateUpdate(c);
    });
    Tasks::ResumeEndOfFrame();
    SceneManager::ProcessEndOfFrame();
    SceneManager::SetFrameRunning(false);
    if (g_endOfFrame) g_endOfFrame();
    if (g_render) g_render();
}

void Engine::SetRenderHook(std::function<void()> render) { g_render = std::move(render); }
void Engine::SetEndOfFrameHook(std::function<void()> hook) { g_endOfFrame = std::move(hook); }
float Engine::realtime() { return static_cast<float>(g_realtime); }

void Engine::Reset() {
    Tweens::Reset();
    Tasks::Reset();
    SceneManager::Reset();
    Tasks::Reset();
    Tweens::Reset();
    Input::Reset();
    Time::Reset();
    Application::Reset();
    g_realtime = 0.0;
    g_render = nullptr;
    g_endOfFrame = nullptr;
}

bool EngineAccess::NeedsStart(Component* c) { return !c->_started; }
void EngineAccess::RunStart(Component* c) {
    c->_started = true;
    HookScope scope(c);
    c->Start();
}
void EngineAccess::RunUpdate(Component* c) {
    HookScope scope(c);
    c->Update();
}
void EngineAccess::RunLateUpdate(Component* c) {
    HookScope scope(c);
    c->LateUpdate();
}
