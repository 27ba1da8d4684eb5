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
#include "shell/HowToPlayView.h"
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

    // TitleView::IListener
    void OnButtonClickStart() override;
    void OnButtonClickOption() override;
    void OnButtonClickRanking() override;
    void OnButtonClickAbout() override;
    void OnButtonClickExit() override;
    void OnButtonClickHowToPlay() override;

protected:
    void Start() override;
    void Update() override;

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

    void OpenHowToPlay(HowToPlayView::Mode mode);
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
};
