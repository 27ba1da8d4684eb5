#include "scenes/InitializeScene.h"

#include "ads/AdManager.h"
#include "online/OnlineService.h"
#include "platform/objects/GameObject.h"
#include "scenes/DebugOverlayPrefab.h"
#include "services/FadeManager.h"
#include "services/SimpleSoundManager.h"
#include "services/SimpleTouchManager.h"
#include "shell/AppDelegate.h"

void InitializeScene::Setup(Scene&) {
    // The application object reads the sound manager's volume object when it wakes; all of them wake
    // together once the scene is built, so the order of creation only sets the order of their frames.
    GameObject::Create("AppDelegate")->AddComponent<AppDelegate>();
    GameObject::Create("SimpleTouchManager")->AddComponent<SimpleTouchManager>();
    GameObject::Create("SimpleSoundManager")->AddComponent<SimpleSoundManager>();
    GameObject::Create("FadeManager")->AddComponent<FadeManager>();  // builds its full-screen cover
    GameObject::Create("AdManager")->AddComponent<AdManager>();
    GameObject::Create("OnlineService")->AddComponent<OnlineService>();  // idle without a server
    DebugOverlayPrefab::Create();                                        // the debug monitor with its canvas
}
