#pragma once
// The title scene's menu: Start, Option, Ranking and About, a "?" for how to play, with the ranking picture
// of this platform's leaderboard service (the other platform's picture stays hidden). The back key asks the
// listener to open the quit dialog.
#include <array>
#include <cstdint>

#include "rules/PuzzleConst.h"
#include "services/ButtonView.h"

class Image;
class Text;
class Transform;

struct TitleViewTypes {
    enum class Tag : int32_t {
        ButtonStart = 0,
        ButtonOption = 1,
        ButtonRanking = 2,
        ButtonAbout = 3,
        ButtonHowToPlay = 4,
        ButtonDaily = 5
    };
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickStart() = 0;
        virtual void OnButtonClickOption() = 0;
        virtual void OnButtonClickRanking() = 0;
        virtual void OnButtonClickAbout() = 0;
        virtual void OnButtonClickExit() = 0;
        virtual void OnButtonClickHowToPlay() = 0;
        virtual void OnButtonClickDaily() = 0;
    };
    // Set up in the scene, before the view wakes.
    struct Parts {
        Button* buttonStart = nullptr;
        Button* buttonOption = nullptr;
        Button* buttonRanking = nullptr;
        Button* buttonAbout = nullptr;
        Button* buttonHowToPlay = nullptr;  // the round "?" in the upper right corner
        Image* imageGameCenter = nullptr;
        Image* imageGameService = nullptr;
        // The pattern symbols on the logo's six tiles, shown while colour symbols are on.
        Image* logoSymbols[PuzzleConst::PatternMax] = {};
        Text* textBestScore = nullptr;  // "BEST n" under the name once a best score is stored
        // The daily challenge, in the upper left corner; shown only while playing online.
        Button* buttonDaily = nullptr;
        Text* textDaily = nullptr;  // its own best and the time left
    };
};

class TitleView final : public ButtonView<TitleView, TitleViewTypes> {
public:
    static constexpr const char* ElementName = "Main";
    static constexpr const char* ElementCategory = "Scene-Title";

    // The back key asks for the quit dialog; without a listener it passes on.
    bool OnBackButtonPressed() override;

protected:
    void Awake() override;
    void OnShow() override;

private:
    friend ButtonView;
    auto Controls() const {
        return std::array{Control{_parts.buttonStart, Tag::ButtonStart},
                          Control{_parts.buttonOption, Tag::ButtonOption},
                          Control{_parts.buttonRanking, Tag::ButtonRanking},
                          Control{_parts.buttonAbout, Tag::ButtonAbout},
                          Control{_parts.buttonHowToPlay, Tag::ButtonHowToPlay},
                          Control{_parts.buttonDaily, Tag::ButtonDaily}};
    }
    static constexpr std::array Actions{&IListener::OnButtonClickStart,     &IListener::OnButtonClickOption,
                                        &IListener::OnButtonClickRanking,   &IListener::OnButtonClickAbout,
                                        &IListener::OnButtonClickHowToPlay, &IListener::OnButtonClickDaily};
    // One action for every button tag, in tag order: a missed one would leave a button doing nothing.
    static_assert(Actions.size() == static_cast<size_t>(Tag::ButtonDaily) + 1);
};
