/*
 * Ties scene names to the functions that build them and adds the start hook. Registering passes
 * each set-up as a function without calling it, so no scene object is made here.
 */
#include "scenes/SceneRegistry.h"

#include "game/PuzzleTrace.h"
#include "platform/app/AppRunner.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "scenes/BoardScene.h"
#include "scenes/DebugDemoScene.h"
#include "scenes/DemoScene.h"
#include "scenes/EffectsDemoScene.h"
#include "scenes/GameSceneSetup.h"
#include "scenes/InitializeScene.h"
#include "scenes/LogoSceneSetup.h"
#include "scenes/TitleSceneSetup.h"
#include "scenes/UIDemoScene.h"
#include "shell/Initialize.h"
#include "shell/TitleScene.h"

void RegisterScenes() {
    SceneManager::Register(Initialize::INITIALIZE_SCENE_NAME, InitializeScene::Setup);
    SceneManager::Register(LogoSceneSetup::Name, LogoSceneSetup::Setup);
    SceneManager::Register(TitleScene::Name, TitleSceneSetup::Setup);
    // The hook loads the "Initialize" scene by name, so that name has to be registered by the time
    // the hooks run.
    AppRunner::AddStartHook(Initialize::RuntimeInitializeApplication);
    SceneManager::Register(DemoScene::Name, DemoScene::Setup);
    SceneManager::Register(EffectsDemoScene::Name, EffectsDemoScene::Setup);
    SceneManager::Register(DebugDemoScene::Name, DebugDemoScene::Setup);
    SceneManager::Register(UIDemoScene::Name, UIDemoScene::Setup);
    // "Game": one round with its captions, HUD, pause, result and option views.
    SceneManager::Register(GameSceneSetup::Name, GameSceneSetup::Setup);
    // "Board": the bare board, round after round (playing, tracing and measuring the rules).
    SceneManager::Register(BoardScene::Name, BoardScene::Setup);
    PuzzleTrace::InstallEndHook();
}

// Returns the same constant the logo scene is registered under, so the two cannot drift apart; a
// different first scene must also be one registered above.
std::string FirstScene() { return LogoSceneSetup::Name; }
