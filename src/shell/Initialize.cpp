#include "shell/Initialize.h"

#include "ads/AppPluginCode.h"
#include "platform/io/Trace.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"

namespace {
void TraceScene(const std::string& name) {
    if (Trace::enabled()) Trace::Write("scene", {{"name", name}});
}
}  // namespace

void Initialize::RuntimeInitializeApplication() {
    Time::SetVSyncCount(1);
    Time::SetTargetFrameRate(60);
    AppPluginCode::SetupFlurryAnalytics();
    // Every scene that finishes loading from here on goes into the trace; the first one is already open.
    for (Scene* open : SceneManager::LoadedScenes()) TraceScene(open->name());
    SceneManager::SetLoadObserver([](const std::string& name, bool loaded) {
        if (loaded) TraceScene(name);
    });
    // A second copy of the start-up scene would only make duplicate managers that destroy themselves.
    Scene* scene = SceneManager::GetSceneByName(INITIALIZE_SCENE_NAME);
    if (scene == nullptr || !scene->IsValid() || !scene->isLoaded())
        SceneManager::LoadScene(INITIALIZE_SCENE_NAME, LoadSceneMode::Additive);
}
