#include "game/ResultView.h"

#include <string>

#include "platform/objects/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIElementManager.h"
#include "services/SimpleSoundManager.h"
#include "services/TextTable.h"
#include "services/UISafeControl.h"

void ResultView::Awake() {
    ViewBehaviour::Awake();
    if (_parts.buttonRetry) _parts.buttonRetry->AddOnClick([this] { OnButtonClick(Tag::ButtonRetry); });
    if (_parts.buttonTitle) _parts.buttonTitle->AddOnClick([this] { OnButtonClick(Tag::ButtonTitle); });
}

void ResultView::SetScore(int32_t score) {
    if (_parts.textScore) _parts.textScore->SetText(std::to_string(score));
}

void ResultView::SetHighScore(int32_t highScore) {
    if (_parts.textHighScore)
        _parts.textHighScore->SetText(TextTable::Format(TextId::ResultHighScore, std::to_string(highScore)));
}

void ResultView::SetNewRecord(bool enable) {
    if (_parts.textNewRecord) _parts.textNewRecord->gameObject()->SetActive(enable);
}

void ResultView::OnShow() {
    UIElementManager::Show(ElementName, ElementCategory);
    AcceptControl(true);
}

void ResultView::OnHide() {
    UIElementManager::Hide(ElementName, ElementCategory);
    AcceptControl(false);
}

void ResultView::AcceptControl(bool enable) {
    UISafeControl::SetButtonEnable(_parts.buttonRetry, enable);
    UISafeControl::SetButtonEnable(_parts.buttonTitle, enable);
}

void ResultView::OnButtonClick(Tag tag) {
    if (!_listener) return;
    switch (tag) {
        case Tag::ButtonTitle:
            _listener->OnButtonClickTitle();
            break;
        case Tag::ButtonRetry:
            _listener->OnButtonClickRetry();
            break;
        default:
            return;
    }
    if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->PlaySe(SeId::Decide, 1.0f);
}
