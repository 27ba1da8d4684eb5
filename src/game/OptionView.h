#pragma once
// The music and sound-effect volume sliders, shared by the title and game scenes. Moving a slider changes
// the sound manager's volume at once; the volumes reach the save file only when the view closes, and only
// when they differ from the ones it opened with. The colour-symbols switch is one of the player's options
// (PlayerOptions, its own file) and is stored as soon as it is flipped.
#include <array>
#include <cstdint>

#include "services/ButtonView.h"

class GameObject;
class Slider;
class Text;
class Toggle;
class Transform;

struct OptionViewTypes {
    enum class Tag : int32_t {
        ButtonBack = 0,
        SliderVolumeBgm = 1,
        SliderVolumeSe = 2,
        ToggleSymbols = 3,
        ToggleOnline = 4,
        ButtonDeleteAccount = 5
    };
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickBack() = 0;
    };
    struct Parts {
        Button* buttonBack = nullptr;
        Slider* sliderVolumeBgm = nullptr;
        Slider* sliderVolumeSe = nullptr;
        Toggle* toggleSymbols = nullptr;
        // The online boards (the title's option view, while a score server is known): whether to send,
        // and deleting the online account, which takes a second press.
        GameObject* onlineCard = nullptr;
        Toggle* toggleOnline = nullptr;
        Button* buttonDeleteAccount = nullptr;
        Text* textOnline = nullptr;
    };
};

class OptionView : public ButtonView<OptionView, OptionViewTypes> {
public:
    static constexpr const char* ElementName = "Option";
    static constexpr const char* ElementCategory = "Share";

    static constexpr Tag BackTag = Tag::ButtonBack;

protected:
    void Awake() override;
    void OnShow() override;
    void OnHide() override;

private:
    friend ButtonView;
    auto Controls() const {
        return std::array{Control{_parts.buttonBack, Tag::ButtonBack},
                          Control{_parts.buttonDeleteAccount, Tag::ButtonDeleteAccount}};
    }
    void OnButtonClick(Tag tag);
    void OnSliderValueChanged(Tag tag, float value);
    void ShowOnline();
    void OnOnlineToggled(bool on);
    void DeleteAccount();

    bool _deleteAsked = false;
    bool _deleting = false;
    float _defaultBgmVolume = 0.0f;
    float _defaultSeVolume = 0.0f;
};
