#pragma once
// Shown while a round is paused: back to the game, retry, return to the title and the option view.
#include <cstdint>

#include "services/ViewBehaviour.h"

class Button;

class PauseView : public ViewBehaviour {
public:
    enum class Tag : int32_t { ButtonBack = 0, ButtonRetry = 1, ButtonTitle = 2, ButtonOption = 3 };

    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickBack() = 0;
        virtual void OnButtonClickRetry() = 0;
        virtual void OnButtonClickTitle() = 0;
        virtual void OnButtonClickOption() = 0;
    };

    static constexpr const char* ElementName = "Pause";
    static constexpr const char* ElementCategory = "Scene-Game";

    struct Parts {
        Button* buttonBack = nullptr;
        Button* buttonRetry = nullptr;
        Button* buttonTitle = nullptr;
        Button* buttonOption = nullptr;
    };
    void SetParts(const Parts& parts) { _parts = parts; }
    const Parts& parts() const { return _parts; }

    void Initialize(IListener* listener) { _listener = listener; }
    bool OnBackButtonPressed() override;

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
