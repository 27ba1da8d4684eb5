#include "scenes/TitleSceneSetup.h"

#include "game/CubeAnimation.h"
#include "game/OptionView.h"
#include "pieces/PatternSymbol.h"
#include "pieces/PieceLook.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIElement.h"
#include "rules/PuzzleConst.h"
#include "scenes/HowToPlayViewSetup.h"
#include "scenes/LogoSceneSetup.h"
#include "scenes/OnlineViewsSetup.h"
#include "scenes/OptionViewSetup.h"
#include "scenes/QuitDialogSetup.h"
#include "scenes/RatePromptDialogSetup.h"
#include "scenes/RecordsViewSetup.h"
#include "scenes/ViewLayout.h"
#include "services/TextTable.h"
#include "services/UISafeAreaBounds.h"
#include "shell/AboutView.h"
#include "shell/ConsentView.h"
#include "shell/HowToPlayView.h"
#include "shell/NameEntryView.h"
#include "shell/RankingView.h"
#include "shell/RecordsView.h"
#include "shell/TitleScene.h"
#include "shell/TitleView.h"

namespace {
struct CubeSpot {
    Vector3 position;
    float size;
    int pattern;
};
// World units at 100 design pixels each; kept to the sides so they frame the menu and never hide a label.
// A cube bobs 0.5 up and down and, turning, reaches out 0.87 of its size from its centre: those beside
// the buttons (480 wide) stay outside x = +-2.5, those beside the name keep below its bottom edge. The one
// on the right above the name stays between the name's top (y 2.7) and the "?" button in the corner,
// whose bottom edge comes down to y 5.35 on the design's own shape.
constexpr CubeSpot Cubes[] = {
    {{-2.75f, 4.8f, 0.0f}, 0.8f, 0}, {{2.8f, 4.0f, 0.0f}, 0.6f, 1},   {{-3.1f, 0.3f, 0.0f}, 0.6f, 2},
    {{3.1f, 0.55f, 0.0f}, 0.6f, 3},  {{-3.1f, -3.2f, 0.0f}, 0.6f, 4}, {{3.1f, -4.0f, 0.0f}, 0.65f, 5},
};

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
                                         PieceLook::PatternColors[i], 13.0f));
    return icon;
}

Button* CreateMenuButton(Transform* parent, const char* name, const char* label, float y, float height,
                         Color color, float fontSize) {
    return UIBuilder::CreateButton(parent, name, label, Mid, {0.0f, y}, {ButtonWidth, height}, color,
                                   fontSize);
}
// The menu: the view object "TitleView" beside the panel of element "Main" with the game's name and the
// four buttons.
TitleView* BuildTitle(Transform* canvas) {
    SceneManager::BeginBatch();
    auto* view = ViewLayout::CreateView<TitleView>(canvas, "TitleView");
    RectTransform* panel = ViewLayout::CreatePanel<TitleView>(canvas, "TitlePanel");
    Transform* p = panel->transform();

    // The game's name above the buttons; both keep to the middle on tall screens.
    RectTransform* logo = UIBuilder::CreateRect(p, "Logo", Mid, {0.0f, 225.0f}, {740.0f, 300.0f});
    Transform* l = logo->transform();
    TitleView::Parts parts;
    constexpr float Tile = 46.0f, Gap = 12.0f;
    for (int i = 0; i < PuzzleConst::PatternMax; ++i) {
        float x = (static_cast<float>(i) - 2.5f) * (Tile + Gap);
        NoPointer(UIBuilder::CreateImage(l, "Shadow", Mid, {x + 3.0f, 101.0f}, {Tile, Tile}, UIStyle::Shadow,
                                         11.0f));
        Image* tile = NoPointer(UIBuilder::CreateImage(l, "Piece", Mid, {x, 106.0f}, {Tile, Tile},
                                                       PieceLook::PatternColors[i], 11.0f));
        NoPointer(UIBuilder::CreateImage(tile->transform(), "Shine", {0.5f, 1.0f}, {0.0f, -8.0f},
                                         {Tile - 16.0f, 8.0f}, Color{1.0f, 1.0f, 1.0f, 0.35f}, 4.0f));
        // The pattern's symbol, shown while colour symbols are on.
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
    // The best score so far, once there is one: something to beat.
    Text* bestText = UIBuilder::CreateText(l, "BestScore", "", Mid, {0.0f, -150.0f}, {740.0f, 48.0f}, 36.0f,
                                           UIStyle::TextMuted);
    bestText->bold = true;
    parts.textBestScore = bestText;

    parts.buttonStart = CreateMenuButton(p, "ButtonStart", TextTable::Get(TextId::TitleStart), -40.0f, 140.0f,
                                         UIStyle::Primary, 62.0f);
    parts.buttonStart->focusFirst = true;  // the first arrow key lands here, not on the "?" above it
    parts.buttonOption = CreateMenuButton(p, "ButtonOption", TextTable::Get(TextId::TitleOption), -196.0f,
                                          100.0f, UIStyle::Secondary, 42.0f);
    parts.buttonRanking = CreateMenuButton(p, "ButtonRanking", TextTable::Get(TextId::TitleRanking), -318.0f,
                                           100.0f, UIStyle::Secondary, 42.0f);
    parts.buttonAbout = CreateMenuButton(p, "ButtonAbout", TextTable::Get(TextId::TitleAbout), -440.0f,
                                         100.0f, UIStyle::Secondary, 42.0f);
    // In the upper right corner, clear of a notch: the corner keeps to the safe area.
    RectTransform* corner = UIBuilder::CreateStretched(p, "Corner");
    corner->gameObject()->AddComponent<UISafeAreaBounds>();
    parts.buttonHowToPlay = UIBuilder::CreateButton(
        corner->transform(), "ButtonHowToPlay", TextTable::Get(TextId::TitleHowToPlay), {1.0f, 1.0f},
        {-28.0f, -28.0f}, {104.0f, 104.0f}, UIStyle::Secondary, 56.0f);
    // The daily challenge in the other upper corner, hidden until the game is online.
    parts.buttonDaily =
        UIBuilder::CreateButton(corner->transform(), "ButtonDaily", TextTable::Get(TextId::DailyButton),
                                {0.0f, 1.0f}, {28.0f, -28.0f}, {300.0f, 96.0f}, UIStyle::Primary, 30.0f);
    parts.textDaily =
        UIBuilder::CreateText(corner->transform(), "DailyInfo", "", {0.0f, 1.0f}, {28.0f, -130.0f},
                              {340.0f, 40.0f}, 26.0f, UIStyle::TextMuted, TextAlign::MiddleLeft);
    parts.buttonDaily->gameObject()->SetActive(false);
    parts.textDaily->gameObject()->SetActive(false);
    parts.imageGameCenter = CreateBubbles(parts.buttonRanking->transform());
    parts.imageGameService = CreatePodium(parts.buttonRanking->transform());
    parts.textBestScore = bestText;
    view->SetParts(parts);
    SceneManager::EndBatch();
    return view;
}

// The about view: the view object "AboutView" beside the panel of element "About".
AboutView* BuildAbout(Transform* canvas) {
    SceneManager::BeginBatch();
    auto* view = ViewLayout::CreateView<AboutView>(canvas, "AboutView");
    RectTransform* panel = ViewLayout::CreatePanel<AboutView>(canvas, "AboutPanel");
    ViewLayout::AddBackdrop(panel);
    Transform* c = ViewLayout::AddCard(panel, {0.0f, 20.0f}, {620.0f, 920.0f});
    // Top-anchored pieces are placed by their top edge, bottom-anchored ones by their bottom edge.
    const Vector2 top{0.5f, 1.0f};
    UIBuilder::CreateText(c, "Title", TextTable::Get(TextId::AboutTitle), top, {0.0f, -36.0f},
                          {560.0f, 90.0f}, 64.0f)
        ->bold = true;
    Text* name = UIBuilder::CreateText(c, "Name", TextTable::Get(TextId::GameName), top, {0.0f, -140.0f},
                                       {560.0f, 84.0f}, 66.0f);
    name->bold = true;
    name->shadowColor = UIStyle::Shadow;
    name->shadowOffset = {3.0f, -4.0f};
    UIBuilder::CreateText(c, "Kana", TextTable::Get(TextId::GameNameKana), top, {0.0f, -222.0f},
                          {560.0f, 48.0f}, 32.0f, Color::Hex(0xffc37a))
        ->bold = true;
    UIBuilder::CreateText(c, "HowToPlay", TextTable::Get(TextId::AboutSummary), top, {0.0f, -296.0f},
                          {580.0f, 120.0f}, 27.0f, UIStyle::TextMuted);
    Text* version = UIBuilder::CreateText(c, "TextVersion", "", top, {0.0f, -432.0f}, {560.0f, 44.0f}, 32.0f,
                                          UIStyle::TextLight);

    AboutView::Parts parts;
    parts.textVersion = version;
    const Vector2 bottom{0.5f, 0.0f};
    const Color link = Color::Hex(0x3f4a86);  // quieter than the main action
    parts.buttonLink = UIBuilder::CreateButton(c, "ButtonLink", TextTable::Get(TextId::AboutWebsite), bottom,
                                               {0.0f, 320.0f}, {440.0f, 92.0f}, link, 38.0f);
    parts.buttonPolicy = UIBuilder::CreateButton(c, "ButtonPolicy", TextTable::Get(TextId::AboutPolicy),
                                                 bottom, {0.0f, 206.0f}, {440.0f, 92.0f}, link, 36.0f);
    parts.buttonBack = UIBuilder::CreateButton(c, "ButtonBack", TextTable::Get(TextId::AboutBack), bottom,
                                               {0.0f, 70.0f}, {380.0f, 104.0f}, UIStyle::Secondary, 44.0f);
    view->SetParts(parts);
    SceneManager::EndBatch();
    return view;
}
}  // namespace

void TitleSceneSetup::Setup(Scene&) {
    LogoSceneSetup::CreateBackdrop();
    for (const CubeSpot& s : Cubes) {
        GameObject* cube = GameObject::Create("CubeAnimation");
        cube->transform()->SetLocalPosition(s.position);
        cube->transform()->SetLocalScale({s.size, s.size, s.size});
        cube->AddComponent<MeshRenderer>();
        cube->AddComponent<CubeAnimation>()->_pattern = s.pattern;
    }

    Canvas* canvas = UIBuilder::CreateCanvas("TitleCanvas", 0);
    TitleView* titleView = BuildTitle(canvas->transform());
    AboutView* aboutView = BuildAbout(canvas->transform());
    OptionView* optionView = OptionViewSetup::Create(canvas->transform(), true);
    RecordsView* recordsView = RecordsViewSetup::Create(canvas->transform());
    HowToPlayView* howToPlayView = HowToPlayViewSetup::Create(canvas->transform());
    RankingView* rankingView = OnlineViewsSetup::CreateRanking(canvas->transform());
    ConsentView* consentView = OnlineViewsSetup::CreateConsent(canvas->transform());
    NameEntryView* nameView = OnlineViewsSetup::CreateNameEntry(canvas->transform());
    RatePromptDialogSetup::Create();
    // The quit dialog is made when the player asks for it, and only the title asks (the back key, Exit).
    QuitDialog::SetLayout(&QuitDialogSetup::Create);

    auto* scene = GameObject::Create("TitleScene")->AddComponent<TitleScene>();
    scene->SetViews(titleView, aboutView, optionView, recordsView);
    scene->SetHowToPlayView(howToPlayView);
    scene->SetOnlineViews(rankingView, consentView, nameView);
}
