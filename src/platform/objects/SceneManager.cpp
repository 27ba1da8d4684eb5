#include "platform/objects/SceneManager.h"

#include <algorithm>
#include <map>

#include "platform/objects/GameObject.h"
#include "platform/objects/HookScope.h"
#include "platform/objects/PassList.h"

namespace {
struct State {
    std::map<std::string, SceneManager::Setup> registry;
    std::unique_ptr<Scene> persistent;
    std::vector<std::unique_ptr<Scene>> loaded;
    std::vector<std::pair<std::string, LoadSceneMode>> pendingLoads;
    std::vector<GameObject*> pendingDestroyObjects;
    std::vector<Component*> pendingDestroyComponents;
    std::vector<GameObject*> batchObjects;
    int batchDepth = 0;
    int busy = 0;  // inside a load, a batch's hooks, a teardown or a reset: loads wait
    Scene* setupTarget = nullptr;
    bool frameRunning = false;
    int nextHandle = 2;
    std::function<void(const std::string&, bool)> observer;
};
State& MakeState() {
    static State s;
    return s;
}
// Made at first use, then reached without the guard of a function's static: asked many times a frame.
State* g_state = nullptr;
inline State& S() { return g_state ? *g_state : *(g_state = &MakeState()); }
Scene* Persistent() {
    if (!S().persistent) S().persistent = std::make_unique<Scene>("DontDestroyOnLoad", 1);
    return S().persistent.get();
}
struct Busy {
    Busy() { ++S().busy; }
    ~Busy() { --S().busy; }
};
// More rounds than this in one frame's end means hooks keep destroying what they create; the rest waits.
constexpr int MaxDestroyRounds = 32;
constexpr int MaxIdleLoads = 32;
}  // namespace

void SceneManager::Register(const std::string& name, Setup setup) { S().registry[name] = std::move(setup); }
bool SceneManager::IsRegistered(const std::string& name) { return S().registry.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    S().pendingLoads.emplace_back(name, mode);
    DrainIdleLoads();
}

void SceneManager::DrainIdleLoads() {
    auto& st = S();
    for (int n = 0; n < MaxIdleLoads; ++n) {
        if (st.frameRunning || st.busy > 0 || st.batchDepth > 0 || st.pendingLoads.empty()) return;
        auto [name, mode] = st.pendingLoads.front();
        st.pendingLoads.erase(st.pendingLoads.begin());
        DoLoad(name, mode);
    }
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (auto& s : S().loaded)
        if (s->name() == name) return s.get();
    return nullptr;
}

Scene* SceneManager::GetActiveScene() {
    if (S().setupTarget) return S().setupTarget;
    return S().loaded.empty() ? Persistent() : S().loaded.back().get();
}

std::vector<Scene*> SceneManager::LoadedScenes() {
    std::vector<Scene*> out;
    for (auto& s : S().loaded) out.push_back(s.get());
    return out;
}

Scene* SceneManager::PersistentScene() { return Persistent(); }

void SceneManager::SetLoadObserver(std::function<void(const std::string&, bool)> obs) {
    S().observer = std::move(obs);
}

void SceneManager::BeginBatch() { ++S().batchDepth; }

void SceneManager::EndBatch() {
    auto& st = S();
    if (st.batchDepth == 0) return;
    if (--st.batchDepth > 0) return;
    {
        Busy busy;
        // Awake in creation order, once every object of the batch exists and is wired.
        std::vector<GameObject*> objs;
        objs.swap(st.batchObjects);
        for (GameObject* o : objs) o->_pendingAwake = false;
        for (GameObject* o : objs)
            if (!o->IsDestroyed() && o->activeInHierarchy()) o->AwakeTree();
    }
    DrainIdleLoads();
}

bool SceneManager::InBatch() { return S().batchDepth > 0; }
Scene* SceneManager::SetupTarget() { return S().setupTarget; }

void SceneManager::QueueDestroy(GameObject* obj) { S().pendingDestroyObjects.push_back(obj); }
void SceneManager::QueueDestroy(Component* c) { S().pendingDestroyComponents.push_back(c); }

void SceneManager::MarkDontDestroyOnLoad(GameObject* obj) {
    while (obj->transform()->parent()) obj = obj->transform()->parent()->gameObject();
    if (obj->IsDestroyed()) return;  // already on its way out
    obj->MoveToScene(Persistent());
}

void SceneManager::SetFrameRunning(bool running) { S().frameRunning = running; }

std::vector<Scene*> SceneManager::UpdateOrder() {
    std::vector<Scene*> out{Persistent()};
    for (auto& s : S().loaded) out.push_back(s.get());
    return out;
}

int SceneManager::SceneCount() { return 1 + static_cast<int>(S().loaded.size()); }

Scene* SceneManager::SceneAt(int index) {
    if (index == 0) return Persistent();
    auto& loaded = S().loaded;
    return index > 0 && index <= static_cast<int>(loaded.size())
               ? loaded[static_cast<size_t>(index - 1)].get()
               : nullptr;
}

void SceneManager::ForEachScene(const std::function<void(Scene&)>& fn) {
    for (int i = 0; i < SceneCount(); ++i)
        if (Scene* s = SceneAt(i)) fn(*s);
}

static void CollectTree(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (size_t i = 0; i < o->transform()->children().size(); ++i)
        CollectTree(o->transform()->children()[i]->gameObject(), out);
}

void SceneManager::TearDown(const std::function<void(std::vector<GameObject*>&)>& collect) {
    auto& st = S();
    Busy busy;
    std::vector<GameObject*> list;
    // Each gathered object carries this teardown's number and its place in `list`.
    static uint64_t s_teardowns = 0;
    const uint64_t mark = ++s_teardowns;
    auto seen = [mark](const GameObject* g) { return g->_teardown == mark; };
    auto gather = [&] {
        std::vector<GameObject*> found;
        collect(found);
        for (GameObject* o : found) {
            if (seen(o)) continue;
            o->_teardown = mark;
            o->_teardownIndex = list.size();
            o->_destroyRequested = true;  // lookups skip it from now on; its components stay reachable
                                          // to their own hooks until each one's OnDestroy
            list.push_back(o);
        }
    };
    gather();
    // Index loops: the hooks may add components, create objects under the dying ones (gathered in the
    // next round) or destroy other objects (queued).
    for (size_t done = 0; done < list.size();) {
        const size_t end = list.size();
        for (size_t i = done; i < end; ++i)
            for (size_t k = 0; k < list[i]->components().size(); ++k)
                RunDisable(list[i]->components()[k].get());
        for (size_t i = done; i < end; ++i)
            for (size_t k = 0; k < list[i]->components().size(); ++k)
                RunDestroy(list[i]->components()[k].get());
        done = end;
        gather();
    }
    // Nothing may keep pointing at what goes now.
    auto dying = [&](GameObject* g) { return seen(g); };
    std::erase_if(st.pendingDestroyObjects, dying);
    std::erase_if(st.pendingDestroyComponents, [&](Component* c) { return dying(c->gameObject()); });
    std::erase_if(st.batchObjects, dying);
    PassList::DropObjects(dying);
    // Out of their scenes' lists in one look at each, then freed deepest first (gathered parents-first); a
    // parent freed earlier would only unhook its children.
    std::vector<std::unique_ptr<GameObject>> doomed(list.size());
    std::vector<Scene*> scenes;
    for (GameObject* o : list)
        if (std::find(scenes.begin(), scenes.end(), o->scene()) == scenes.end()) scenes.push_back(o->scene());
    for (Scene* scene : scenes)
        for (auto& slot : scene->_objects)
            if (slot && seen(slot.get())) {
                doomed[slot->_teardownIndex] = std::move(slot);
                scene->_holes = true;
            }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) it->reset();
    for (int i = 0; i < SceneCount(); ++i) Compact(*SceneAt(i));
}

void SceneManager::DestroyTrees(const std::vector<GameObject*>& roots) {
    TearDown([&roots](std::vector<GameObject*>& out) {
        for (GameObject* r : roots) CollectTree(r, out);
    });
}

void SceneManager::ProcessDestroys() {
    auto& st = S();
    for (int round = 0; round < MaxDestroyRounds; ++round) {
        if (st.pendingDestroyComponents.empty() && st.pendingDestroyObjects.empty()) return;
        // Components first; their hooks free nothing, so every queued pointer stays valid in this loop.
        auto comps = std::move(st.pendingDestroyComponents);
        st.pendingDestroyComponents.clear();
        for (Component* c : comps) {
            GameObject* o = c->gameObject();
            if (!o) continue;
            auto& list = o->_components;
            if (std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }) == list.end())
                continue;
            RunDisable(c);
            RunDestroy(c);
            PassList::Leave(c);
            // The hooks may have added components: look the slot up again.
            list.erase(std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }));
        }
        // Whole trees; TearDown drops any queued entry of what it frees.
        auto objs = std::move(st.pendingDestroyObjects);
        st.pendingDestroyObjects.clear();
        if (!objs.empty()) DestroyTrees(objs);
    }
}

void SceneManager::ProcessEndOfFrame() {
    auto& st = S();
    ProcessDestroys();
    // Loads asked for from here on (by the hooks below) wait for the next frame's end.
    auto loads = std::move(st.pendingLoads);
    st.pendingLoads.clear();
    for (auto& [name, mode] : loads) DoLoad(name, mode);
    ProcessDestroys();  // what the new scenes' Awake or the old ones' OnDestroy asked for
    for (int i = 0; i < SceneCount(); ++i) Compact(*SceneAt(i));
}

void SceneManager::DoLoad(const std::string& name, LoadSceneMode mode) {
    auto& st = S();
    auto reg = st.registry.find(name);
    if (reg == st.registry.end()) return;  // unknown scenes are ignored, like an unbuilt scene
    Busy busy;
    if (mode == LoadSceneMode::Single && !st.loaded.empty()) UnloadScenes(LoadedScenes());
    st.loaded.push_back(std::make_unique<Scene>(name, st.nextHandle++));
    Scene* scene = st.loaded.back().get();
    Scene* previousTarget = st.setupTarget;
    st.setupTarget = scene;
    BeginBatch();
    Setup setup = reg->second;  // the set-up may register scenes
    setup(*scene);
    st.setupTarget = previousTarget;
    EndBatch();
    if (st.observer) st.observer(name, true);
}

void SceneManager::Unload(Scene* scene) { UnloadScenes({scene}); }

void SceneManager::UnloadScenes(const std::vector<Scene*>& scenes) {
    auto& st = S();
    TearDown([&scenes](std::vector<GameObject*>& out) {
        for (Scene* s : scenes)
            for (size_t i = 0; i < s->_objects.size(); ++i)
                if (GameObject* o = s->_objects[i].get()) out.push_back(o);
    });
    std::vector<std::string> names;
    for (Scene* s : scenes) {
        names.push_back(s->name());
        s->_loaded = false;
        s->_objects.clear();
        auto it = std::find_if(st.loaded.begin(), st.loaded.end(), [s](auto& p) { return p.get() == s; });
        if (it != st.loaded.end()) st.loaded.erase(it);
    }
    if (st.observer)
        for (const auto& n : names) st.observer(n, false);
}

void SceneManager::Reset(bool forgetRegistrations) {
    auto& st = S();
    st.observer = nullptr;
    st.frameRunning = false;
    st.pendingLoads.clear();
    {
        Busy busy;
        std::vector<Scene*> all = LoadedScenes();
        if (st.persistent) all.push_back(st.persistent.get());
        TearDown([&all](std::vector<GameObject*>& out) {
            for (Scene* s : all)
                for (size_t i = 0; i < s->_objects.size(); ++i)
                    if (GameObject* o = s->_objects[i].get()) out.push_back(o);
        });
        st.loaded.clear();
        st.persistent.reset();
    }
    PassList::ClearAll();
    st.pendingLoads.clear();
    st.pendingDestroyObjects.clear();
    st.pendingDestroyComponents.clear();
    st.batchObjects.clear();
    st.batchDepth = 0;
    st.setupTarget = nullptr;
    if (forgetRegistrations) st.registry.clear();
}

// Registration of objects built inside a batch.
void RegisterBatchObject(GameObject* o) { S().batchObjects.push_back(o); }

void SceneManager::RunDisable(Component* c) {
    if (c->_enabledCalled) {
        c->_enabledCalled = false;
        HookScope scope(c);
        c->OnDisable();
    }
}

void SceneManager::RunDestroy(Component* c) {
    c->_destroyRequested = true;
    if (c->_gameObject) ++c->_gameObject->_componentSet;
    if (c->_awoken && *c->_alive) {
        *c->_alive = false;  // before the hook, so it runs once even if the hook re-enters
        HookScope scope(c);
        c->OnDestroy();
    }
    *c->_alive = false;
}

std::vector<std::unique_ptr<GameObject>>& SceneManager::ObjectsOf(Scene& s) { return s._objects; }

void SceneManager::Compact(Scene& s) {
    if (!s._holes) return;  // nothing was freed or moved out since the last time
    s._holes = false;
    s._objects.erase(std::remove(s._objects.begin(), s._objects.end(), nullptr), s._objects.end());
}
