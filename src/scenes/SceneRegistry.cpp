#include "scenes/SceneRegistry.h"

#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "scenes/DemoScene.h"

void RegisterScenes() { SceneManager::Register(DemoScene::Name, DemoScene::Setup); }

std::string FirstScene() { return DemoScene::Name; }
