#include "scenes/SceneRegistry.h"

#include "game/AutoPlayer.h"
#include "game/PuzzleTrace.h"
#include "platform/AppRunner.h"
#include "platform/GameObject.h"
#include "platform/SceneManager.h"
#include "scenes/BoardScene.h"
#include "scenes/DemoScene.h"
#include "scenes/EffectsDemoScene.h"
#include "scenes/GameSceneSetup.h"
#include "scenes/InitializeScene.h"
#include "scenes/LogoSceneSetup.h"
#include "shell/Initialize.h"

void RegisterScenes() {
    SceneManager::Register(Initialize::INITIALIZE_SCENE_NAME, InitializeScene::Setup);
    SceneManager::Register(LogoSceneSetup::Name, LogoSceneSetup::Setup);
    AppRunner::AddStartHook(Initialize::RuntimeInitializeApplication);
    SceneManager::Register(DemoScene::Name, DemoScene::Setup);
    SceneManager::Register(EffectsDemoScene::Name, EffectsDemoScene::Setup);
    SceneManager::Register(GameSceneSetup::Name, GameSceneSetup::Setup);
    SceneManager::Register(BoardScene::Name, BoardScene::Setup);
    AutoPlayer::InstallFromOptions();
    PuzzleTrace::InstallEndHook();
}

std::string FirstScene() { return DemoScene::Name; }
