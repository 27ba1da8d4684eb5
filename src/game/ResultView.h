#pragma once
// Shown when a round has ended: the score, the best score, a new-record mark, retry and title.
#include <array>
#include <cstdint>

#include "services/ButtonView.h"

class Text;

class ResultView : public ButtonView<ResultView> {
public:
    enum class Tag : int32_t { ButtonRetry = 0, ButtonTitle = 1 };

    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickRetry() = 0;
        virtual void OnButtonClickTitle() = 0;
    };

    static constexpr const char* ElementName = "Result";
    static constexpr const char* ElementCategory = "Scene-Game";

    struct Parts {
        Button* buttonRetry = nullptr;
        Button* buttonTitle = nullptr;
        Text* textScore = nullptr;
        Text* textHighScore = nullptr;
        Text* textNewRecord = nullptr;
    };
    void SetParts(const Parts& parts) { _parts = parts; }
    const Parts& parts() const { return _parts; }

    void Initialize(IListener* listener) { _listener = listener; }
    void SetScore(int32_t score);
    void SetHighScore(int32_t highScore);
    void SetNewRecord(bool enable);
    // No BackTag: the back key passes on to the views shown earlier.
    ResultView() : ButtonView(ElementName, ElementCategory) {}

private:
    friend class ButtonView<ResultView>;
    auto Controls() const {
        return std::array{Control{_parts.buttonRetry, Tag::ButtonRetry},
                          Control{_parts.buttonTitle, Tag::ButtonTitle}};
    }
    static constexpr std::array Actions{&IListener::OnButtonClickRetry, &IListener::OnButtonClickTitle};

    Parts _parts;
    IListener* _listener = nullptr;
};
