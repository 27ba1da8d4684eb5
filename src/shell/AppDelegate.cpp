#include "shell/AppDelegate.h"

#include "debug/DebugManager.h"
#include "game/GameScene.h"
#include "game/RecordBook.h"
#include "platform/app/Application.h"
#include "platform/app/BackRequest.h"
#include "platform/io/Files.h"
#include "platform/objects/FindObject.h"
#include "platform/services/AdsService.h"
#include "platform/services/QuitDialog.h"
#include "services/FadeManager.h"
#include "services/PlayerOptions.h"
#include "services/SaveData.h"
#include "services/ScreenMonitor.h"
#include "services/SimpleSoundManager.h"
#include "services/SimpleTouchManager.h"
#include "services/ViewController.h"
#include "shell/TitleView.h"
#include "shell/ViewFocus.h"

void AppDelegate::Awake() {
    // A second copy removes itself before touching anything, so the services start exactly once.
    if (!IsInstance()) {
        GameObject::Destroy(this);
        return;
    }
    Initialize();
    GameObject::DontDestroyOnLoad(gameObject());
}

void AppDelegate::Initialize() {
    ScreenMonitor::Initialize();
    SaveData& save = SaveData::Instance();
    save.Load();
    // The save file keeps whole percentages; the sound manager takes 0..1.
    if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) {
        sound->Volume().SetBgmVolume(static_cast<float>(save.GetBgmVolume()) * 0.01f);
        sound->Volume().SetSeVolume(static_cast<float>(save.GetSeVolume()) * 0.01f);
    }
    // The player's options and records sit in files of their own beside the save file.
    PlayerOptions::Instance().Load();
    RecordBook::Instance().Load();
    // A game ended between writing its new best and its round (killed, the power gone) left the records
    // without that round: it is counted now, dated when the save was written.
    RecordBook::Instance().FoldBest(save.GetHighScore(), Files::ModifiedTime(SaveData::Path()));
    ViewController::Instance().Initialize();
    // Keys and game controllers reach the menus through one focus that outlives the scenes.
    if (!GetComponent<ViewFocus>()) gameObject()->AddComponent<ViewFocus>();
    BackRequest::SetHandler(&AppDelegate::BackKeyWanted, ViewController::BackKey(Application::platform()));
}

bool AppDelegate::BackKeyWanted() {
    if (AdsServices::InputTaken() || QuitDialog::Current()) return true;
    // In a round the key pauses, resumes or closes the option view; in the opening it waits for play.
    if (FindFirstActive<GameScene>()) return true;
    const auto& visible = ViewController::Instance().GetVisibleViews();
    if (visible.empty()) return false;
    return dynamic_cast<TitleView*>(visible.back()) == nullptr;
}

void AppDelegate::Start() {
    if (DebugManager* debug = DebugManager::Instance()) debug->ManagedStart();
}

void AppDelegate::Update() {
    ScreenMonitor::Update();
    if (DebugManager* debug = DebugManager::Instance()) debug->ManagedUpdate();
    if (SimpleTouchManager* touch = SimpleTouchManager::Instance()) touch->ManagedUpdate();
    if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->ManagedUpdate();
    if (FadeManager* fade = FadeManager::Instance()) fade->ManagedUpdate();
    ViewController::Instance().ManagedUpdate();
}
