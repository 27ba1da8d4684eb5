#include "game/GameScene.h"

#include <algorithm>
#include <limits>

#include "ads/AdManager.h"
#include "effects/EffectManager.h"
#include "game/GameManager.h"
#include "game/Leaderboard.h"
#include "game/NextRound.h"
#include "game/PlaneBack.h"
#include "game/RatePrompt.h"
#include "game/RecordBook.h"
#include "game/RoundDealer.h"
#include "online/OnlineService.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/input/Input.h"
#include "platform/io/DataLock.h"
#include "platform/io/ProgramOptions.h"
#include "platform/io/Trace.h"
#include "platform/net/HttpClient.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"
#include "platform/ui/AnimationPlayer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "rules/PuzzleConst.h"
#include "services/FadeManager.h"
#include "services/GameConfig.h"
#include "services/SaveData.h"
#include "services/SceneJump.h"
#include "services/SceneNames.h"
#include "services/SimpleSoundManager.h"
#include "services/TextTable.h"
#include "services/ViewController.h"

namespace {
AnimationPlayer* PlayerOf(GameObject* obj) { return obj ? obj->GetComponent<AnimationPlayer>() : nullptr; }
bool IsPlaying(const AnimationPlayer* player) { return player && player->IsPlaying(); }
void SetActive(GameObject* obj, bool active) {
    if (obj) obj->SetActive(active);
}
// Tweens alive at the busiest moment of a round, with room to spare: every piece flashing (a sequence and
// its two colour steps) with an impact effect each, the pieces' fly-in and the view's own.
constexpr int TweenReserve = 256;
// The managers of the start-up scene; a scene run on its own may lack them, and then their calls are skipped.
AdManager* Ads() { return AdManager::Instance(); }
}  // namespace

const char* GameScene::StateName(State s) {
    switch (s) {
        case State::Init:
            return "Init";
        case State::Start:
            return "Start";
        case State::Play:
            return "Play";
        case State::Pause:
            return "Pause";
        case State::Finish:
            return "Finish";
        case State::Result:
            return "Result";
    }
    return "?";
}

void GameScene::Awake() {
    _resultListener.scene = this;
    _optionListener.scene = this;
    _replayListener.scene = this;
    _telopGoAnimation = PlayerOf(_parts.telopGo);
    _telopReadyAnimation = PlayerOf(_parts.telopReady);
    _telopFinishAnimation = PlayerOf(_parts.telopFinish);
    _focusLossSeen = Application::focusLossCount();
}

void GameScene::Start() {
    // The pool holds the busiest moment of a round from the start, so play never grows it.
    Tweens::Reserve(TweenReserve);
    if (_parts.puzzle) {
        // A round watched again deals from its log's seed and plays its commands; every other round
        // deals from a seed of its own.
        // A round watched from the ranking screen plays its log the same way.
        const bool watching = NextRound::GetKind() == NextRound::Kind::Replay;
        if (watching) _watched = RoundLog::FromBytes(NextRound::GetReplayLog(), nullptr);
        if (const RoundLog* replay = _watched ? &*_watched : RoundDealer::Replay()) {
            RoundDealer::NextSeed();
            _parts.puzzle->SetRoundSeed(replay->seed);
            _parts.puzzle->SetReplay(&replay->commands);
        } else {
            _parts.puzzle->SetRoundSeed(RoundDealer::NextSeed());
            // A ranked round plays the seed its ticket names; without one the round is the player's own.
            // (A replay whose log would not read plays as practice, never as a ranked round.)
            if (!watching) TakeTicket();
        }
        _puzzleTrace.Attach(this, _parts.puzzle);
        _parts.puzzle->Initialize(&_puzzleTrace);
        _puzzleTrace.WriteSnapshot("setup");
    }
    if (_parts.gameView) _parts.gameView->Initialize(this);
    if (_parts.pauseView) _parts.pauseView->Initialize(this);
    if (_parts.resultView) _parts.resultView->Initialize(&_resultListener);
    if (_parts.optionView) _parts.optionView->Initialize(&_optionListener);
    if (_parts.replayView) _parts.replayView->Initialize(&_replayListener);
    if (_parts.resultView && _parts.resultView->GetParts().buttonShare)
        _parts.resultView->GetParts().buttonShare->AddOnClick([this] {
            if (!_shareLink.empty()) Application::OpenURL(_shareLink);
        });
    if (AdManager* ads = Ads()) {
        ads->LoadBanner();
        ads->LoadBannerRectangle();
        ads->LoadInterstitial();
        // A replay's controls stand where the banner goes.
        if (_watched)
            ads->HideBanner();
        else
            ads->ShowBanner();
    }
    if (_watched && _parts.replayView) {
        _parts.replayView->Show();
        _parts.replayView->SetPlayback(false, false);
        if (_parts.gameView && _parts.gameView->GetParts().buttonPause)
            _parts.gameView->GetParts().buttonPause->gameObject()->SetActive(false);
    }
    SetActive(_parts.telopReady, false);
    SetActive(_parts.telopGo, false);
    SetActive(_parts.telopFinish, false);
    if (EffectManager* effects = EffectManager::Instance()) effects->Initialize();
    if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->PlayBgm(BgmId::Game);
}

void GameScene::Update() {
    CheckFocus();
    // A game controller's Start pauses a round and resumes it from the pause view, as their buttons do;
    // so does Escape, as players of desktop games expect (where Escape is not already the back key).
    const bool escape = Input::GetKeyDown(KeyCode::Escape) &&
                        ViewController::BackKey(Application::platform()) != KeyCode::Escape;
    if (Input::GetKeyDown(KeyCode::PadStart) || escape) {
        if (_state == State::Play && _parts.gameView && _parts.gameView->IsVisible())
            _parts.gameView->OnBackButtonPressed();
        else if (_state == State::Pause && _parts.pauseView && _parts.pauseView->IsVisible())
            _parts.pauseView->OnBackButtonPressed();
    }
    switch (_state) {
        case State::Init:
            SetState(State::Start);
            break;
        case State::Start:
            StateStart();
            break;
        case State::Finish:
            StateFinish();
            break;
        case State::Result:
            UpdateOnlineLine();
            break;
        case State::Play:
        case State::Pause:
            break;
    }
    if (_parts.puzzle) _parts.puzzle->ManagedUpdate();
    // Double speed: a second step of the watched round in the same frame.
    if (_watched && _replayFast && !_replayPaused && _state == State::Play && _parts.puzzle)
        _parts.puzzle->ManagedUpdate();
    if (_comboShowTime > 0.0f) {
        _comboShowTime -= Time::deltaTime();
        if (_comboShowTime <= 0.0f) {
            _comboShowTime = 0.0f;
            if (GameView* view = _parts.gameView) {
                view->SetComboEnable(false);
                view->SetBonusEnable(false);
                view->SetBurstEnable(false);
            }
        }
    }
    if (EffectManager* effects = EffectManager::Instance()) effects->ManagedUpdate();
}

void GameScene::CheckFocus() {
    // A window that loses focus during play pauses the round exactly as the pause button would; only the
    // pause view resumes it.
    const int losses = Application::focusLossCount();
    // The count catches a focus that was lost and regained between two updates, which hasFocus
    // alone would miss.
    const bool lost = losses != _focusLossSeen || !Application::hasFocus();
    // Stored whatever the state, so a short loss during the Ready caption does not pause the round
    // later. A window still without focus when play begins does pause it, through hasFocus.
    _focusLossSeen = losses;
    if (lost && _state == State::Play && _parts.gameView && _parts.gameView->IsVisible()) {
        if (Trace::enabled()) Trace::Write("focus_lost", {{"state", StateName(_state)}});
        _parts.gameView->OnBackButtonPressed();
    }
}

void GameScene::SetState(State state) {
    if (Trace::enabled()) Trace::Write("game_state", {{"from", StateName(_state)}, {"to", StateName(state)}});
    _state = state;
    Application::SetResting(state == State::Result);
    _stateStep = 0;
    _stateTime = 0.0f;
}

// The trace line is written even when the caption has no player, so a trace shows the same
// sequence either way.
void GameScene::PlayTelop(AnimationPlayer* player, const char* telop, const char* clip) {
    if (player) player->Play(clip);
    if (Trace::enabled()) Trace::Write("caption", {{"caption", telop}, {"clip", clip}});
}

// Each step waits for the caption's clip to end, then gathers TelopHoldTime before the next clip.
// A missing player counts as not playing, so the round still starts after the holds.
void GameScene::StateStart() {
    switch (_stateStep) {
        case 0:
            if (_parts.puzzle) _parts.puzzle->PlayStart();
            SetActive(_parts.telopReady, true);
            PlayTelop(_telopReadyAnimation, "Ready", "In");
            _stateStep = 1;
            break;
        case 1:
            if (IsPlaying(_telopReadyAnimation)) break;
            _stateTime += Time::deltaTime();
            if (_stateTime >= TelopHoldTime) {
                SetActive(_parts.telopGo, true);
                PlayTelop(_telopGoAnimation, "Go", "In");
                PlayTelop(_telopReadyAnimation, "Ready", "Out");
                _stateStep = 2;
                // Changing step within a state does not pass through SetState, so the time is
                // cleared by hand; otherwise Go would get no hold of its own.
                _stateTime = 0.0f;
            }
            break;
        case 2:
            if (IsPlaying(_telopGoAnimation)) break;
            _stateTime += Time::deltaTime();
            if (_stateTime >= TelopHoldTime) {
                PlayTelop(_telopGoAnimation, "Go", "Out");
                // The game view appears only now, and since CheckFocus and the controller's Start
                // both ask for it to be visible, neither can pause the captions. Go's Out clip
                // plays on into the round.
                if (_parts.gameView) _parts.gameView->Show();
                SetState(State::Play);
            }
            break;
        default:
            break;
    }
}

void GameScene::StateFinish() {
    switch (_stateStep) {
        case 0:
            // Comes first, and once per round as the step moves on in the same call: the result
            // view and the ad choice in step 2 read what it stores.
            SetupResult();
            if (_parts.puzzle) _parts.puzzle->PlayFinish();
            if (_parts.gameView) _parts.gameView->Hide();
            if (_parts.planeBack) _parts.planeBack->StopAnimation();
            SetActive(_parts.telopFinish, true);
            PlayTelop(_telopFinishAnimation, "Finish", "In");
            if (AdManager* ads = Ads()) ads->HideBanner();
            if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->PlaySe(SeId::Finish, 1.0f);
            _stateStep = 1;
            break;
        case 1:
            if (IsPlaying(_telopFinishAnimation)) break;
            _stateTime += Time::deltaTime();
            if (_stateTime >= TelopHoldTime) {
                PlayTelop(_telopFinishAnimation, "Finish", "Out");
                _stateStep = 2;
                _stateTime = 0.0f;
            }
            break;
        case 2: {
            // Waits for the Out clip started in step 1, so the result does not cover the caption
            // while it leaves.
            if (IsPlaying(_telopFinishAnimation)) break;
            if (ResultView* view = _parts.resultView) {
                view->Show();
                view->SetScore(_playScore);
                view->SetHighScore(_highScore);
                view->SetNewRecord(_isNewHighScore);
            }
            AdManager* ads = Ads();
            if (ads) ads->ShowBannerRectangle();
            // The flag was set by ClearGame in SetupResult. The rate prompt's count goes up even
            // when no ad was loaded to show.
            if (GameManager::Instance().IsInterstitial()) {
                if (ads && ads->IsInterstitialLoaded()) ads->ShowInterstitial();
                RatePrompt::Instance().IncrementCustomEventCount();
            }
            SetState(State::Result);
            break;
        }
        default:
            break;
    }
}

void GameScene::SetupResult() {
    _playScore = _parts.puzzle ? _parts.puzzle->GetScore() : 0;
    SaveData& save = SaveData::Instance();
    // Someone's round watched again is theirs: it sets no best and leaves no record here.
    if (_watched) {
        _isNewHighScore = false;
        _highScore = save.GetHighScore();
        if (_parts.replayView) _parts.replayView->Hide();
        if (Trace::enabled()) Trace::Write("result", {{"score", _playScore}, {"watched", true}});
        return;
    }
    // The save and the records are written as one step for any game sharing the data folder, which reads
    // them under the same lock: none sees a new best in the save before its round is in the records.
    DataLock lock(Application::persistentDataPath());
    if (save.IsNewHighScore(_playScore)) {
        save.SetHighScore(_playScore);
        save.Save();
        // A game sharing the folder may have saved a higher best meanwhile; the save keeps that one.
        _highScore = save.GetHighScore();
        _isNewHighScore = _highScore == _playScore;
    } else {
        _isNewHighScore = false;
        _highScore = save.GetHighScore();
    }
    // The local records take every round; the leaderboard gets the best score, as always.
    RecordBook::Instance().AddRound(RoundRecord{_playScore, RecordBook::Now(), _bestCombo, _bombs});
    if (_parts.puzzle) {
        std::string why;
        if (!RoundDealer::Finished(_parts.puzzle->GetRound(), {_playScore, _bestCombo, _bombs}, &why))
            Log::Warning("cannot write the round log " + ProgramOptions::current().roundLogFile + ": " + why);
    }
    // The leaderboard submission: the round's log, when it was ranked, goes to the online boards.
    Leaderboard::SubmitScore(static_cast<int64_t>(_highScore));
    QueueRanked();
    GameManager::Instance().ClearGame(_playScore, _isNewHighScore);
    if (Trace::enabled())
        Trace::Write("result", {{"score", _playScore},
                                {"highScore", _highScore},
                                {"newHighScore", _isNewHighScore},
                                {"clearCount", GameManager::Instance().ClearCount()},
                                {"interstitial", GameManager::Instance().IsInterstitial()}});
}

// --- board reports ---

bool GameScene::IsActive() { return _state == State::Play && !_replayPaused; }

void GameScene::OnUpdateTime(float time, float timeMax) {
    if (_parts.gameView) _parts.gameView->SetTimeGage(time, timeMax);
    // Entering Finish resets its step, so a further report of zero would run the finish from the
    // beginning; the board should send none once IsActive is false.
    if (time <= 0.0f) SetState(State::Finish);
    if (PlaneBack* plane = _parts.planeBack) {
        // Asking IsAnimation first makes the warning start or stop only when the limit is crossed,
        // not on each report, and time can rise back above it. A warning begun by the report of
        // zero is stopped in StateFinish.
        if (time <= PuzzleConst::WarningTime && !plane->IsAnimation()) plane->StartAnimation();
        if (time > PuzzleConst::WarningTime && plane->IsAnimation()) plane->StopAnimation();
    }
}

void GameScene::OnChangeTimeScale(float timeScale) {
    if (_parts.gameView) _parts.gameView->SetTimeScale(timeScale);
}

void GameScene::OnUpdateScore(int32_t score, int32_t point, Vector3 position) {
    if (!_parts.gameView) return;
    _parts.gameView->SetScore(score);
    // The pop-up stands in the world, wherever the scene has stood the board.
    const Vector3 world = _parts.puzzle ? _parts.puzzle->transform()->TransformPoint(position) : position;
    _parts.gameView->PopupScore(point, world);
}

void GameScene::OnUpdateCombo(int32_t combo) {
    // Recorded before the early return, so a best combo of 1 still reaches the record book
    // although no caption shows it.
    _bestCombo = std::max(_bestCombo, combo);
    if (combo < 2) return;
    if (GameView* view = _parts.gameView) {
        view->SetComboEnable(true);
        view->SetComboCount(combo);
        view->SetBonusEnable(false);
        view->SetBurstEnable(false);
    }
    // Cancels a countdown left from the previous combo, which would otherwise hide this one's
    // caption midway.
    _comboShowTime = 0.0f;
}

void GameScene::OnFinishCombo(int32_t /*combo*/, int32_t burst, float bonus) {
    // A burst that would overflow the total is left out whole, so the count stays where it was
    // instead of wrapping to a negative number.
    if (burst > 0 && _bombs <= std::numeric_limits<int32_t>::max() - burst) _bombs += burst;
    GameView* view = _parts.gameView;
    if (burst > 0 && view) {
        view->SetBurstEnable(true);
        view->SetBurstCount(burst);
    }
    if (bonus > 0.0f) {
        if (view) {
            view->SetBonusEnable(true);
            view->SetBonusTime(bonus);
        }
        // Starts the countdown in Update that hides the combo, bonus and burst captions together.
        _comboShowTime = ComboShowTime;
    }
}

// --- view buttons ---

void GameScene::OnButtonClickPause() {
    // The display stays up for the rest of the frame in which time ran out; a pause then would skip the
    // finish, and leaving from the pause view would lose the round's result and a new best.
    if (_state != State::Play) return;
    // Everything changed from here on is undone by OnButtonClickBack, so a step added to one needs
    // its counterpart in the other.
    Time::SetTimeScale(0.0f);
    if (_parts.puzzle) _parts.puzzle->gameObject()->SetActive(false);
    if (_parts.gameView) _parts.gameView->Hide();
    if (_parts.pauseView) _parts.pauseView->Show();
    if (AdManager* ads = Ads()) {
        ads->HideBanner();
        ads->ShowBannerRectangle();
    }
    SetState(State::Pause);
}

void GameScene::OnButtonClickBack() {
    Time::SetTimeScale(1.0f);
    if (_parts.puzzle) _parts.puzzle->gameObject()->SetActive(true);
    if (_parts.gameView) _parts.gameView->Show();
    if (_parts.pauseView) _parts.pauseView->Hide();
    if (AdManager* ads = Ads()) {
        ads->HideBannerRectangle();
        ads->ShowBanner();
    }
    SetState(State::Play);
}

void GameScene::OnButtonClickRetry() {
    // The pause set the scale to 0; it is put back before the jump so the next scene does not
    // start with its time stopped.
    Time::SetTimeScale(1.0f);
    if (AdManager* ads = Ads()) ads->HideBannerRectangle();
    JumpScene(SceneNames::Game);
}

void GameScene::OnButtonClickTitle() {
    Time::SetTimeScale(1.0f);
    if (AdManager* ads = Ads()) ads->HideBannerRectangle();
    JumpScene(SceneNames::Title);
}

void GameScene::OnButtonClickOption() {
    // The state stays Pause while the options are open. With the pause view hidden, the
    // controller's Start does nothing until OptionBack shows it again.
    if (_parts.pauseView) _parts.pauseView->Hide();
    if (_parts.optionView) _parts.optionView->Show();
}

void GameScene::ResultRetry() {
    // The result is reached from play and not from the pause view, so there is no stopped time to
    // restore as in OnButtonClickRetry.
    if (AdManager* ads = Ads()) ads->HideBannerRectangle();
    JumpScene(SceneNames::Game);
}

void GameScene::ResultTitle() {
    if (AdManager* ads = Ads()) ads->HideBannerRectangle();
    JumpScene(SceneNames::Title);
}

void GameScene::OptionBack() {
    if (_parts.pauseView) _parts.pauseView->Show();
    if (_parts.optionView) _parts.optionView->Hide();
}

// --- scene jump ---

void GameScene::JumpScene(const std::string& name) {
    if (Trace::enabled()) Trace::Write("jump", {{"from", "Game"}, {"to", name}});
    SceneJump::Start(this, name);
}

void GameScene::TakeTicket() {
    OnlineService* online = OnlineService::Instance();
    if (!online || !online->IsEnabled() || !_parts.puzzle) return;
    _ticket = online->TakeTicket(NextRound::GetKind() == NextRound::Kind::Daily ? "daily" : "all");
    if (_ticket) _parts.puzzle->SetRoundSeed(_ticket->seed);
}

void GameScene::QueueRanked() {
    const RoundLog* log = RoundDealer::LastLog();
    if (!log) return;
    const std::string bytes = log->ToBinary();
    // The best round is kept to be watched again offline.
    if (_isNewHighScore) RecordBook::SaveBestLog(bytes);
    if (!_ticket) return;
    if (OnlineService* online = OnlineService::Instance())
        _queued = online->QueueRound(*_ticket, bytes, _playScore, _bestCombo, _bombs);
}

void GameScene::UpdateOnlineLine() {
    Text* line = _parts.resultView ? _parts.resultView->GetParts().textOnline : nullptr;
    if (!line) return;
    OnlineService* online = OnlineService::Instance();
    // Offline-only runs have no line to write: nothing here runs for them.
    if (!_watched && (!online || online->GetServer().empty())) return;
    // The words change only with the round's state: the frames in between build nothing.
    const OnlineService::RoundState* state = online && _queued ? online->FindRoundState(_queued) : nullptr;
    const int64_t key[4] = {state ? static_cast<int64_t>(state->kind) + 1 : 0, state ? state->rank : 0,
                            online ? static_cast<int64_t>(online->GetStatus()) : -1,
                            (_watched ? 1 : 0) + (online && online->IsEnabled() ? 2 : 0)};
    if (_onlineKeyKnown && std::equal(std::begin(key), std::end(key), std::begin(_onlineKey))) return;
    _onlineKeyKnown = true;
    std::copy(std::begin(key), std::end(key), std::begin(_onlineKey));
    std::string text;
    if (_watched) {
        text = TextTable::Get(TextId::ReplayCaption);
    } else if (_queued && online) {
        const OnlineService::RoundState s = online->GetRoundState(_queued);
        using Kind = OnlineService::RoundState::Kind;
        switch (s.kind) {
            case Kind::Accepted:
                text = s.rank > 0 ? TextTable::Format(TextId::ResultRank, std::to_string(s.rank))
                                  : TextTable::Get(TextId::ResultChecking);
                break;
            case Kind::Pending:
                text = TextTable::Get(TextId::ResultChecking);
                break;
            case Kind::Rejected:
                text = TextTable::Format(TextId::ResultNotRanked, s.reason);
                break;
            case Kind::Queued:
            case Kind::None:
                text = online->GetStatus() == OnlineService::Status::Online
                           ? TextTable::Get(TextId::ResultChecking)
                           : TextTable::Get(TextId::ResultWillSend);
                break;
        }
    } else if (online && online->IsEnabled()) {
        text = TextTable::Get(TextId::ResultUnranked);
    }
    if (text != _onlineLine) {
        _onlineLine = text;
        line->SetText(text);
        if (Trace::enabled()) Trace::Write("result_online", {{"text", text}});
        // On the page a ranked round's link can be shared: it opens the page on that round.
        Button* share = _parts.resultView->GetParts().buttonShare;
        const OnlineService::RoundState s =
            online && _queued ? online->GetRoundState(_queued) : OnlineService::RoundState{};
        const std::string origin = HttpClient::PageOrigin();
        if (share && !origin.empty() && s.round > 0 && !share->gameObject()->activeSelf()) {
            _shareLink = origin + "/?replay=" + std::to_string(s.round);
            share->gameObject()->SetActive(true);
            UISafeControl::SetButtonEnable(share, true);
        }
    }
}

void GameScene::ReplayListener::OnButtonClickPause() {
    scene->_replayPaused = !scene->_replayPaused;
    scene->ShowPlayback();
}

void GameScene::ReplayListener::OnButtonClickFast() {
    scene->_replayFast = !scene->_replayFast;
    scene->ShowPlayback();
}

void GameScene::ShowPlayback() {
    if (_parts.replayView) _parts.replayView->SetPlayback(_replayPaused, _replayFast);
    if (Trace::enabled()) Trace::Write("replay", {{"paused", _replayPaused}, {"fast", _replayFast}});
}

void GameScene::ReplayListener::OnButtonClickLeave() {
    if (scene->_parts.replayView) scene->_parts.replayView->Hide();
    NextRound::Reset();
    Time::SetTimeScale(1.0f);
    scene->JumpScene(SceneNames::Title);
}
