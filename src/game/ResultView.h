#pragma once
// Shown when a round has ended: the score, the best score, a new-record mark, retry and title.
#include <array>
#include <cstdint>

#include "services/ButtonView.h"

class Text;

struct ResultViewTypes {
    enum class Tag : int32_t { ButtonRetry = 0, ButtonTitle = 1 };
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickRetry() = 0;
        virtual void OnButtonClickTitle() = 0;
    };
    struct Parts {
        Button* buttonRetry = nullptr;
        Button* buttonTitle = nullptr;
        Text* textScore = nullptr;
        Text* textHighScore = nullptr;
        Text* textNewRecord = nullptr;
        Text* textOnline = nullptr;  // where a ranked round stands online (its rank, or that it will go)
        // On the page: opens the link that plays the round just ranked (to share it); hidden elsewhere.
        Button* buttonShare = nullptr;
    };
};

class ResultView : public ButtonView<ResultView, ResultViewTypes> {
public:
    static constexpr const char* ElementName = "Result";
    static constexpr const char* ElementCategory = "Scene-Game";
    // No BackTag: the back key passes on to the views shown earlier.

    void SetScore(int32_t score);
    void SetHighScore(int32_t highScore);
    void SetNewRecord(bool enable);

private:
    friend ButtonView;
    auto Controls() const {
        return std::array{Control{_parts.buttonRetry, Tag::ButtonRetry},
                          Control{_parts.buttonTitle, Tag::ButtonTitle}};
    }
    static constexpr std::array Actions{&IListener::OnButtonClickRetry, &IListener::OnButtonClickTitle};
    // One action for every button tag, in tag order: a missed one would leave a button doing nothing.
    static_assert(Actions.size() == static_cast<size_t>(Tag::ButtonTitle) + 1);
};
