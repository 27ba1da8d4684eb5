#include "scenes/OnlineViewsSetup.h"

#include <string>

#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "scenes/ViewLayout.h"
#include "services/TextTable.h"
#include "shell/ConsentView.h"
#include "shell/NameEntryView.h"
#include "shell/RankingView.h"

namespace {
constexpr Vector2 Top{0.5f, 1.0f};
constexpr Vector2 TopLeft{0.0f, 1.0f};
constexpr Vector2 Bottom{0.5f, 0.0f};

Text* Title(Transform* card, TextId id) {
    Text* t =
        UIBuilder::CreateText(card, "Title", TextTable::Get(id), Top, {0.0f, -28.0f}, {600.0f, 84.0f}, 56.0f);
    t->bold = true;
    return t;
}
}  // namespace

ConsentView* OnlineViewsSetup::CreateConsent(Transform* canvas) {
    SceneManager::BeginBatch();
    auto* view = ViewLayout::CreateView<ConsentView>(canvas, "ConsentView");
    RectTransform* panel = ViewLayout::CreatePanel<ConsentView>(canvas, "ConsentPanel");
    ViewLayout::AddBackdrop(panel);
    Transform* c = ViewLayout::AddCard(panel, {0.0f, 20.0f}, {660.0f, 820.0f});
    Title(c, TextId::OnlineAskTitle);
    UIBuilder::CreateText(c, "Message", TextTable::Get(TextId::OnlineAskMessage), Top, {0.0f, -130.0f},
                          {600.0f, 380.0f}, 31.0f, UIStyle::TextLight);
    ConsentView::Parts parts;
    parts.buttonYes = UIBuilder::CreateButton(c, "ButtonYes", TextTable::Get(TextId::OnlineAskYes), Bottom,
                                              {0.0f, 170.0f}, {440.0f, 110.0f}, UIStyle::Primary, 44.0f);
    parts.buttonNo = UIBuilder::CreateButton(c, "ButtonNo", TextTable::Get(TextId::OnlineAskNo), Bottom,
                                             {0.0f, 40.0f}, {440.0f, 96.0f}, UIStyle::Secondary, 40.0f);
    view->SetParts(parts);
    SceneManager::EndBatch();
    return view;
}

NameEntryView* OnlineViewsSetup::CreateNameEntry(Transform* canvas) {
    SceneManager::BeginBatch();
    auto* view = ViewLayout::CreateView<NameEntryView>(canvas, "NameEntryView");
    RectTransform* panel = ViewLayout::CreatePanel<NameEntryView>(canvas, "NameEntryPanel");
    ViewLayout::AddBackdrop(panel);
    // High on the screen: a phone's keyboard covers the lower half.
    Transform* c = ViewLayout::AddCard(panel, {0.0f, 260.0f}, {660.0f, 520.0f});
    Title(c, TextId::NameTitle);
    NameEntryView::Parts parts;
    parts.field =
        UIBuilder::CreateImage(c, "NameField", Top, {0.0f, -136.0f}, {560.0f, 100.0f}, UIStyle::Track, 18.0f);
    parts.textName = UIBuilder::CreateText(parts.field->transform(), "Name", "", {0.5f, 0.5f}, {0.0f, 0.0f},
                                           {540.0f, 90.0f}, 48.0f);
    UIBuilder::CreateText(c, "Hint", TextTable::Get(TextId::NameHint), Top, {0.0f, -252.0f}, {600.0f, 50.0f},
                          28.0f, UIStyle::TextMuted);
    parts.buttonOk = UIBuilder::CreateButton(c, "ButtonOk", TextTable::Get(TextId::NameOk), Bottom,
                                             {0.0f, 40.0f}, {380.0f, 110.0f}, UIStyle::Primary, 48.0f);
    view->SetParts(parts);
    SceneManager::EndBatch();
    return view;
}

RankingView* OnlineViewsSetup::CreateRanking(Transform* canvas) {
    SceneManager::BeginBatch();
    auto* view = ViewLayout::CreateView<RankingView>(canvas, "RankingView");
    RectTransform* panel = ViewLayout::CreatePanel<RankingView>(canvas, "RankingPanel");
    ViewLayout::AddBackdrop(panel);
    // Clear of the banner at the bottom.
    Transform* c = ViewLayout::AddCard(panel, {0.0f, 50.0f}, {700.0f, 1150.0f});
    Title(c, TextId::RankingTitle);
    RankingView::Parts parts;
    const TextId tabs[4] = {TextId::RankingToday, TextId::RankingWeek, TextId::RankingAll,
                            TextId::RankingMine};
    const char* tabNames[4] = {"TabToday", "TabWeek", "TabAll", "TabMine"};
    for (int i = 0; i < 4; ++i)
        parts.tabs[static_cast<size_t>(i)] = UIBuilder::CreateButton(
            c, tabNames[i], TextTable::Get(tabs[i]), Top, {(static_cast<float>(i) - 1.5f) * 162.0f, -118.0f},
            {154.0f, 76.0f}, UIStyle::Secondary, 30.0f);

    auto row = [&](const std::string& name, float y, float height, float font) {
        RankingView::Row r;
        r.band = UIBuilder::CreateImage(c, name, Top, {0.0f, y}, {660.0f, height},
                                        Color{1.0f, 1.0f, 1.0f, 0.05f}, 10.0f);
        r.band->raycastTarget = false;
        Transform* b = r.band->transform();
        r.rank = UIBuilder::CreateText(b, "Rank", "", {0.0f, 0.5f}, {0.0f, 0.0f}, {76.0f, height}, font,
                                       UIStyle::TextMuted, TextAlign::MiddleRight);
        r.name = UIBuilder::CreateText(b, "Name", "", {0.0f, 0.5f}, {94.0f, 0.0f}, {290.0f, height}, font,
                                       UIStyle::TextLight, TextAlign::MiddleLeft);
        r.score = UIBuilder::CreateText(b, "Score", "", {0.0f, 0.5f}, {384.0f, 0.0f}, {150.0f, height}, font,
                                        UIStyle::TextLight, TextAlign::MiddleRight);
        r.score->bold = true;
        r.watch =
            UIBuilder::CreateButton(b, "ButtonWatch", TextTable::Get(TextId::RankingWatch), {1.0f, 0.5f},
                                    {-6.0f, 2.0f}, {120.0f, height}, Color::Hex(0x3f4a86), 18.0f);
        return r;
    };
    constexpr float RowTop = -206.0f, RowStep = 50.0f;
    for (int i = 0; i < RankingView::RowsPerPage; ++i)
        parts.rows[static_cast<size_t>(i)] =
            row("Row" + std::to_string(i), RowTop - RowStep * static_cast<float>(i), 46.0f, 29.0f);
    parts.textStatus = UIBuilder::CreateText(c, "Status", "", Top, {0.0f, -380.0f}, {620.0f, 180.0f}, 34.0f,
                                             UIStyle::TextMuted);
    const float pagerY = RowTop - RowStep * RankingView::RowsPerPage - 6.0f;
    parts.buttonPrev = UIBuilder::CreateButton(c, "ButtonPrev", "<", Top, {-200.0f, pagerY}, {110.0f, 64.0f},
                                               UIStyle::Secondary, 36.0f);
    parts.buttonNext = UIBuilder::CreateButton(c, "ButtonNext", ">", Top, {200.0f, pagerY}, {110.0f, 64.0f},
                                               UIStyle::Secondary, 36.0f);
    parts.textPage =
        UIBuilder::CreateText(c, "Page", "", Top, {0.0f, pagerY}, {240.0f, 64.0f}, 30.0f, UIStyle::TextMuted);
    const float ownTop = pagerY - 70.0f;
    parts.textOwn =
        UIBuilder::CreateText(c, "You", TextTable::Get(TextId::RankingYou), TopLeft, {24.0f, ownTop},
                              {300.0f, 40.0f}, 28.0f, UIStyle::TextMuted, TextAlign::MiddleLeft);
    parts.textOwn->bold = true;
    for (int i = 0; i < RankingView::OwnRows; ++i)
        parts.own[static_cast<size_t>(i)] =
            row("OwnRow" + std::to_string(i), ownTop - 40.0f - 44.0f * static_cast<float>(i), 42.0f, 26.0f);
    parts.buttonBack = UIBuilder::CreateButton(c, "ButtonBack", TextTable::Get(TextId::RankingBack), Bottom,
                                               {0.0f, 20.0f}, {340.0f, 80.0f}, UIStyle::Secondary, 38.0f);
    view->SetParts(parts);
    SceneManager::EndBatch();
    return view;
}
