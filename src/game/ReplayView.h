#pragma once
// The controls of a round watched again: pause and play, double speed, and leave (back to the title). It
// shows only while a replay plays; the round's own pause button gives way to it. The back key leaves.
#include <array>
#include <cstdint>

#include "services/ButtonView.h"

class Text;

struct ReplayViewTypes {
    enum class Tag : int32_t { ButtonPause = 0, ButtonFast = 1, ButtonLeave = 2 };
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickPause() = 0;
        virtual void OnButtonClickFast() = 0;
        virtual void OnButtonClickLeave() = 0;
    };
    struct Parts {
        Button* buttonPause = nullptr;
        Button* buttonFast = nullptr;
        Button* buttonLeave = nullptr;
        Text* textCaption = nullptr;
    };
};

class ReplayView final : public ButtonView<ReplayView, ReplayViewTypes> {
public:
    static constexpr const char* ElementName = "Replay";
    static constexpr const char* ElementCategory = "Scene-Game";
    static constexpr Tag BackTag = Tag::ButtonLeave;

    // The buttons' words and faces follow the playback: Pause or Play, x2 lit while fast.
    void SetPlayback(bool paused, bool fast);

private:
    friend ButtonView;
    auto Controls() const {
        return std::array{Control{_parts.buttonPause, Tag::ButtonPause},
                          Control{_parts.buttonFast, Tag::ButtonFast},
                          Control{_parts.buttonLeave, Tag::ButtonLeave}};
    }
    static constexpr std::array Actions{&IListener::OnButtonClickPause, &IListener::OnButtonClickFast,
                                        &IListener::OnButtonClickLeave};
};
