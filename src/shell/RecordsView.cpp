#include "shell/RecordsView.h"

#include <string>

#include "platform/objects/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/TextTable.h"

void RecordsView::OnShow() {
    Refresh();
    ButtonView::OnShow();
}

void RecordsView::Refresh() {
    const RecordBook& book = RecordBook::Instance();
    for (int i = 0; i < RecordBook::MaxBest; ++i) {
        const Row& row = _parts.rows[static_cast<size_t>(i)];
        const bool kept = i < book.Count();
        if (row.band) row.band->gameObject()->SetActive(kept);
        auto set = [](Text* t, const std::string& s) {
            if (t) t->SetText(s);
        };
        if (!kept) {
            for (Text* t : {row.rank, row.score, row.date, row.combo, row.bombs}) set(t, "");
            continue;
        }
        const RoundRecord& r = book.Best(i);
        set(row.rank, std::to_string(i + 1));
        set(row.score, std::to_string(r.score));
        set(row.date, RecordBook::FormatDate(r.date));
        set(row.combo, std::to_string(r.bestCombo));
        set(row.bombs, std::to_string(r.bombs));
    }
    if (_parts.textEmpty) _parts.textEmpty->gameObject()->SetActive(book.Count() == 0);
    if (_parts.textPlayed)
        _parts.textPlayed->SetText(
            TextTable::Format(TextId::RecordsPlayed, std::to_string(book.RoundsPlayed())));
    if (_parts.textTotal)
        _parts.textTotal->SetText(TextTable::Format(TextId::RecordsTotal, std::to_string(book.TotalScore())));
}
