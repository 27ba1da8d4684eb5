#include "shell/TitleView.h"

#include <string>

#include "board/PuzzleConst.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIElementManager.h"
#include "services/SaveData.h"
#include "services/SimpleSoundManager.h"
#include "services/UISafeControl.h"

void TitleView::Awake() {
    ViewBehaviour::Awake();
    auto wire = [this](Button* button, Tag tag) {
        if (button) button->AddOnClick([this, tag] { OnButtonClick(tag); });
    };
    wire(_parts.buttonStart, Tag::ButtonStart);
    wire(_parts.buttonOption, Tag::ButtonOption);
    wire(_parts.buttonRanking, Tag::ButtonRanking);
    wire(_parts.buttonAbout, Tag::ButtonAbout);
    if (_parts.imageGameCenter) _parts.imageGameCenter->gameObject()->SetActive(false);
    if (_parts.imageGameService) _parts.imageGameService->gameObject()->SetActive(true);
}

void TitleView::OnShow() {
    // Read when shown: the save file is loaded by then, and a round may just have raised the best.
    if (Text* best = _parts.textBestScore) {
        const int32_t score = SaveData::Instance().GetHighScore();
        best->SetText("BEST " + std::to_string(score));
        best->SetEnabled(score > 0);
    }
    UIElementManager::Show(ElementName, ElementCategory);
    AcceptControl(true);
}

void TitleView::OnHide() {
    UIElementManager::Hide(ElementName, ElementCategory);
    AcceptControl(false);
}

void TitleView::AcceptControl(bool enable) {
    UISafeControl::SetButtonEnable(_parts.buttonStart, enable);
    UISafeControl::SetButtonEnable(_parts.buttonOption, enable);
    UISafeControl::SetButtonEnable(_parts.buttonRanking, enable);
    UISafeControl::SetButtonEnable(_parts.buttonAbout, enable);
}

bool TitleView::OnBackButtonPressed() {
    // No click sound: the quit dialog is the answer.
    if (!_listener) return false;
    _listener->OnButtonClickExit();
    return true;
}

void TitleView::OnButtonClick(Tag tag) {
    if (!_listener) return;
    switch (tag) {
        case Tag::ButtonStart:
            _listener->OnButtonClickStart();
            break;
        case Tag::ButtonOption:
            _listener->OnButtonClickOption();
            break;
        case Tag::ButtonRanking:
            _listener->OnButtonClickRanking();
            break;
        case Tag::ButtonAbout:
            _listener->OnButtonClickAbout();
            break;
        default:
            return;
    }
    if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->PlaySe(SeId::Decide, 1.0f);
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
    constexpr float Tile = 46.0f, Gap = 12.0f;
    for (int i = 0; i < PuzzleConst::PatternMax; ++i) {
        float x = (static_cast<float>(i) - 2.5f) * (Tile + Gap);
        NoPointer(UIBuilder::CreateImage(l, "Shadow", Mid, {x + 3.0f, 101.0f}, {Tile, Tile}, UIStyle::Shadow,
                                         11.0f));
        Image* tile = NoPointer(UIBuilder::CreateImage(l, "Piece", Mid, {x, 106.0f}, {Tile, Tile},
                                                       PuzzleConst::PatternColors[i], 11.0f));
        NoPointer(UIBuilder::CreateImage(tile->transform(), "Shine", {0.5f, 1.0f}, {0.0f, -8.0f},
                                         {Tile - 16.0f, 8.0f}, Color{1.0f, 1.0f, 1.0f, 0.35f}, 4.0f));
    }
    Text* name = UIBuilder::CreateText(l, "Name", "LoopBurst", Mid, {0.0f, 0.0f}, {740.0f, 130.0f}, 112.0f);
    name->bold = true;
    name->shadowColor = Color{0.0f, 0.0f, 0.0f, 0.5f};
    name->shadowOffset = {5.0f, -6.0f};
    Text* kana = UIBuilder::CreateText(l, "Kana", "ループバースト", Mid, {0.0f, -92.0f}, {740.0f, 56.0f},
                                       40.0f, Color::Hex(0xffc37a));
    kana->bold = true;
    // The best score so far, once there is one: something to beat.
    Text* bestText = UIBuilder::CreateText(l, "BestScore", "", Mid, {0.0f, -150.0f}, {740.0f, 48.0f}, 36.0f,
                                           UIStyle::TextMuted);
    bestText->bold = true;

    Parts parts;
    parts.buttonStart = CreateMenuButton(p, "ButtonStart", "Start", -40.0f, 140.0f, UIStyle::Primary, 62.0f);
    parts.buttonOption =
        CreateMenuButton(p, "ButtonOption", "Option", -196.0f, 100.0f, UIStyle::Secondary, 42.0f);
    parts.buttonRanking =
        CreateMenuButton(p, "ButtonRanking", "Ranking", -318.0f, 100.0f, UIStyle::Secondary, 42.0f);
    parts.buttonAbout =
        CreateMenuButton(p, "ButtonAbout", "About", -440.0f, 100.0f, UIStyle::Secondary, 42.0f);
    parts.imageGameCenter = CreateBubbles(parts.buttonRanking->transform());
    parts.imageGameService = CreatePodium(parts.buttonRanking->transform());
    parts.textBestScore = bestText;
    view->SetParts(parts);
    SceneManager::EndBatch();
    return view;
}
