#pragma once
// The controller of the scene "Game", where one round is played: the opening captions, the timed play,
// the finish caption and the result. It listens to the board and to every view of the scene and carries
// out their buttons; at the end of a round it works out the result, stores a new best, submits the best
// to the leaderboard and tells GameManager that a round was cleared.
#include <cstdint>
#include <string>

#include "board/Puzzle.h"
#include "game/GameView.h"
#include "game/OptionView.h"
#include "game/PauseView.h"
#include "game/PuzzleTrace.h"
#include "game/ReplayView.h"
#include "game/ResultView.h"
#include "online/Ticket.h"
#include "platform/objects/Component.h"
#include "platform/time/Task.h"
#include "rules/RoundLog.h"

class AnimationPlayer;
class GameObject;
class PlaneBack;

class GameScene final : public Component,
                        public Puzzle::IListener,
                        public GameView::IListener,
                        public PauseView::IListener {
public:
    enum class State : int32_t { Init = 0, Start = 1, Play = 2, Pause = 3, Finish = 4, Result = 5 };

    static constexpr float TelopHoldTime = 1.0f;
    static constexpr float ComboShowTime = 3.0f;
    // Seconds the automatic player leaves the result on screen before it presses retry.

    // What the scene set-up wires in, before the controller wakes.
    struct Parts {
        Puzzle* puzzle = nullptr;
        GameView* gameView = nullptr;
        PauseView* pauseView = nullptr;
        ResultView* resultView = nullptr;
        OptionView* optionView = nullptr;
        PlaneBack* planeBack = nullptr;
        GameObject* telopReady = nullptr;
        GameObject* telopGo = nullptr;
        GameObject* telopFinish = nullptr;
        ReplayView* replayView = nullptr;
    };
    void SetParts(const Parts& parts) { _parts = parts; }
    const Parts& GetParts() const { return _parts; }

    // Read access for the trace, the bot and tests.
    State GetState() const { return _state; }
    int32_t GetStateStep() const { return _stateStep; }
    float GetStateTime() const { return _stateTime; }
    float GetComboShowTime() const { return _comboShowTime; }
    int32_t GetPlayScore() const { return _playScore; }
    int32_t GetBestCombo() const { return _bestCombo; }
    int32_t GetBombs() const { return _bombs; }
    int32_t GetHighScore() const { return _highScore; }
    bool IsNewHighScore() const { return _isNewHighScore; }
    static const char* StateName(State s);

    // Puzzle::IListener
    bool IsActive() override;
    void OnUpdateTime(float time, float timeMax) override;
    void OnChangeTimeScale(float timeScale) override;
    void OnUpdateScore(int32_t score, int32_t point, Vector3 position) override;
    void OnUpdateCombo(int32_t combo) override;
    void OnFinishCombo(int32_t combo, int32_t burst, float bonus) override;

    // GameView::IListener
    void OnButtonClickPause() override;

    // PauseView::IListener
    void OnButtonClickBack() override;
    void OnButtonClickRetry() override;
    void OnButtonClickTitle() override;
    void OnButtonClickOption() override;

    // The result and option views share method names with the pause view's listener but mean other
    // things, so they listen through adapters of their own.
    ResultView::IListener* GetResultListener() { return &_resultListener; }
    OptionView::IListener* GetOptionListener() { return &_optionListener; }
    // A round watched from the ranking screen: its playback's state.
    bool IsWatching() const { return _watched.has_value(); }
    bool IsReplayPaused() const { return _replayPaused; }
    bool IsReplayFast() const { return _replayFast; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void ResultRetry();
    void ResultTitle();
    void OptionBack();
    void SetState(State state);
    void StateStart();
    void StateFinish();
    void SetupResult();
    void JumpScene(const std::string& name);
    void PlayTelop(AnimationPlayer* player, const char* telop, const char* clip);
    void CheckFocus();
    // The ranked round's ticket, when one was at hand as the round began, and the round's place online.
    void TakeTicket();
    void QueueRanked();
    void UpdateOnlineLine();
    void ShowPlayback();

    Parts _parts;
    State _state = State::Init;
    int32_t _stateStep = 0;
    float _stateTime = 0.0f;
    float _comboShowTime = 0.0f;
    int32_t _playScore = 0;
    int32_t _highScore = 0;
    bool _isNewHighScore = false;
    // For the records: the longest chain and the bombs broken in this round.
    int32_t _bestCombo = 0;
    int32_t _bombs = 0;
    AnimationPlayer* _telopReadyAnimation = nullptr;
    AnimationPlayer* _telopGoAnimation = nullptr;
    AnimationPlayer* _telopFinishAnimation = nullptr;
    int _focusLossSeen = 0;
    std::optional<Ticket> _ticket;
    int64_t _queued = 0;
    std::string _onlineLine;
    std::string _shareLink;
    int64_t _onlineKey[4] = {};
    bool _onlineKeyKnown = false;
    // A round watched from the ranking screen (its log), played back and never counted as the player's.
    std::optional<RoundLog> _watched;
    // Stands between the board and this controller, writing the board's reports to the run's trace.
    PuzzleTrace _puzzleTrace;

    struct ResultListener : ResultView::IListener {
        GameScene* scene = nullptr;
        void OnButtonClickRetry() override { scene->ResultRetry(); }
        void OnButtonClickTitle() override { scene->ResultTitle(); }
    } _resultListener;
    struct ReplayListener : ReplayView::IListener {
        GameScene* scene = nullptr;
        void OnButtonClickPause() override;
        void OnButtonClickFast() override;
        void OnButtonClickLeave() override;
    } _replayListener;
    bool _replayPaused = false;
    bool _replayFast = false;
    struct OptionListener : OptionView::IListener {
        GameScene* scene = nullptr;
        void OnButtonClickBack() override { scene->OptionBack(); }
    } _optionListener;
};
