#include "shell/TitleScene.h"

#include "ads/AdManager.h"
#include "game/GameManager.h"
#include "game/RatePrompt.h"
#include "platform/app/Application.h"
#include "platform/io/Settings.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Button.h"
#include "services/BgmId.h"
#include "services/FadeManager.h"
#include "services/GameConfig.h"
#include "services/SceneJump.h"
#include "services/SimpleSoundManager.h"
#include "shell/AndroidEscape.h"
#include "shell/RatePromptDialog.h"

void TitleScene::Start() {
    if (_titleView) _titleView->Initialize(this);
    if (_aboutView) _aboutView->Initialize(&_aboutListener);
    if (_optionView) _optionView->Initialize(&_optionListener);
    if (AdManager* ads = AdManager::Instance()) {
        ads->LoadBanner();
        ads->ShowBanner();
    }
    Tasks::Start(this, CoStartInitialize());
}

void TitleScene::Update() { AndroidEscape::QuitCheck(); }

Task TitleScene::CoStartInitialize() {
    co_await WaitForEndOfFrame();
    if (_titleView) _titleView->Show();
    if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->PlayBgm(BgmId::Title);
    // Only a player who has finished a round since start-up is asked for a rating.
    if (GameManager::Instance().ClearCount() > 0) Tasks::Start(this, CoRateApp());
}

Task TitleScene::CoRateApp() {
    co_await WaitForSeconds(RateAppDelay);
    RatePrompt::Texts texts;
    if (Application::systemLanguage() == SystemLanguage::Japanese) {
        texts = {"遊んでくれてありがとう！", "よろしければアプリの評価にご協力ください。", "評価する",
                 "あとで", "評価しない"};
    } else {
        texts = {"Rate my App",
                 "If you like my app, please take a moment to rate it. Thanks for your support!",
                 "Rate it now", "Remind me later", "No, Thanks"};
    }
    RatePromptDialog::Request(texts);
}

void TitleScene::OnButtonClickStart() { JumpScene(GameSceneName); }

void TitleScene::OnButtonClickOption() {
    if (_titleView) _titleView->Hide();
    if (_optionView) _optionView->Show();
}

// Nothing to open yet: the click sound is the whole answer.
void TitleScene::OnButtonClickRanking() {}

void TitleScene::OnButtonClickAbout() {
    if (_titleView) _titleView->Hide();
    if (_aboutView) _aboutView->Show();
}

void TitleScene::OnButtonClickExit() {
    // Once the fade-out to the next scene has begun the menu is gone for the player; a quit question
    // opened now would hang over the game, where nothing acts on its answer.
    if (FadeManager* fade = FadeManager::Instance(); fade && fade->IsOperate()) return;
    AndroidEscape::ShowAlert();
}

void TitleScene::AboutListener::OnButtonClickBack() {
    if (_scene._titleView) _scene._titleView->Show();
    if (_scene._aboutView) _scene._aboutView->Hide();
}

void TitleScene::AboutListener::OnButtonClickLink() {
    const std::string url = Settings::Get("LauncherUrl");
    if (!url.empty()) Application::OpenURL(url);
}

void TitleScene::AboutListener::OnButtonClickPolicy() {
    const std::string url = Settings::Get("PrivacyPolicyUrl");
    if (!url.empty()) Application::OpenURL(url);
}

void TitleScene::OptionListener::OnButtonClickBack() {
    if (_scene._titleView) _scene._titleView->Show();
    if (_scene._optionView) _scene._optionView->Hide();
}

void TitleScene::JumpScene(const std::string& name) {
    // Nothing is hidden or disabled: the fade's cover takes the pointer until the next scene is in.
    SceneJump::Start(this, name);
}
