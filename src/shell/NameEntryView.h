#pragma once
// The player's name for the online boards: a field that takes typing while the view shows (the window's
// text input, or a real input element over the page's canvas), 1 to 16 characters, and OK. Return in the
// field is OK too; OK stays off while the field is empty. The back key goes back without a name.
#include <array>
#include <cstdint>
#include <string>

#include "platform/math/Math.h"
#include "services/ButtonView.h"

class Image;
class Text;

struct NameEntryViewTypes {
    enum class Tag : int32_t { ButtonOk = 0, ButtonBack = 1 };
    class IListener {
    public:
        virtual ~IListener() = default;
        virtual void OnButtonClickOk() = 0;
        virtual void OnButtonClickBack() = 0;
    };
    struct Parts {
        Button* buttonOk = nullptr;
        Image* field = nullptr;    // where the typing shows (and the page's element lies)
        Text* textName = nullptr;  // the typed name, drawn by the game (the page's element covers it)
    };
};

class NameEntryView final : public ButtonView<NameEntryView, NameEntryViewTypes> {
public:
    static constexpr const char* ElementName = "NameEntry";
    static constexpr const char* ElementCategory = "Scene-Title";
    static constexpr Tag BackTag = Tag::ButtonBack;
    static constexpr std::size_t MaxChars = 16;

    void SetInitialName(const std::string& name) { _initial = name; }
    // The name as typed, without spaces at either end.
    std::string GetName() const;
    void OnVisibleUpdate() override;
    // Return in the field presses OK; the scene asks here each frame (a view's frame step may not hide
    // views itself).
    void PressOkIfSubmitted();

protected:
    void OnShow() override;
    void OnHide() override;

private:
    friend ButtonView;
    auto Controls() const { return std::array{Control{_parts.buttonOk, Tag::ButtonOk, false}}; }
    static constexpr std::array Actions{&IListener::OnButtonClickOk, &IListener::OnButtonClickBack};

    std::string _initial;
    std::string _shown;
    bool _submitted = false;
    Rect _placed{};
};
