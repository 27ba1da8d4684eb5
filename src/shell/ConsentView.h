#pragma once
// The question put once before anything goes online: whether to send scores to the online boards, with
// what is sent (a random id, the chosen name, the ranked rounds). Yes and No go to the listener; the back
// key answers No, which is kept as well.
#include <array>
#include <cstdint>

#include "services/ButtonView.h"

struct ConsentViewTypes {
    enum class Tag : int32_t { ButtonYes = 0, ButtonNo = 1 };
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickYes() = 0;
        virtual void OnButtonClickNo() = 0;
    };
    struct Parts {
        Button* buttonYes = nullptr;
        Button* buttonNo = nullptr;
    };
};

class ConsentView final : public ButtonView<ConsentView, ConsentViewTypes> {
public:
    static constexpr const char* ElementName = "Consent";
    static constexpr const char* ElementCategory = "Scene-Title";
    static constexpr Tag BackTag = Tag::ButtonNo;

private:
    friend ButtonView;
    auto Controls() const {
        return std::array{Control{_parts.buttonYes, Tag::ButtonYes}, Control{_parts.buttonNo, Tag::ButtonNo}};
    }
    static constexpr std::array Actions{&IListener::OnButtonClickYes, &IListener::OnButtonClickNo};
};
