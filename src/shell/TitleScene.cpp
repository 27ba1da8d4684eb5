#include "shell/TitleScene.h"

#include "ads/AdManager.h"
#include "game/GameManager.h"
#include "game/NextRound.h"
#include "game/RatePrompt.h"
#include "game/RecordBook.h"
#include "online/OnlineService.h"
#include "platform/app/Application.h"
#include "platform/app/Host.h"
#include "platform/io/Settings.h"
#include "platform/net/HttpClient.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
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
    if (_rankingView) _rankingView->Initialize(&_rankingListener);
    if (_consentView) _consentView->Initialize(&_consentListener);
    if (_nameView) _nameView->Initialize(&_nameListener);
    if (AdManager* ads = AdManager::Instance()) {
        ads->LoadBanner();
        ads->ShowBanner();
    }
    Tasks::Start(this, CoStartInitialize());
    OpenLinkedReplay();
}

// A page opened as "?replay=ROUND" (a link shared from a result screen) plays that round at once, the
// first time the title comes up.
void TitleScene::OpenLinkedReplay() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::string round = Host::PageParameter("replay");
    if (round.empty() || round.size() > 18 || round.find_first_not_of("0123456789") != std::string::npos)
        return;
    _rankingListener.OnButtonClickWatch(std::stoll(round));
}

void TitleScene::Update() {
    AndroidEscape::QuitCheck();
    UpdateOnline();
}

void TitleScene::OnDestroy() { HttpClient::Cancel(_replayRequest); }

void TitleScene::UpdateOnline() {
    OnlineService* online = OnlineService::Instance();
    if (!online || online->GetServer().empty()) return;
    if (_nameView && _nameView->IsVisible()) _nameView->PressOkIfSubmitted();
    FadeManager* fade = FadeManager::Instance();
    const bool jumping = fade && fade->IsOperate();
    // The question, once, over the menu: never over another view, never as the scene goes.
    if (!_asked && online->IsAskingConsent() && _consentView && _titleView && _titleView->IsVisible() &&
        !jumping) {
        _asked = true;
        _titleView->Hide();
        _consentView->Show();
    }
    // The daily button: shown while online with an account; its line says the day's best and what is left.
    if (!_titleView) return;
    const TitleView::Parts& p = _titleView->GetParts();
    const bool daily =
        online->IsEnabled() && online->HasAccount() && online->GetStatus() != OnlineService::Status::Off;
    if (p.buttonDaily && p.buttonDaily->gameObject()->activeSelf() != daily) {
        p.buttonDaily->gameObject()->SetActive(daily);
        if (p.textDaily) p.textDaily->gameObject()->SetActive(daily);
        if (daily) UISafeControl::SetButtonEnable(p.buttonDaily, _titleView->IsVisible());
    }
    if (!daily) return;
    if (!_dailyRead || (online->GetDaily().closes > 0 && online->GetDailySecondsLeft() == 0)) {
        if (!_dailyRead) online->FetchDaily(nullptr);
        _dailyRead = true;
    }
    const int64_t left = online->GetDailySecondsLeft();
    if (p.textDaily && left / 60 != _dailyShownSeconds) {
        _dailyShownSeconds = left / 60;
        const std::string board = online->GetDaily().board.empty() ? OnlineApi::DailyBoardAt(online->NowMs())
                                                                   : online->GetDaily().board;
        const int64_t best = online->GetAccount().GetDailyBest(board);
        const std::string time = std::to_string(left / 3600) + "h " + (left / 60 % 60 < 10 ? "0" : "") +
                                 std::to_string(left / 60 % 60) + "m";
        std::string line = best > 0 ? TextTable::Format(TextId::DailyInfo, std::to_string(best))
                                    : TextTable::Format(TextId::DailyInfoNone, time);
        if (const auto at = line.find("{1}"); at != std::string::npos) line.replace(at, 3, time);
        p.textDaily->SetText(line);
    }
}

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
    StartGame();
}

void TitleScene::StartGame() {
    NextRound::Set(NextRound::Kind::Play);
    JumpScene(GameSceneName);
}

void TitleScene::OnButtonClickDaily() {
    NextRound::Set(NextRound::Kind::Daily);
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
    _scene.StartGame();
}

void TitleScene::HowToPlayListener::OnButtonClickBack() { OnButtonClickClose(); }

void TitleScene::OnButtonClickOption() {
    if (_titleView) _titleView->Hide();
    if (_optionView) _optionView->Show();
}

// With a score server Ranking opens the online boards (with the local records as their Mine tab);
// without one, the local records as before.
void TitleScene::OnButtonClickRanking() {
    OnlineService* online = OnlineService::Instance();
    if (_rankingView && online && online->IsServerKnown()) {
        if (_titleView) _titleView->Hide();
        _rankingView->Show();
        return;
    }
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

void TitleScene::RankingListener::OnButtonClickBack() {
    if (_scene._titleView) _scene._titleView->Show();
    if (_scene._rankingView) _scene._rankingView->Hide();
}

// A round of a board is fetched first; the player's own best is on this device. Either plays in the game
// scene; a log that cannot be had leaves the ranking as it was.
void TitleScene::RankingListener::OnButtonClickWatch(int64_t round) {
    if (round == 0) {
        std::string log = RecordBook::LoadBestLog();
        if (log.empty()) return;
        NextRound::Set(NextRound::Kind::Replay, std::move(log));
        _scene.JumpScene(GameSceneName);
        return;
    }
    OnlineService* online = OnlineService::Instance();
    if (!online || _scene._replayRequest) return;
    _scene._replayRequest = online->FetchLog(round, [this](std::optional<std::string> log) {
        _scene._replayRequest = 0;
        if (!log || log->empty()) return;
        NextRound::Set(NextRound::Kind::Replay, std::move(*log));
        _scene.JumpScene(GameSceneName);
    });
}

void TitleScene::ConsentListener::OnButtonClickYes() {
    if (_scene._consentView) _scene._consentView->Hide();
    if (_scene._nameView) {
        if (OnlineService* online = OnlineService::Instance())
            _scene._nameView->SetInitialName(online->GetAccount().GetName());
        _scene._nameView->Show();
    }
}

void TitleScene::ConsentListener::OnButtonClickNo() {
    if (OnlineService* online = OnlineService::Instance()) online->AnswerConsent(false);
    if (_scene._consentView) _scene._consentView->Hide();
    if (_scene._titleView) _scene._titleView->Show();
}

void TitleScene::NameListener::OnButtonClickOk() {
    if (!_scene._nameView) return;
    const std::string name = _scene._nameView->GetName();
    if (name.empty()) return;
    if (OnlineService* online = OnlineService::Instance()) online->AnswerConsent(true, name);
    _scene._nameView->Hide();
    if (_scene._titleView) _scene._titleView->Show();
}

void TitleScene::NameListener::OnButtonClickBack() {
    if (_scene._nameView) _scene._nameView->Hide();
    if (_scene._consentView) _scene._consentView->Show();
}

void TitleScene::JumpScene(const std::string& name) {
    // Nothing is hidden or disabled: the fade's cover takes the pointer until the next scene is in.
    SceneJump::Start(this, name);
}
