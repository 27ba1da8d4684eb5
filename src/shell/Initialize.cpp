#include "shell/Initialize.h"

#include "ads/AppPluginCode.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "platform/Time.h"

void Initialize::RuntimeInitializeApplication() {
    Time::SetVSyncCount(1);
    Time::SetTargetFrameRate(60);
    AppPluginCode::SetupFlurryAnalytics();
    // A second copy of the start-up scene would make duplicate managers destroy themselves; not loading it
    // at all is simpler.
    Scene* scene = SceneManager::GetSceneByName(INITIALIZE_SCENE_NAME);
    if (scene == nullptr || !scene->IsValid() || !scene->isLoaded())
        SceneManager::LoadScene(INITIALIZE_SCENE_NAME, LoadSceneMode::Additive);
}
