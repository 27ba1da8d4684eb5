/*
 * Keeps the loaded scenes, one persistent scene and the queues of work put off during a frame, and
 * runs the hooks when scenes or objects come and go. A load finds the registered setup by name,
 * lets it fill a new scene inside a batch, and wakes the objects when the outermost batch ends.
 * While a frame is flagged as running, loads wait in a queue; ProcessEndOfFrame handles component
 * destroys, then object destroys, then loads. All of it shares the single State returned by S().
 */
#include "platform/SceneManager.h"

#include <algorithm>
#include <map>

#include "platform/GameObject.h"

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
    Scene* setupTarget = nullptr;
    bool frameRunning = false;
    // Handle 1 belongs to the persistent scene. Reset leaves this counter alone, so handles are
    // not reused by later loads.
    int nextHandle = 2;
    std::function<void(const std::string&, bool)> observer;
};
// Built on the first call, so scenes can be registered from static initialisers in other source
// files.
State& S() {
    static State s;
    return s;
}
Scene* Persistent() {
    if (!S().persistent) S().persistent = std::make_unique<Scene>("DontDestroyOnLoad", 1);
    return S().persistent.get();
}
}  // namespace

// Registering a name again replaces its setup.
void SceneManager::Register(const std::string& name, Setup setup) { S().registry[name] = std::move(setup); }
bool SceneManager::IsRegistered(const std::string& name) { return S().registry.count(name) > 0; }

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    if (S().frameRunning) S().pendingLoads.emplace_back(name, mode);
    else DoLoad(name, mode);
}

// When a name is loaded more than once, the earliest load still present is returned.
Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (auto& s : S().loaded)
        if (s->name() == name) return s.get();
    return nullptr;
}

// While a setup runs this is the scene being filled; otherwise it is the latest one loaded, or the
// persistent scene when none is.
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
    // Only the outermost batch wakes objects: a load inside another scene's setup takes the depth
    // from 1 to 2 and back to 1, and its objects wait for the outer EndBatch.
    if (--S().batchDepth > 0) return;
    // Awake in creation order, once every object of the batch exists and is wired.
    std::vector<GameObject*> objs;
    // Taking the list out first lets an Awake open a batch of its own without disturbing this walk
    // or waking these objects again.
    objs.swap(S().batchObjects);
    for (GameObject* o : objs) o->_pendingAwake = false;
    for (GameObject* o : objs)
        if (!o->IsDestroyed() && o->activeInHierarchy()) o->AwakeTree();
}

bool SceneManager::InBatch() { return S().batchDepth > 0; }
Scene* SceneManager::SetupTarget() { return S().setupTarget; }

void SceneManager::QueueDestroy(GameObject* obj) { S().pendingDestroyObjects.push_back(obj); }
void SceneManager::QueueDestroy(Component* c) { S().pendingDestroyComponents.push_back(c); }

// The whole tree moves, starting from its root. Single loads empty only the loaded list, so what
// is in the persistent scene outlives them.
void SceneManager::MarkDontDestroyOnLoad(GameObject* obj) {
    while (obj->transform()->parent()) obj = obj->transform()->parent()->gameObject();
    obj->MoveToScene(Persistent());
}

void SceneManager::SetFrameRunning(bool running) { S().frameRunning = running; }

// A fresh list of pointers, so a scene loaded while a caller walks it is not visited in that walk.
std::vector<Scene*> SceneManager::UpdateOrder() {
    std::vector<Scene*> out{Persistent()};
    for (auto& s : S().loaded) out.push_back(s.get());
    return out;
}

void SceneManager::ForEachScene(const std::function<void(Scene&)>& fn) {
    for (Scene* s : UpdateOrder()) fn(*s);
}

// Parents go in before their children: A with children B (parent of C) and D gives A, B, C, D.
// Callers free in reverse, D, C, B, A.
static void CollectTree(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (Transform* c : o->transform()->children()) CollectTree(c->gameObject(), out);
}

// Disable hooks for every object, then destroy hooks, then the memory, deepest objects first.
static void DestroyTrees(const std::vector<GameObject*>& objs) {
    for (GameObject* o : objs)
        for (auto& c : o->components()) SceneManager::RunDisable(c.get());
    for (GameObject* o : objs)
        for (auto& c : o->components()) SceneManager::RunDestroy(c.get());
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) {
        GameObject* o = *it;
        Scene* scene = o->scene();
        auto& list = SceneManager::ObjectsOf(*scene);
        auto found = std::find_if(list.begin(), list.end(), [o](auto& p) { return p.get() == o; });
        // The slot is emptied, not erased, so the positions of the other objects hold until
        // Compact.
        if (found != list.end()) found->reset();  // slot compacted after the frame
    }
    for (Scene* s : SceneManager::UpdateOrder()) SceneManager::Compact(*s);
}

void SceneManager::ProcessEndOfFrame() {
    auto& st = S();
    // Component destroys.
    while (!st.pendingDestroyComponents.empty()) {
        // Hooks may queue further destroys, so the batch is moved out before the walk and the
        // outer loop repeats until the queue stays empty.
        auto comps = std::move(st.pendingDestroyComponents);
        st.pendingDestroyComponents.clear();
        for (Component* c : comps) {
            GameObject* o = c->gameObject();
            if (!o) continue;
            auto& list = o->_components;
            auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            if (it == list.end()) continue;
            RunDisable(c);
            RunDestroy(c);
            // Searched again because the hooks may have changed the list, which would leave the
            // earlier iterator invalid.
            list.erase(std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }));
        }
    }
    // Object destroys (whole trees).
    while (!st.pendingDestroyObjects.empty()) {
        auto objs = std::move(st.pendingDestroyObjects);
        st.pendingDestroyObjects.clear();
        std::vector<GameObject*> trees;
        for (GameObject* o : objs) {
            if (!o->scene() || std::find(trees.begin(), trees.end(), o) != trees.end()) continue;
            CollectTree(o, trees);
        }
        DestroyTrees(trees);
    }
    // Scene loads.
    while (!st.pendingLoads.empty()) {
        auto loads = std::move(st.pendingLoads);
        st.pendingLoads.clear();
        // Loads run in the order asked for. With two Single loads queued, both setups run and the
        // second unloads the first scene.
        for (auto& [name, mode] : loads) DoLoad(name, mode);
    }
    for (Scene* s : UpdateOrder()) Compact(*s);
}

void SceneManager::DoLoad(const std::string& name, LoadSceneMode mode) {
    auto& st = S();
    auto reg = st.registry.find(name);
    // Checked before anything is unloaded, so a Single load of an unknown name leaves the current
    // scenes in place.
    if (reg == st.registry.end()) return;  // unknown scenes are ignored, like an unbuilt scene
    if (mode == LoadSceneMode::Single) {
        while (!st.loaded.empty()) Unload(st.loaded.front().get());
    }
    st.loaded.push_back(std::make_unique<Scene>(name, st.nextHandle++));
    Scene* scene = st.loaded.back().get();
    Scene* previousTarget = st.setupTarget;
    st.setupTarget = scene;
    BeginBatch();
    reg->second(*scene);
    // Restored before EndBatch, so Awake code no longer sees this scene as the setup target. A
    // nested load gives the outer scene back as target.
    st.setupTarget = previousTarget;
    EndBatch();
    // Follows the Awakes for an outermost load, but comes before them for a load nested in another
    // batch.
    if (st.observer) st.observer(name, true);
}

void SceneManager::Unload(Scene* scene) {
    auto& st = S();
    std::vector<GameObject*> objs;
    // Starting from roots alone collects each object once, as children are reached through their
    // parents.
    for (auto& o : scene->_objects)
        if (o && !o->transform()->parent()) CollectTree(o.get(), objs);
    // Disable and destroy hooks for the whole scene before any object goes away.
    for (GameObject* o : objs)
        for (auto& c : o->_components) RunDisable(c.get());
    for (GameObject* o : objs)
        for (auto& c : o->_components) RunDestroy(c.get());
    // Queued destroys pointing into this scene must go before its memory does, or
    // ProcessEndOfFrame would follow dangling pointers. This comes after the hooks, which may
    // queue more, and before the frees, because it reads each object's scene.
    auto drop = [scene](std::vector<GameObject*>& pending) {
        pending.erase(std::remove_if(pending.begin(), pending.end(), [scene](GameObject* g) { return g->scene() == scene; }),
                      pending.end());
    };
    drop(st.pendingDestroyObjects);
    st.pendingDestroyComponents.erase(
        std::remove_if(st.pendingDestroyComponents.begin(), st.pendingDestroyComponents.end(),
                       [scene](Component* c) { return c->gameObject()->scene() == scene; }),
        st.pendingDestroyComponents.end());
    scene->_loaded = false;
    // Copied because the observer is told after the scene itself has been freed.
    std::string name = scene->name();
    // Deepest objects first, so no child outlives its parent's memory.
    for (auto it = objs.rbegin(); it != objs.rend(); ++it) {
        GameObject* o = *it;
        for (auto& slot : scene->_objects)
            if (slot.get() == o) { slot.reset(); break; }
    }
    scene->_objects.clear();
    st.loaded.erase(std::find_if(st.loaded.begin(), st.loaded.end(), [scene](auto& p) { return p.get() == scene; }));
    if (st.observer) st.observer(name, false);
}

// Unloads every scene with its hooks, then the persistent one. The observer is dropped only after
// the unloads, so it still hears of them. Registrations stay unless asked otherwise, so the same
// scenes can be loaded again.
void SceneManager::Reset(bool forgetRegistrations) {
    auto& st = S();
    st.frameRunning = false;
    st.pendingLoads.clear();
    st.pendingDestroyObjects.clear();
    st.pendingDestroyComponents.clear();
    while (!st.loaded.empty()) Unload(st.loaded.front().get());
    if (st.persistent) {
        Scene* p = st.persistent.get();
        std::vector<GameObject*> objs;
        for (auto& o : p->_objects)
            if (o && !o->transform()->parent()) CollectTree(o.get(), objs);
        for (GameObject* o : objs)
            for (auto& c : o->_components) RunDisable(c.get());
        for (GameObject* o : objs)
            for (auto& c : o->_components) RunDestroy(c.get());
        for (auto it = objs.rbegin(); it != objs.rend(); ++it)
            for (auto& slot : p->_objects)
                if (slot.get() == *it) { slot.reset(); break; }
        // The next call to Persistent() makes a new, empty one.
        st.persistent.reset();
    }
    st.batchObjects.clear();
    st.batchDepth = 0;
    st.setupTarget = nullptr;
    st.observer = nullptr;
    if (forgetRegistrations) st.registry.clear();
}

// Registration of objects built inside a batch.
void RegisterBatchObject(GameObject* o) { S().batchObjects.push_back(o); }

void SceneManager::RunDisable(Component* c) {
    // The flag is cleared before the hook, so OnDisable runs once per enable even if the hook
    // leads back here, and callers need not check first.
    if (c->_enabledCalled) {
        c->_enabledCalled = false;
        c->OnDisable();
    }
}

void SceneManager::RunDestroy(Component* c) {
    c->_destroyRequested = true;
    // A component that never awoke gets no OnDestroy, and a repeated call finds the alive flag
    // false and skips it. The flag stays true during the hook itself.
    if (c->_awoken && *c->_alive) c->OnDestroy();
    *c->_alive = false;
}

std::vector<std::unique_ptr<GameObject>>& SceneManager::ObjectsOf(Scene& s) { return s._objects; }

void SceneManager::Compact(Scene& s) {
    // std::remove keeps the remaining objects in order, which searches by creation order rely on.
    s._objects.erase(std::remove(s._objects.begin(), s._objects.end(), nullptr), s._objects.end());
}
