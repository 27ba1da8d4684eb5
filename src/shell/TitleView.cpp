#include "shell/TitleView.h"

#include <string>

#include "platform/objects/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/PlayerOptions.h"
#include "services/SaveData.h"
#include "services/TextTable.h"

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
    // Read when shown: the save file is loaded by then, and a round may just have raised the best.
    if (Text* best = _parts.textBestScore) {
        const int32_t score = SaveData::Instance().GetHighScore();
        best->SetText(TextTable::Format(TextId::TitleBest, std::to_string(score)));
        best->SetEnabled(score > 0);
    }
    ButtonView::OnShow();
}

bool TitleView::OnBackButtonPressed() {
    // No click sound: the quit dialog is the answer.
    if (!_listener) return false;
    _listener->OnButtonClickExit();
    return true;
}
