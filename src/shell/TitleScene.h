#pragma once
// The controller of the scene "Title", the main menu. It owns the menu, the about view, the records view
// (behind Ranking) and the shared option view and carries out their buttons; it starts the title music and
// the banner, shows the menu once the first frame has ended, asks for a rating when the player comes back
// from a finished round, polls the quit dialog's answer every frame, and leaves for "Game" behind a fade.
#include <string>

#include "game/OptionView.h"
#include "platform/objects/Component.h"
#include "platform/time/Task.h"
#include "services/SceneNames.h"
#include "shell/AboutView.h"
#include "shell/ConsentView.h"
#include "shell/HowToPlayView.h"
#include "shell/NameEntryView.h"
#include "shell/RankingView.h"
#include "shell/RecordsView.h"
#include "shell/TitleView.h"

class TitleScene final : public Component, public TitleView::IListener {
public:
    static constexpr const char* Name = SceneNames::Title;
    static constexpr const char* GameSceneName = SceneNames::Game;
    static constexpr float RateAppDelay = 0.5f;

    // Set up in the scene, before its first frame.
    void SetViews(TitleView* titleView, AboutView* aboutView, OptionView* optionView,
                  RecordsView* recordsView = nullptr) {
        _titleView = titleView;
        _aboutView = aboutView;
        _optionView = optionView;
        _recordsView = recordsView;
    }
    void SetHowToPlayView(HowToPlayView* view) { _howToPlayView = view; }
    void SetOnlineViews(RankingView* ranking, ConsentView* consent, NameEntryView* name) {
        _rankingView = ranking;
        _consentView = consent;
        _nameView = name;
    }

    // TitleView::IListener
    void OnButtonClickStart() override;
    void OnButtonClickOption() override;
    void OnButtonClickRanking() override;
    void OnButtonClickAbout() override;
    void OnButtonClickExit() override;
    void OnButtonClickHowToPlay() override;
    void OnButtonClickDaily() override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The about and option views both have a Back button; each gets its own answer.
    class AboutListener final : public AboutView::IListener {
    public:
        explicit AboutListener(TitleScene& scene) : _scene(scene) {}
        void OnButtonClickBack() override;
        void OnButtonClickLink() override;
        void OnButtonClickPolicy() override;

    private:
        TitleScene& _scene;
    };
    class OptionListener final : public OptionView::IListener {
    public:
        explicit OptionListener(TitleScene& scene) : _scene(scene) {}
        void OnButtonClickBack() override;

    private:
        TitleScene& _scene;
    };

    class RecordsListener final : public RecordsView::IListener {
    public:
        explicit RecordsListener(TitleScene& scene) : _scene(scene) {}
        void OnButtonClickBack() override;

    private:
        TitleScene& _scene;
    };

    class HowToPlayListener final : public HowToPlayView::IListener {
    public:
        explicit HowToPlayListener(TitleScene& scene) : _scene(scene) {}
        void OnButtonClickClose() override;
        void OnButtonClickPlay() override;
        void OnButtonClickBack() override;

    private:
        TitleScene& _scene;
    };

    class RankingListener final : public RankingView::IListener {
    public:
        explicit RankingListener(TitleScene& scene) : _scene(scene) {}
        void OnButtonClickBack() override;
        void OnButtonClickWatch(int64_t round) override;

    private:
        TitleScene& _scene;
    };
    class ConsentListener final : public ConsentView::IListener {
    public:
        explicit ConsentListener(TitleScene& scene) : _scene(scene) {}
        void OnButtonClickYes() override;
        void OnButtonClickNo() override;

    private:
        TitleScene& _scene;
    };
    class NameListener final : public NameEntryView::IListener {
    public:
        explicit NameListener(TitleScene& scene) : _scene(scene) {}
        void OnButtonClickOk() override;
        void OnButtonClickBack() override;

    private:
        TitleScene& _scene;
    };

    void OpenHowToPlay(HowToPlayView::Mode mode);
    // The online parts of the menu, once a frame: the question when it is due, the daily button.
    void UpdateOnline();
    void StartGame();
    void OpenLinkedReplay();
    Task CoStartInitialize();
    Task CoRateApp();
    void JumpScene(const std::string& name);

    TitleView* _titleView = nullptr;
    AboutView* _aboutView = nullptr;
    OptionView* _optionView = nullptr;
    RecordsView* _recordsView = nullptr;
    HowToPlayView* _howToPlayView = nullptr;
    AboutListener _aboutListener{*this};
    OptionListener _optionListener{*this};
    RecordsListener _recordsListener{*this};
    HowToPlayListener _howToPlayListener{*this};
    RankingView* _rankingView = nullptr;
    ConsentView* _consentView = nullptr;
    NameEntryView* _nameView = nullptr;
    RankingListener _rankingListener{*this};
    ConsentListener _consentListener{*this};
    NameListener _nameListener{*this};
    bool _asked = false;
    bool _dailyRead = false;
    int64_t _dailyShownSeconds = -1;
    uint64_t _replayRequest = 0;
};
