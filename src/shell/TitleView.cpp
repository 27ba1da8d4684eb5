#include "shell/TitleView.h"

#include "pieces/PatternSymbol.h"
#include "platform/objects/GameObject.h"
#include "platform/ui/Image.h"
#include "services/PlayerOptions.h"

void TitleView::Awake() {
    ButtonView::Awake();
    if (_parts.imageGameCenter) _parts.imageGameCenter->gameObject()->SetActive(false);
    if (_parts.imageGameService) _parts.imageGameService->gameObject()->SetActive(true);
}

void TitleView::OnShow() {
    // The option view may have switched the colour symbols since the menu was last shown.
    const bool symbols = PlayerOptions::Instance().ColorSymbols();
    for (Image* symbol : _parts.logoSymbols)
        if (symbol) symbol->gameObject()->SetActive(symbols);
    ButtonView::OnShow();
}

bool TitleView::OnBackButtonPressed() {
    // No click sound: the quit dialog is the answer.
    if (!_listener) return false;
    _listener->OnButtonClickExit();
    return true;
}
