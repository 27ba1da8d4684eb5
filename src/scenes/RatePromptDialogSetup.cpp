/*
 * Builds the rate prompt on a canvas it creates itself, so the caller passes no parent. The title,
 * message and button labels are made empty, which leaves their wording to the dialog class. The
 * pieces are gathered in a Parts value and given to the view before the batch ends.
 */
#include "scenes/RatePromptDialogSetup.h"

#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIElement.h"
#include "scenes/ViewLayout.h"
#include "shell/RatePromptDialog.h"

RatePromptDialog* RatePromptDialogSetup::Create() {
    SceneManager::BeginBatch();
    Canvas* canvas = UIBuilder::CreateCanvas("RatePromptCanvas", CanvasDrawOrder);
    Transform* root = canvas->transform();
    auto* view = ViewLayout::CreateView<RatePromptDialog>(root, "RatePromptDialog");
    RectTransform* panel = ViewLayout::CreatePanel<RatePromptDialog>(root, "RatePromptPanel");
    const Vector2 top{0.5f, 1.0f}, bottom{0.5f, 0.0f};
    ViewLayout::AddBackdrop(panel);
    Transform* c = ViewLayout::AddCard(panel, {0.0f, 20.0f}, {600.0f, 660.0f});
    // A short accent bar on the top edge, in the colour of the main actions.
    UIBuilder::CreateImage(c, "Accent", top, {0.0f, -14.0f}, {120.0f, 8.0f}, UIStyle::Primary, 4.0f)
        ->raycastTarget = false;

    RatePromptDialog::Parts parts;
    // Top-anchored pieces are placed by their top edge, bottom-anchored ones by their bottom edge.
    parts.title = UIBuilder::CreateText(c, "Title", "", top, {0.0f, -44.0f}, {560.0f, 64.0f}, 42.0f);
    parts.title->bold = true;
    // The box takes its width and font size from the dialog's own constants, with 20 units to
    // spare in width, so a change there carries over here. It ends 386 above the card's bottom, 30
    // over the first button.
    parts.message = UIBuilder::CreateText(c, "Message", "", top, {0.0f, -124.0f},
                                          {RatePromptDialog::MessageWidth + 20.0f, 150.0f},
                                          RatePromptDialog::MessageFontSize, UIStyle::TextMuted);
    // The three buttons stack upwards from the bottom edge: refuse covers 40 to 124, later 146 to
    // 238 and rate 260 to 356, so the gaps are 22. Changing one height means moving the buttons
    // above it.
    parts.rate = UIBuilder::CreateButton(c, "ButtonRate", "", bottom, {0.0f, 260.0f}, {480.0f, 96.0f},
                                         UIStyle::Primary, 38.0f);
    parts.later = UIBuilder::CreateButton(c, "ButtonLater", "", bottom, {0.0f, 146.0f}, {480.0f, 92.0f},
                                          UIStyle::Secondary, 36.0f);
    parts.refuse = UIBuilder::CreateButton(c, "ButtonRefuse", "", bottom, {0.0f, 40.0f}, {480.0f, 84.0f},
                                           UIStyle::Track, 34.0f);
    // The label is a child of the button, so it is looked up and recoloured after creation; a
    // button without one is left as it is.
    if (Text* t = parts.refuse->GetComponentInChildren<Text>(true)) t->color = UIStyle::TextMuted;
    view->SetParts(parts);
    SceneManager::EndBatch();
    return view;
}
