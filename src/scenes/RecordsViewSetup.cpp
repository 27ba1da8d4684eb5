#include "scenes/RecordsViewSetup.h"

#include <string>
#include <utility>

#include "game/RecordBook.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIElement.h"
#include "scenes/ViewLayout.h"
#include "services/TextTable.h"
#include "shell/RecordsView.h"

namespace {
constexpr float CardWidth = 660.0f;
// The table keeps this far from the card's sides; every row's band spans the space between.
constexpr float Padding = 36.0f;
constexpr float RowTop = -186.0f;
constexpr float RowStep = 50.0f;
constexpr float RowHeight = 46.0f;
constexpr float HeaderFont = 22.0f;

struct Column {
    float x, width;
    TextAlign align;
};
// Rank, score, date, best combo, bombs; x from the card's left edge, inside the padding on both sides.
constexpr Column Columns[5] = {{Padding, 44.0f, TextAlign::MiddleRight},
                               {Padding + 54.0f, 146.0f, TextAlign::MiddleRight},
                               {Padding + 212.0f, 164.0f, TextAlign::MiddleCenter},
                               {Padding + 392.0f, 92.0f, TextAlign::MiddleCenter},
                               {Padding + 496.0f, 92.0f, TextAlign::MiddleCenter}};
static_assert(Columns[4].x + Columns[4].width <= CardWidth - Padding, "the table keeps to its padding");

// Places one text by its top left corner. The column is an index into Columns and is not checked,
// so it must be 0 to 4.
Text* Cell(Transform* card, const char* name, const std::string& text, int column, float y, float fontSize,
           Color color) {
    const Column& c = Columns[column];
    return UIBuilder::CreateText(card, name, text, {0.0f, 1.0f}, {c.x, y}, {c.width, RowHeight}, fontSize,
                                 color, c.align);
}
}  // namespace

RecordsView* RecordsViewSetup::Create(Transform* canvas) {
    SceneManager::BeginBatch();
    auto* view = ViewLayout::CreateView<RecordsView>(canvas, "RecordsView");
    RectTransform* panel = ViewLayout::CreatePanel<RecordsView>(canvas, "RecordsPanel");
    ViewLayout::AddBackdrop(panel);
    Transform* c = ViewLayout::AddCard(panel, {0.0f, 20.0f}, {CardWidth, 1000.0f});
    UIBuilder::CreateText(c, "Title", TextTable::Get(TextId::RecordsTitle), {0.5f, 1.0f}, {0.0f, -30.0f},
                          {600.0f, 90.0f}, 64.0f)
        ->bold = true;
    const float headerY = -132.0f;
    // One size for every heading: the longest, "COMBO", sets it.
    const std::pair<const char*, TextId> heads[] = {{"HeadScore", TextId::RecordsScore},
                                                    {"HeadDate", TextId::RecordsDate},
                                                    {"HeadCombo", TextId::RecordsCombo},
                                                    {"HeadBombs", TextId::RecordsBombs}};
    for (int i = 0; i < 4; ++i)
        Cell(c, heads[i].first, TextTable::Get(heads[i].second), i + 1, headerY, HeaderFont,
             UIStyle::TextMuted)
            ->bold = true;

    RecordsView::Parts parts;
    for (int i = 0; i < RecordBook::MaxBest; ++i) {
        const float y = RowTop - RowStep * static_cast<float>(i);
        RecordsView::Row& row = parts.rows[static_cast<size_t>(i)];
        // Every other listed row on a faint band, so a line reads across; a row with no round has none.
        if (i % 2 == 0) {
            row.band = UIBuilder::CreateImage(c, "Band", {0.5f, 1.0f}, {0.0f, y + 2.0f},
                                              {CardWidth - 2.0f * Padding + 16.0f, RowHeight + 4.0f},
                                              Color{1.0f, 1.0f, 1.0f, 0.05f}, 10.0f);
            row.band->raycastTarget = false;
        }
        const Color first = i == 0 ? UIStyle::Primary : UIStyle::TextLight;
        row.rank = Cell(c, "Rank", "", 0, y, 30.0f, UIStyle::TextMuted);
        row.score = Cell(c, "Score", "", 1, y, 36.0f, first);
        row.score->bold = true;
        row.date = Cell(c, "Date", "", 2, y, 26.0f, UIStyle::TextLight);
        row.combo = Cell(c, "Combo", "", 3, y, 30.0f, UIStyle::TextLight);
        row.bombs = Cell(c, "Bombs", "", 4, y, 30.0f, UIStyle::TextLight);
    }
    // Where the first row would be, with no band behind it.
    parts.textEmpty = UIBuilder::CreateText(c, "Empty", TextTable::Get(TextId::RecordsEmpty), {0.5f, 1.0f},
                                            {0.0f, RowTop - 4.0f}, {CardWidth - 2.0f * Padding, 60.0f}, 34.0f,
                                            UIStyle::TextMuted);
    parts.textPlayed = UIBuilder::CreateText(c, "Played", "", {0.5f, 1.0f}, {0.0f, -700.0f}, {600.0f, 48.0f},
                                             34.0f, UIStyle::TextLight);
    parts.textTotal = UIBuilder::CreateText(c, "Total", "", {0.5f, 1.0f}, {0.0f, -752.0f}, {600.0f, 48.0f},
                                            34.0f, UIStyle::TextLight);
    parts.buttonBack =
        UIBuilder::CreateButton(c, "ButtonBack", TextTable::Get(TextId::RecordsBack), {0.5f, 0.0f},
                                {0.0f, 44.0f}, {380.0f, 104.0f}, UIStyle::Secondary, 44.0f);
    view->SetParts(parts);
    SceneManager::EndBatch();
    return view;
}
