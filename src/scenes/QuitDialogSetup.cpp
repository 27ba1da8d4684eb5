/*
 * Builds the dialog's objects under the given root and returns pointers to the ones the dialog
 * works with. The canvas comes first, then the dim, then the panel, and the texts and buttons hang
 * from the panel. Nothing here shows, hides or answers the dialog: the title scene hands this
 * function to QuitDialog as its layout, and the returned parts are for that class to drive.
 */
#include "scenes/QuitDialogSetup.h"

#include "platform/objects/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"

namespace {
constexpr Color Dim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Vector2 PanelSize{620.0f, 420.0f};
constexpr Vector2 ButtonSize{250.0f, 100.0f};
constexpr float PanelRadius = 36.0f;
}  // namespace

QuitDialog::Parts QuitDialogSetup::Create(Transform* root, const QuitDialog::Texts& texts) {
    QuitDialog::Parts parts;
    Canvas* canvas = UIBuilder::CreateCanvas("QuitDialogCanvas", QuitDialog::DrawOrder, root);
    parts.canvas = canvas->gameObject();
    // The group sits on the canvas object itself, so it spans the dim and the panel together.
    parts.group = parts.canvas->AddComponent<CanvasGroup>();

    // The dim covers the whole screen and takes the pointer, so nothing under the dialog can be pressed.
    RectTransform* dim = UIBuilder::CreateStretched(canvas->transform(), "Dim");
    auto* dimImage = dim->gameObject()->AddComponent<Image>();
    dimImage->color = Dim;
    dimImage->raycastTarget = true;

    Image* panel = UIBuilder::CreateImage(canvas->transform(), "Panel", {0.5f, 0.5f}, {0.0f, 0.0f}, PanelSize,
                                          UIStyle::Panel, PanelRadius);
    parts.panel = panel->gameObject()->GetComponent<RectTransform>();
    Transform* p = panel->transform();
    parts.title = UIBuilder::CreateText(p, "Title", texts.title, {0.5f, 1.0f}, {0.0f, -40.0f},
                                        {PanelSize.x - 60.0f, 64.0f}, 44.0f, UIStyle::TextLight);
    parts.title->bold = true;
    parts.message = UIBuilder::CreateText(p, "Message", texts.message, {0.5f, 0.5f}, {0.0f, 30.0f},
                                          {PanelSize.x - 60.0f, 90.0f}, 32.0f, UIStyle::TextMuted);
    // Anchors at a quarter and three quarters of the 620 panel, moved 10 inwards, put the button
    // centres at 165 and 455. At 250 wide they cover 40 to 290 and 330 to 580, which leaves 40 at
    // each side and 40 between them.
    parts.negative = UIBuilder::CreateButton(p, "Negative", texts.negative, {0.25f, 0.0f}, {10.0f, 40.0f},
                                             ButtonSize, UIStyle::Secondary, 40.0f);
    parts.positive = UIBuilder::CreateButton(p, "Positive", texts.positive, {0.75f, 0.0f}, {-10.0f, 40.0f},
                                             ButtonSize, UIStyle::Primary, 40.0f);
    // Those offsets count from each button's middle, so the pivot's x has to be 0.5 whatever the
    // anchor; its y of 0 keeps the lower edge 40 above the panel's bottom.
    for (Button* b : {parts.negative, parts.positive}) b->GetComponent<RectTransform>()->pivot = {0.5f, 0.0f};
    return parts;
}
