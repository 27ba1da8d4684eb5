/*
 * Sends the four buttons and the back key through one dispatcher, OnButtonClick, which calls the
 * listener and then plays the confirming sound. OnShow and OnHide switch the buttons on and off
 * together with the view.
 */
#include "game/PauseView.h"

#include "platform/ui/Button.h"
#include "platform/ui/UIElementManager.h"
#include "services/SimpleSoundManager.h"
#include "services/UISafeControl.h"

void PauseView::Awake() {
    ViewBehaviour::Awake();
    auto wire = [this](Button* button, Tag tag) {
        // The tag is captured by value because the callback outlives this call of wire.
        if (button) button->AddOnClick([this, tag] { OnButtonClick(tag); });
    };
    wire(_parts.buttonBack, Tag::ButtonBack);
    wire(_parts.buttonRetry, Tag::ButtonRetry);
    wire(_parts.buttonTitle, Tag::ButtonTitle);
    wire(_parts.buttonOption, Tag::ButtonOption);
}

void PauseView::OnShow() {
    UIElementManager::Show(ElementName, ElementCategory);
    AcceptControl(true);
}

void PauseView::OnHide() {
    UIElementManager::Hide(ElementName, ElementCategory);
    AcceptControl(false);
}

void PauseView::AcceptControl(bool enable) {
    UISafeControl::SetButtonEnable(_parts.buttonBack, enable);
    UISafeControl::SetButtonEnable(_parts.buttonRetry, enable);
    UISafeControl::SetButtonEnable(_parts.buttonTitle, enable);
    UISafeControl::SetButtonEnable(_parts.buttonOption, enable);
}

// Reports the key as handled even when no listener is set.
bool PauseView::OnBackButtonPressed() {
    OnButtonClick(Tag::ButtonBack);
    return true;
}

void PauseView::OnButtonClick(Tag tag) {
    if (!_listener) return;
    switch (tag) {
        case Tag::ButtonBack:
            _listener->OnButtonClickBack();
            break;
        case Tag::ButtonRetry:
            _listener->OnButtonClickRetry();
            break;
        case Tag::ButtonTitle:
            _listener->OnButtonClickTitle();
            break;
        case Tag::ButtonOption:
            _listener->OnButtonClickOption();
            break;
        default:
            // Leaves before the sound, so only a tag that reached the listener is confirmed
            // audibly.
            return;
    }
    // The listener has already acted by now, so the sound follows its state change.
    if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->PlaySe(SeId::Decide, 1.0f);
}
