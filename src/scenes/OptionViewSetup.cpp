#include "scenes/OptionViewSetup.h"

#include "game/OptionView.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIElement.h"
#include "scenes/ViewLayout.h"
#include "services/TextTable.h"

OptionView* OptionViewSetup::Create(Transform* canvas, bool online) {
    SceneManager::BeginBatch();
    auto* view = ViewLayout::CreateView<OptionView>(canvas, "OptionView");
    RectTransform* panel = ViewLayout::CreatePanel<OptionView>(canvas, "OptionPanel");
    ViewLayout::AddBackdrop(panel);
    // In the upper part of the screen: the game shows a rectangle ad below it while paused.
    Transform* c = ViewLayout::AddCard(panel, {0.0f, 230.0f}, {620.0f, 680.0f});
    UIBuilder::CreateText(c, "Title", TextTable::Get(TextId::OptionTitle), {0.5f, 1.0f}, {0.0f, -36.0f},
                          {560.0f, 90.0f}, 64.0f, UIStyle::TextLight)
        ->bold = true;
    UIBuilder::CreateText(c, "LabelBgm", TextTable::Get(TextId::OptionBgm), {0.0f, 1.0f}, {60.0f, -140.0f},
                          {300.0f, 56.0f}, 40.0f, UIStyle::TextMuted, TextAlign::MiddleLeft);
    Slider* bgm =
        UIBuilder::CreateSlider(c, "SliderVolumeBgm", {0.5f, 1.0f}, {0.0f, -200.0f}, {500.0f, 56.0f});
    UIBuilder::CreateText(c, "LabelSe", TextTable::Get(TextId::OptionSe), {0.0f, 1.0f}, {60.0f, -270.0f},
                          {300.0f, 56.0f}, 40.0f, UIStyle::TextMuted, TextAlign::MiddleLeft);
    Slider* se = UIBuilder::CreateSlider(c, "SliderVolumeSe", {0.5f, 1.0f}, {0.0f, -330.0f}, {500.0f, 56.0f});
    UIBuilder::CreateText(c, "LabelSymbols", TextTable::Get(TextId::OptionSymbols), {0.0f, 1.0f},
                          {60.0f, -420.0f}, {360.0f, 64.0f}, 38.0f, UIStyle::TextMuted,
                          TextAlign::MiddleLeft);
    Toggle* symbols =
        UIBuilder::CreateToggle(c, "ToggleSymbols", {1.0f, 1.0f}, {-60.0f, -424.0f}, {128.0f, 64.0f});
    Button* back = UIBuilder::CreateButton(c, "ButtonBack", TextTable::Get(TextId::OptionBack), {0.5f, 0.0f},
                                           {0.0f, 44.0f}, {380.0f, 110.0f}, UIStyle::Secondary, 44.0f);
    for (Slider* s : {bgm, se}) {
        s->minValue = 0.0f;
        s->maxValue = 1.0f;
        s->wholeNumbers = false;
    }
    OptionView::Parts parts{back, bgm, se, symbols};
    if (online) {
        // A card of its own under the first, shown while a score server is known.
        Transform* o = UIBuilder::CreateImage(panel->transform(), "OnlineCard", {0.5f, 0.5f}, {0.0f, -250.0f},
                                              {620.0f, 250.0f}, UIStyle::Panel, ViewLayout::CardRadius)
                           ->transform();
        parts.onlineCard = o->gameObject();
        UIBuilder::CreateText(o, "LabelOnline", TextTable::Get(TextId::OptionOnline), {0.0f, 1.0f},
                              {60.0f, -24.0f}, {360.0f, 64.0f}, 38.0f, UIStyle::TextMuted,
                              TextAlign::MiddleLeft);
        parts.toggleOnline =
            UIBuilder::CreateToggle(o, "ToggleOnline", {1.0f, 1.0f}, {-60.0f, -28.0f}, {128.0f, 64.0f});
        parts.buttonDeleteAccount = UIBuilder::CreateButton(
            o, "ButtonDeleteAccount", TextTable::Get(TextId::OptionDeleteAccount), {0.5f, 1.0f},
            {0.0f, -106.0f}, {500.0f, 80.0f}, Color::Hex(0x3f4a86), 32.0f);
        parts.textOnline = UIBuilder::CreateText(o, "OnlineStatus", "", {0.5f, 1.0f}, {0.0f, -194.0f},
                                                 {580.0f, 44.0f}, 28.0f, UIStyle::TextMuted);
        parts.onlineCard->SetActive(false);
    }
    view->SetParts(parts);
    SceneManager::EndBatch();
    return view;
}
