#pragma once
// The skeleton that every view with buttons shares, so that a view is its tags, its listener, its parts
// and what its buttons mean. A view declares those three first, in a struct of its own, and derives from
// the base with it, which makes them the view's own names (PauseView::Tag, PauseView::IListener,
// PauseView::Parts):
//
//   struct PauseViewTypes { enum class Tag ...; class IListener ...; struct Parts ...; };
//   class PauseView : public ButtonView<PauseView, PauseViewTypes> { ... };
//
// The base holds the parts and the listener (SetParts, parts(), Initialize(listener)). The view gives:
//
//   ElementName, ElementCategory    // its UI element
//   auto Controls() const;          // its buttons with their tags: std::array{Control{button, Tag::X}, ...}
//   Actions                         // the listener's operation for each tag, in tag order, or its own
//                                   // OnButtonClick(Tag) where a button does more or less than that
//   static constexpr Tag BackTag;   // optional: the back key acts as this button and is consumed
//   friend ButtonView;              // the base reads Controls and Actions
//
// The base wires every button to OnButtonClick when the view wakes, shows and hides the view's UI element
// with the view and switches the buttons that follow the view on while it shows and off while hidden.
// A view that does more on showing overrides OnShow and calls the base's.
#include <cstdint>
#include <utility>

#include "platform/ui/Button.h"
#include "platform/ui/UIElementManager.h"
#include "services/SimpleSoundManager.h"
#include "services/UISafeControl.h"
#include "services/ViewBehaviour.h"

template <class View, class Types>
class ButtonView : public ViewBehaviour, public Types {
public:
    using Parts = typename Types::Parts;
    using IListener = typename Types::IListener;

    // Set up in the scene, before the view wakes.
    void SetParts(Parts parts) { _parts = std::move(parts); }
    const Parts& GetParts() const { return _parts; }
    void Initialize(IListener* listener) { _listener = listener; }

    // The back key: consumed as a click on BackTag where the view names one, else passed on.
    bool OnBackButtonPressed() override {
        if constexpr (requires { View::BackTag; }) {
            Self().OnButtonClick(View::BackTag);
            return true;
        } else {
            return false;
        }
    }

protected:
    // One button of the view. A button that does not follow the view keeps the state its scene gave it.
    struct Control {
        Button* button = nullptr;
        int32_t tag = 0;
        bool followsView = true;
        template <class Tag>
        Control(Button* b, Tag t, bool follows = true)
            : button(b), tag(static_cast<int32_t>(t)), followsView(follows) {}
    };

    void Awake() override {
        ViewBehaviour::Awake();
        for (const Control& c : Self().Controls()) {
            if (!c.button) continue;
            const auto tag = static_cast<typename View::Tag>(c.tag);
            c.button->AddOnClick([this, tag] { Self().OnButtonClick(tag); });
        }
    }
    void OnShow() override {
        UIElementManager::Show(View::ElementName, View::ElementCategory);
        AcceptControl(true);
    }
    void OnHide() override {
        UIElementManager::Hide(View::ElementName, View::ElementCategory);
        AcceptControl(false);
    }
    void AcceptControl(bool enable) {
        for (const Control& c : Self().Controls())
            if (c.followsView) UISafeControl::SetButtonEnable(c.button, enable);
    }
    // What most buttons do: tell the listener (when there is one) of the tag's operation, then click.
    template <class Tag>
    void OnButtonClick(Tag tag) {
        if (!_listener) return;
        const auto index = static_cast<size_t>(tag);
        if (index >= View::Actions.size()) return;
        (_listener->*View::Actions[index])();
        PlayDecide();
    }
    // The click sound of most buttons, after the listener has been told.
    static void PlayDecide() {
        if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->PlaySe(SeId::Decide, 1.0f);
    }

    Parts _parts;
    IListener* _listener = nullptr;

private:
    View& Self() { return static_cast<View&>(*this); }
};
