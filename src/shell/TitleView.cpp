#include "shell/TitleView.h"

#include "pieces/PatternSymbol.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIElement.h"
#include "rules/PuzzleConst.h"
#include "services/PlayerOptions.h"
#include "services/TextTable.h"
#include "services/UISafeAreaBounds.h"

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

namespace {
constexpr Vector2 Mid{0.5f, 0.5f};
constexpr float ButtonWidth = 480.0f;

Image* NoPointer(Image* image) {
    image->raycastTarget = false;
    return image;
}

// The leaderboard pictures sit on the left of the ranking button: a podium for this platform's service,
// four bubbles for the other platform's.
Image* CreatePodium(Transform* parent) {
    Image* icon = NoPointer(UIBuilder::CreateImage(parent, "ImageGameService", {0.0f, 0.5f}, {58.0f, 0.0f},
                                                   {60.0f, 52.0f}, Color::clear()));
    const float heights[3] = {34.0f, 52.0f, 24.0f};
    for (int i = 0; i < 3; ++i) {
        NoPointer(UIBuilder::CreateImage(icon->transform(), "Step", {0.5f, 0.0f},
                                         {(static_cast<float>(i) - 1.0f) * 20.0f, 0.0f}, {18.0f, heights[i]},
                                         UIStyle::TextLight, 3.0f));
    }
    return icon;
}

Image* CreateBubbles(Transform* parent) {
    Image* icon = NoPointer(UIBuilder::CreateImage(parent, "ImageGameCenter", {0.0f, 0.5f}, {58.0f, 0.0f},
                                                   {56.0f, 56.0f}, Color::clear()));
    const Vector2 at[4] = {{-12.0f, 12.0f}, {12.0f, 12.0f}, {-12.0f, -12.0f}, {12.0f, -12.0f}};
    for (int i = 0; i < 4; ++i)
        NoPointer(UIBuilder::CreateImage(icon->transform(), "Bubble", Mid, at[i], {26.0f, 26.0f},
                                         PuzzleConst::PatternColors[i], 13.0f));
    return icon;
}

Button* CreateMenuButton(Transform* parent, const char* name, const char* label, float y, float height,
                         Color color, float fontSize) {
    return UIBuilder::CreateButton(parent, name, label, Mid, {0.0f, y}, {ButtonWidth, height}, color,
                                   fontSize);
}
}  // namespace

TitleView* TitleView::Create(Transform* canvas) {
    SceneManager::BeginBatch();
    // The view sits beside its panel: a hidden panel disables everything under it.
    GameObject* viewObj = GameObject::Create("TitleView", canvas);
    viewObj->AddComponent<RectTransform>()->Stretch();
    auto* view = viewObj->AddComponent<TitleView>();

    RectTransform* panel = UIBuilder::CreateStretched(canvas, "TitlePanel");
    panel->gameObject()->AddComponent<UIElement>(ElementCategory, ElementName);
    Transform* p = panel->transform();

    // The game's name above the buttons; both keep to the middle on tall screens.
    RectTransform* logo = UIBuilder::CreateRect(p, "Logo", Mid, {0.0f, 225.0f}, {740.0f, 300.0f});
    Transform* l = logo->transform();
    Parts parts;
    constexpr float Tile = 46.0f, Gap = 12.0f;
    for (int i = 0; i < PuzzleConst::PatternMax; ++i) {
        float x = (static_cast<float>(i) - 2.5f) * (Tile + Gap);
        NoPointer(UIBuilder::CreateImage(l, "Shadow", Mid, {x + 3.0f, 101.0f}, {Tile, Tile}, UIStyle::Shadow,
                                         11.0f));
        Image* tile = NoPointer(UIBuilder::CreateImage(l, "Piece", Mid, {x, 106.0f}, {Tile, Tile},
                                                       PuzzleConst::PatternColors[i], 11.0f));
        NoPointer(UIBuilder::CreateImage(tile->transform(), "Shine", {0.5f, 1.0f}, {0.0f, -8.0f},
                                         {Tile - 16.0f, 8.0f}, Color{1.0f, 1.0f, 1.0f, 0.35f}, 4.0f));
        Image* symbol = NoPointer(UIBuilder::CreateImage(tile->transform(), "Symbol", Mid, {0.0f, 0.0f},
                                                         {Tile * 0.62f, Tile * 0.62f}, Color::white()));
        symbol->SetSprite(PatternSymbol::ForPattern(i));
        parts.logoSymbols[i] = symbol;
    }
    Text* name = UIBuilder::CreateText(l, "Name", TextTable::Get(TextId::GameName), Mid, {0.0f, 0.0f},
                                       {740.0f, 130.0f}, 112.0f);
    name->bold = true;
    name->shadowColor = Color{0.0f, 0.0f, 0.0f, 0.5f};
    name->shadowOffset = {5.0f, -6.0f};
    Text* kana = UIBuilder::CreateText(l, "Kana", TextTable::Get(TextId::GameNameKana), Mid, {0.0f, -92.0f},
                                       {740.0f, 56.0f}, 40.0f, Color::Hex(0xffc37a));
    kana->bold = true;

    parts.buttonStart = CreateMenuButton(p, "ButtonStart", TextTable::Get(TextId::TitleStart), -40.0f, 140.0f,
                                         UIStyle::Primary, 62.0f);
    parts.buttonOption = CreateMenuButton(p, "ButtonOption", TextTable::Get(TextId::TitleOption), -196.0f,
                                          100.0f, UIStyle::Secondary, 42.0f);
    parts.buttonRanking = CreateMenuButton(p, "ButtonRanking", TextTable::Get(TextId::TitleRanking), -318.0f,
                                           100.0f, UIStyle::Secondary, 42.0f);
    parts.buttonAbout = CreateMenuButton(p, "ButtonAbout", TextTable::Get(TextId::TitleAbout), -440.0f,
                                         100.0f, UIStyle::Secondary, 42.0f);
    // In the upper right corner, clear of a notch: the panel keeps to the safe area.
    RectTransform* corner = UIBuilder::CreateStretched(p, "Corner");
    corner->gameObject()->AddComponent<UISafeAreaBounds>();
    parts.buttonHowToPlay = UIBuilder::CreateButton(
        corner->transform(), "ButtonHowToPlay", TextTable::Get(TextId::TitleHowToPlay), {1.0f, 1.0f},
        {-28.0f, -28.0f}, {104.0f, 104.0f}, UIStyle::Secondary, 56.0f);
    parts.imageGameCenter = CreateBubbles(parts.buttonRanking->transform());
    parts.imageGameService = CreatePodium(parts.buttonRanking->transform());
    view->SetParts(parts);
    SceneManager::EndBatch();
    return view;
}
