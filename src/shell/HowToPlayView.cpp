/*
 * One panel serves two uses: SetMode stores the mode that picks both the button's label and,
 * later, which listener call a click makes.
 */
#include "shell/HowToPlayView.h"

#include "platform/objects/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/PlayerOptions.h"
#include "services/TextTable.h"

void HowToPlayView::SetMode(Mode mode) {
    _mode = mode;
    // The mode is already stored, so a panel without its button still keeps it.
    if (!_parts.buttonClose) return;
    if (Text* label = _parts.buttonClose->GetComponentInChildren<Text>(true))
        label->SetText(TextTable::Get(mode == Mode::Start ? TextId::HowToStart : TextId::HowToClose));
}

void HowToPlayView::OnShow() {
    // Read at each show, so an option changed in between takes effect the next time the panel
    // opens.
    const bool symbols = PlayerOptions::Instance().ColorSymbols();
    for (Image* s : _parts.symbols)
        if (s) s->gameObject()->SetActive(symbols);
    ButtonView::OnShow();
}

bool HowToPlayView::OnBackButtonPressed() {
    if (!_listener) return false;
    _listener->OnButtonClickBack();
    PlayDecide();
    return true;
}

void HowToPlayView::OnButtonClick(Tag tag) {
    if (tag != Tag::ButtonClose || !_listener) return;
    if (_mode == Mode::Start)
        _listener->OnButtonClickPlay();
    else
        _listener->OnButtonClickClose();
    PlayDecide();
}
