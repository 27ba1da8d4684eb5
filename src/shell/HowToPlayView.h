#pragma once
// The how-to-play panel of the title scene: six small pictures with a line each (the slide, the
// wrap-round, groups of three, bombs, bonus time and the speed-up) and one button. Opened from the
// title's "?" button it closes back to the menu; shown before the very first round (nothing in the data
// folder says it was seen) its button starts the round. The back key returns to the menu either way.
#include <array>
#include <cstdint>

#include "services/ButtonView.h"

class Button;
class Image;
class Text;
class Transform;

struct HowToPlayViewTypes {
    enum class Tag : int32_t { ButtonClose = 0 };
    static constexpr int ItemCount = 6;
    class IListener {
    public:
        virtual ~IListener() = default;
        // The button, in Close mode.
        virtual void OnButtonClickClose() = 0;
        // The button, in Start mode.
        virtual void OnButtonClickPlay() = 0;
        // The back key, in either mode.
        virtual void OnButtonClickBack() = 0;
    };
    struct Parts {
        Button* buttonClose = nullptr;
        std::array<Text*, ItemCount> lines{};
        // The pattern symbols on the pictures' blocks, shown while colour symbols are on.
        std::array<Image*, 24> symbols{};
    };
};

class HowToPlayView final : public ButtonView<HowToPlayView, HowToPlayViewTypes> {
public:
    // What the button does: back to the menu, or on into the first round.
    enum class Mode : int32_t { Close = 0, Start = 1 };

    static constexpr const char* ElementName = "HowToPlay";
    static constexpr const char* ElementCategory = "Scene-Title";

    // Sets the button's words and answer; call before Show.
    void SetMode(Mode mode);
    Mode GetMode() const { return _mode; }
    bool OnBackButtonPressed() override;

protected:
    void OnShow() override;

private:
    friend ButtonView;
    auto Controls() const { return std::array{Control{_parts.buttonClose, Tag::ButtonClose}}; }
    // The button's answer depends on the mode.
    void OnButtonClick(Tag tag);

    Mode _mode = Mode::Close;
};
