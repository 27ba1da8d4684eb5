/*
 * Puts a round's results into the view's labels and switches the new-record mark's object on or
 * off; a label that is null in _parts is skipped.
 */
#include "game/ResultView.h"

#include <string>

#include "platform/objects/GameObject.h"
#include "platform/ui/Text.h"
#include "services/TextTable.h"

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
