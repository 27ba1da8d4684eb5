#include "shell/NameEntryView.h"

#include "platform/input/TextInput.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

std::string NameEntryView::GetName() const {
    std::string n = TextInput::text();
    const auto first = n.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    const auto last = n.find_last_not_of(' ');
    return n.substr(first, last - first + 1);
}

void NameEntryView::OnShow() {
    ButtonView::OnShow();
    Rect at{0, 0, 0, 0};
    if (_parts.field)
        if (auto* rt = _parts.field->gameObject()->GetComponent<RectTransform>()) at = rt->GetScreenRect();
    TextInput::Begin(_initial, MaxChars, at);
    _placed = at;
    _shown.clear();
    OnVisibleUpdate();
}

void NameEntryView::OnHide() {
    TextInput::End();
    ButtonView::OnHide();
}

void NameEntryView::OnVisibleUpdate() {
    // The box grows in as the view shows: the field follows it.
    if (_parts.field)
        if (auto* rt = _parts.field->gameObject()->GetComponent<RectTransform>()) {
            const Rect at = rt->GetScreenRect();
            if (at.x != _placed.x || at.y != _placed.y || at.width != _placed.width ||
                at.height != _placed.height) {
                _placed = at;
                TextInput::Place(at);
            }
        }
    const std::string name = GetName();
    if (_parts.textName && name != _shown) {
        _shown = name;
        _parts.textName->SetText(name);
    }
    UISafeControl::SetButtonEnable(_parts.buttonOk, !name.empty());
    if (TextInput::TakeSubmitted() && !name.empty()) _submitted = true;
}

void NameEntryView::PressOkIfSubmitted() {
    if (!std::exchange(_submitted, false) || !IsVisible()) return;
    OnButtonClick(Tag::ButtonOk);
}
