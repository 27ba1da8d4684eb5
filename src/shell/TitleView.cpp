#include "shell/TitleView.h"

#include "platform/objects/GameObject.h"
#include "platform/ui/Image.h"

void TitleView::Awake() {
    ButtonView::Awake();
    if (_parts.imageGameCenter) _parts.imageGameCenter->gameObject()->SetActive(false);
    if (_parts.imageGameService) _parts.imageGameService->gameObject()->SetActive(true);
}

bool TitleView::OnBackButtonPressed() {
    // No click sound: the quit dialog is the answer.
    if (!_listener) return false;
    _listener->OnButtonClickExit();
    return true;
}
