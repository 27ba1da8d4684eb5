#include "shell/LogoScene.h"

#include "ads/AdManager.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"
#include "services/FadeManager.h"
#include "services/GameConfig.h"
#include "services/SceneJump.h"
#include "services/SimpleTouchManager.h"

namespace {
constexpr Color Black = Color::black();
}

void LogoScene::Start() {
    // The banner is asked for already here, so it has arrived by the title screen.
    if (AdManager* ads = AdManager::Instance()) {
        ads->LoadBanner();
        ads->ShowBanner();
    }
    // Start fully covered and reveal the logo.
    if (FadeManager* fade = FadeManager::Instance()) {
        fade->Out(0.0f, Black);
        fade->In(GameConfig::FadeTime);
    }
}

void LogoScene::Update() {
    FadeManager* fade = FadeManager::Instance();
    if (fade && fade->IsOperate()) return;
    _time += Time::deltaTime();
    if (_time >= JumpAutoTime) {
        JumpScene();
    } else if (_time >= SkipAcceptTime) {
        SimpleTouchManager* touch = SimpleTouchManager::Instance();
        if (touch && touch->IsTrigger()) JumpScene();
    }
}

void LogoScene::JumpScene() { SceneJump::Start(this, NextSceneName); }
