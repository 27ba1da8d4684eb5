#include "shell/TitleScene.h"

#include "ads/AdManager.h"
#include "game/GameManager.h"
#include "game/RatePrompt.h"
#include "game/RecordBook.h"
#include "platform/app/Application.h"
#include "platform/io/Settings.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Button.h"
#include "services/BgmId.h"
#include "services/FadeManager.h"
#include "services/GameConfig.h"
#include "services/PlayerOptions.h"
#include "services/SceneJump.h"
#include "services/SimpleSoundManager.h"
#include "services/TextTable.h"
#include "services/UISafeControl.h"
#include "shell/AndroidEscape.h"
#include "shell/RatePromptDialog.h"

void TitleScene::Start() {
    if (_titleView) _titleView->Initialize(this);
    if (_aboutView) _aboutView->Initialize(&_aboutListener);
    if (_optionView) _optionView->Initialize(&_optionListener);
    if (_recordsView) _recordsView->Initialize(&_recordsListener);
    if (_howToPlayView) _howToPlayView->Initialize(&_howToPlayListener);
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
    // Japanese for a Japanese system, English for every other language.
    const RatePrompt::Texts texts{TextTable::Get(TextId::RateTitle), TextTable::Get(TextId::RateMessage),
                                  TextTable::Get(TextId::RateNow), TextTable::Get(TextId::RateLater),
                                  TextTable::Get(TextId::RateRefuse)};
    RatePromptDialog::Request(texts);
}

void TitleScene::OnButtonClickStart() {
    // Before the very first round (no round recorded, the panel never seen) the player reads how to play;
    // its button then starts the round.
    if (_howToPlayView && !PlayerOptions::Instance().HowToPlaySeen() &&
        RecordBook::Instance().RoundsPlayed() == 0) {
        OpenHowToPlay(HowToPlayView::Mode::Start);
        return;
    }
    JumpScene(GameSceneName);
}

void TitleScene::OnButtonClickHowToPlay() { OpenHowToPlay(HowToPlayView::Mode::Close); }

void TitleScene::OpenHowToPlay(HowToPlayView::Mode mode) {
    if (!_howToPlayView) return;
    if (_titleView) _titleView->Hide();
    _howToPlayView->SetMode(mode);
    _howToPlayView->Show();
}

void TitleScene::HowToPlayListener::OnButtonClickClose() {
    PlayerOptions::Instance().SetHowToPlaySeen(true);
    if (_scene._titleView) _scene._titleView->Show();
    if (_scene._howToPlayView) _scene._howToPlayView->Hide();
}

// The panel stays up under the fade, as the menu does when Start is pressed.
void TitleScene::HowToPlayListener::OnButtonClickPlay() {
    PlayerOptions::Instance().SetHowToPlaySeen(true);
    // One press starts one round: the button is off until the scene goes.
    if (_scene._howToPlayView)
        UISafeControl::SetButtonEnable(_scene._howToPlayView->GetParts().buttonClose, false);
    _scene.JumpScene(GameSceneName);
}

void TitleScene::HowToPlayListener::OnButtonClickBack() { OnButtonClickClose(); }

void TitleScene::OnButtonClickOption() {
    if (_titleView) _titleView->Hide();
    if (_optionView) _optionView->Show();
}

// The desktop has no online board: Ranking opens the local records. A stand-in for an online board would
// open here too.
void TitleScene::OnButtonClickRanking() {
    if (!_recordsView) return;
    if (_titleView) _titleView->Hide();
    _recordsView->Show();
}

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

void TitleScene::RecordsListener::OnButtonClickBack() {
    if (_scene._titleView) _scene._titleView->Show();
    if (_scene._recordsView) _scene._recordsView->Hide();
}

void TitleScene::JumpScene(const std::string& name) {
    // Nothing is hidden or disabled: the fade's cover takes the pointer until the next scene is in.
    SceneJump::Start(this, name);
}
