#pragma once
// The title scene's menu: Start, Option, Ranking and About, with the ranking picture of this platform's
// leaderboard service (the other platform's picture stays hidden). The back key asks the listener to
// open the quit dialog.
#include <cstdint>

#include "services/ViewBehaviour.h"

class Button;
class Image;
class Text;
class Transform;

class TitleView final : public ViewBehaviour {
public:
    enum class Tag : int32_t { ButtonStart = 0, ButtonOption = 1, ButtonRanking = 2, ButtonAbout = 3 };

    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickStart() = 0;
        virtual void OnButtonClickOption() = 0;
        virtual void OnButtonClickRanking() = 0;
        virtual void OnButtonClickAbout() = 0;
        virtual void OnButtonClickExit() = 0;
    };

    static constexpr const char* ElementName = "Main";
    static constexpr const char* ElementCategory = "Scene-Title";

    // Set up in the scene, before the view wakes.
    struct Parts {
        Button* buttonStart = nullptr;
        Button* buttonOption = nullptr;
        Button* buttonRanking = nullptr;
        Button* buttonAbout = nullptr;
        Image* imageGameCenter = nullptr;
        Image* imageGameService = nullptr;
        Text* textBestScore = nullptr;  // "BEST n" under the name once a best score is stored
    };
    void SetParts(const Parts& parts) { _parts = parts; }
    const Parts& parts() const { return _parts; }

    void Initialize(IListener* listener) { _listener = listener; }
    bool OnBackButtonPressed() override;

    // Builds the view on `canvas`: the view object "TitleView" beside the panel of element "Main" with the
    // game's name and the four buttons.
    static TitleView* Create(Transform* canvas);

protected:
    void Awake() override;
    void OnShow() override;
    void OnHide() override;

private:
    void OnButtonClick(Tag tag);
    void AcceptControl(bool enable);

    Parts _parts;
    IListener* _listener = nullptr;
};
