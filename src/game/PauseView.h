#pragma once
// Shown while a round is paused: back to the game, retry, return to the title and the option view.
#include <array>
#include <cstdint>

#include "services/ButtonView.h"

struct PauseViewTypes {
    // The values run from 0 without gaps, in the same order as the entries of Actions; keep the
    // two in step when adding a button.
    enum class Tag : int32_t { ButtonBack = 0, ButtonRetry = 1, ButtonTitle = 2, ButtonOption = 3 };
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickBack() = 0;
        virtual void OnButtonClickRetry() = 0;
        virtual void OnButtonClickTitle() = 0;
        virtual void OnButtonClickOption() = 0;
    };
    struct Parts {
        Button* buttonBack = nullptr;
        Button* buttonRetry = nullptr;
        Button* buttonTitle = nullptr;
        Button* buttonOption = nullptr;
    };
};

class PauseView : public ButtonView<PauseView, PauseViewTypes> {
public:
    static constexpr const char* ElementName = "Pause";
    static constexpr const char* ElementCategory = "Scene-Game";

    // Makes the back key resume play, just like the back button.
    static constexpr Tag BackTag = Tag::ButtonBack;

private:
    friend ButtonView;
    auto Controls() const {
        return std::array{
            Control{_parts.buttonBack, Tag::ButtonBack}, Control{_parts.buttonRetry, Tag::ButtonRetry},
            Control{_parts.buttonTitle, Tag::ButtonTitle}, Control{_parts.buttonOption, Tag::ButtonOption}};
    }
    static constexpr std::array Actions{&IListener::OnButtonClickBack, &IListener::OnButtonClickRetry,
                                        &IListener::OnButtonClickTitle, &IListener::OnButtonClickOption};
    // One action for every button tag, in tag order: a missed one would leave a button doing nothing.
    static_assert(Actions.size() == static_cast<size_t>(Tag::ButtonOption) + 1);
};
