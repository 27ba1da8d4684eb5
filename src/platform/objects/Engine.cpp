#include "platform/objects/Engine.h"

#include "platform/app/Application.h"
#include "platform/input/Input.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/HookScope.h"
#include "platform/objects/PassList.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Task.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"

// Component names this struct as a friend, so the frame loop reaches the private flags and hooks
// through it alone.
struct EngineAccess {
    // A member of a pass list has work now when its object is still active and it is enabled and alive.
    static bool Ready(const Component* c) {
        const GameObject* o = c->_gameObject;
        return c->_enabled && !c->_destroyRequested && !o->IsDestroyed() && o->activeInHierarchy();
    }
    static bool StartPending() { return Component::s_startPending; }
    static void SetStartPending(bool pending) { Component::s_startPending = pending; }
    static bool NeedsStart(Component* c) { return !c->_started; }
    static void RunStart(Component* c);
    static void RunUpdate(Component* c);
    static void RunLateUpdate(Component* c);
};

namespace {
std::function<void()> g_render;
bool g_renderSkipped = false;
std::function<void()> g_endOfFrame;
double g_realtime = 0.0;

PassList& StartList() { return PassList::Of(PassList::Pass::Start); }
PassList& UpdateList() { return PassList::Of(PassList::Pass::Update); }
PassList& LateList() { return PassList::Of(PassList::Pass::LateUpdate); }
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
            StartList().ForEach([&](Component* c) {
                if (EngineAccess::Ready(c) && EngineAccess::NeedsStart(c)) {
                    any = true;
                    EngineAccess::RunStart(c);
                }
            });
        }
        if (any) EngineAccess::SetStartPending(true);  // the guard ran out: look again next frame
    }
    UpdateList().ForEach([](Component* c) {
        if (EngineAccess::Ready(c) && !EngineAccess::NeedsStart(c)) EngineAccess::RunUpdate(c);
    });
    Tasks::ResumeAfterUpdate();
    Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime());
    LateList().ForEach([](Component* c) {
        if (EngineAccess::Ready(c) && !EngineAccess::NeedsStart(c)) EngineAccess::RunLateUpdate(c);
    });
    Tasks::ResumeEndOfFrame();
    SceneManager::ProcessEndOfFrame();
    SceneManager::SetFrameRunning(false);
    if (g_endOfFrame) g_endOfFrame();
    if (g_render && !g_renderSkipped) g_render();
}

void Engine::SetRenderHook(std::function<void()> render) { g_render = std::move(render); }
void Engine::SetRenderSkipped(bool skipped) { g_renderSkipped = skipped; }
void Engine::RenderOnly() {
    if (g_render) g_render();
}
void Engine::SetEndOfFrameHook(std::function<void()> hook) { g_endOfFrame = std::move(hook); }
float Engine::realtime() { return static_cast<float>(g_realtime); }

void Engine::Reset() {
    Tweens::Reset();
    Tasks::Reset();
    SceneManager::Reset();
    // Tasks and tweens are reset a second time because taking down the scenes can run component
    // code that adds new ones.
    Tasks::Reset();
    Tweens::Reset();
    Input::Reset();
    Time::Reset();
    Application::Reset();
    g_realtime = 0.0;
    // Both hooks are dropped, so they must be set again before later frames draw anything.
    g_render = nullptr;
    g_endOfFrame = nullptr;
}

void EngineAccess::RunStart(Component* c) {
    // Marked and taken off the list before the call, so nothing that Start does can lead to a
    // second one.
    c->_started = true;
    StartList().Remove(c);
    HookScope scope(c);
    c->Start();
}
void EngineAccess::RunUpdate(Component* c) {
    HookScope scope(c);
    // The base Update sets this flag, so if it is set after the call the component is dropped from
    // the list for good. An override must therefore not call Component::Update().
    Component::s_emptyHook = false;
    c->Update();
    if (Component::s_emptyHook) {
        c->_noUpdate = true;
        UpdateList().Remove(c);
    }
}
void EngineAccess::RunLateUpdate(Component* c) {
    HookScope scope(c);
    Component::s_emptyHook = false;
    c->LateUpdate();
    if (Component::s_emptyHook) {
        // Kept apart from _noUpdate, so a component with only one of the two hooks stays on that
        // list.
        c->_noLateUpdate = true;
        LateList().Remove(c);
    }
}
