#pragma once
// Named scene set-ups and the set of loaded scenes.
//
// A load asked for during a frame takes effect at that frame's end (after end-of-frame tasks and the
// frame's destroys); the new scene's Start hooks run at the beginning of the next frame, before its first
// Update. A load asked for while that end-of-frame work runs (in an Awake of the new scene, in an OnDestroy
// of the old one) waits for the next frame's end. Outside a frame a load is immediate, except when asked for
// from inside a set-up, an Instantiate or a teardown: then it runs as soon as that has finished, never in
// the middle of it.
//
// A Single load unloads every open scene as a whole: the disable hooks of all their objects run, then the
// destroy hooks, and only then is any memory freed. Objects marked with DontDestroyOnLoad live in a scene
// of their own, which is always first in update order. Reset tears everything down without telling the
// load observer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/objects/Scene.h"

class Component;
class GameObject;

enum class LoadSceneMode { Single, Additive };

class SceneManager {
public:
    using Setup = std::function<void(Scene&)>;

    static void Register(const std::string& name, Setup setup);
    static bool IsRegistered(const std::string& name);
    // Deferred to the end of the current frame; immediate when no frame is running.
    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    // The loaded scene of that name, or null.
    static Scene* GetSceneByName(const std::string& name);
    static Scene* GetActiveScene();             // the most recently loaded scene
    static std::vector<Scene*> LoadedScenes();  // load order, persistent scene excluded
    static Scene* PersistentScene();
    // Called when a scene finishes loading or unloading (trace, tests).
    static void SetLoadObserver(std::function<void(const std::string& name, bool loaded)> obs);

    // Everything below is for the engine and for tests.
    static void BeginBatch();  // objects built until EndBatch get their Awake together at EndBatch
    static void EndBatch();
    static bool InBatch();
    static Scene* SetupTarget();
    static void ProcessEndOfFrame();  // destroys, then scene loads
    static void QueueDestroy(GameObject* obj);
    static void QueueDestroy(Component* c);
    static void MarkDontDestroyOnLoad(GameObject* obj);
    static void SetFrameRunning(bool running);
    // All scenes in update order: persistent first, then loaded scenes in load order.
    static void ForEachScene(const std::function<void(Scene&)>& fn);
    static std::vector<Scene*> UpdateOrder();
    // The same order without building a list: index 0 is the persistent scene. Use an index loop; the count
    // only changes at the frame's end.
    static int SceneCount();
    static Scene* SceneAt(int index);
    // Unloads everything, forgets pending work; keeps registrations unless asked.
    static void Reset(bool forgetRegistrations = false);

    static void RunDisable(Component* c);
    static void RunDestroy(Component* c);
    static std::vector<std::unique_ptr<GameObject>>& ObjectsOf(Scene& s);
    // Drops the empty slots left by freed and moved objects; nothing to do in most frames.
    static void Compact(Scene& s);

private:
    static void DoLoad(const std::string& name, LoadSceneMode mode);
    static void Unload(Scene* scene);
    static void UnloadScenes(const std::vector<Scene*>& scenes);
    static void DrainIdleLoads();
    static void ProcessDestroys();
    static void DestroyTrees(const std::vector<GameObject*>& roots);
    // Runs the disable, then destroy hooks of everything `collect` yields, again for what the hooks create,
    // then frees it all.
    static void TearDown(const std::function<void(std::vector<GameObject*>&)>& collect);
};
