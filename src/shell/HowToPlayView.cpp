#include "shell/HowToPlayView.h"

#include "platform/objects/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIElementManager.h"
#include "services/PlayerOptions.h"
#include "services/SimpleSoundManager.h"
#include "services/TextTable.h"
#include "services/UISafeControl.h"

void HowToPlayView::Awake() {
    ViewBehaviour::Awake();
    if (_parts.buttonClose) _parts.buttonClose->AddOnClick([this] { OnButtonClick(Tag::ButtonClose); });
}

void HowToPlayView::SetMode(Mode mode) {
    _mode = mode;
    if (!_parts.buttonClose) return;
    if (Text* label = _parts.buttonClose->GetComponentInChildren<Text>(true))
        label->SetText(TextTable::Get(mode == Mode::Start ? TextId::HowToStart : TextId::HowToClose));
}

void HowToPlayView::OnShow() {
    const bool symbols = PlayerOptions::Instance().ColorSymbols();
    for (Image* s : _parts.symbols)
        if (s) s->gameObject()->SetActive(symbols);
    UIElementManager::Show(ElementName, ElementCategory);
    UISafeControl::SetButtonEnable(_parts.buttonClose, true);
}

void HowToPlayView::OnHide() {
    UIElementManager::Hide(ElementName, ElementCategory);
    UISafeControl::SetButtonEnable(_parts.buttonClose, false);
}

bool HowToPlayView::OnBackButtonPressed() {
    if (!_listener) return false;
    _listener->OnButtonClickBack();
    if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->PlaySe(SeId::Decide, 1.0f);
    return true;
}

void HowToPlayView::OnButtonClick(Tag tag) {
    if (tag != Tag::ButtonClose || !_listener) return;
    if (_mode == Mode::Start)
        _listener->OnButtonClickPlay();
    else
        _listener->OnButtonClickClose();
    if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->PlaySe(SeId::Decide, 1.0f);
}
