#include "shell/AboutView.h"

#include "platform/app/Application.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIElementManager.h"
#include "services/SimpleSoundManager.h"
#include "services/UISafeControl.h"

std::string AboutView::VersionText() { return "ver " + Application::version(); }

void AboutView::Awake() {
    ViewBehaviour::Awake();
    auto wire = [this](Button* button, Tag tag) {
        if (button) button->AddOnClick([this, tag] { OnButtonClick(tag); });
    };
    wire(_parts.buttonBack, Tag::ButtonBack);
    wire(_parts.buttonLink, Tag::ButtonLink);
    wire(_parts.buttonPolicy, Tag::ButtonPolicy);
    if (_parts.textVersion) _parts.textVersion->SetText(VersionText());
}

// The policy button keeps the state the scene gave it; only Back and Link follow the view.
void AboutView::OnShow() {
    UIElementManager::Show(ElementName, ElementCategory);
    UISafeControl::SetButtonEnable(_parts.buttonBack, true);
    UISafeControl::SetButtonEnable(_parts.buttonLink, true);
}

void AboutView::OnHide() {
    UIElementManager::Hide(ElementName, ElementCategory);
    UISafeControl::SetButtonEnable(_parts.buttonBack, false);
    UISafeControl::SetButtonEnable(_parts.buttonLink, false);
}

void AboutView::AcceptControl(bool enable) {
    UISafeControl::SetButtonEnable(_parts.buttonBack, enable);
    UISafeControl::SetButtonEnable(_parts.buttonLink, enable);
}

bool AboutView::OnBackButtonPressed() {
    OnButtonClick(Tag::ButtonBack);
    return true;
}

void AboutView::OnButtonClick(Tag tag) {
    if (!_listener) return;
    switch (tag) {
        case Tag::ButtonBack:
            _listener->OnButtonClickBack();
            if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->PlaySe(SeId::Decide, 1.0f);
            break;
        // The browser opens over the game: no click sound for the links.
        case Tag::ButtonLink:
            _listener->OnButtonClickLink();
            break;
        case Tag::ButtonPolicy:
            _listener->OnButtonClickPolicy();
            break;
    }
}

AboutView* AboutView::Create(Transform* canvas) {
    SceneManager::BeginBatch();
    GameObject* viewObj = GameObject::Create("AboutView", canvas);
    viewObj->AddComponent<RectTransform>()->Stretch();
    auto* view = viewObj->AddComponent<AboutView>();

    RectTransform* panel = UIBuilder::CreateStretched(canvas, "AboutPanel");
    panel->gameObject()->AddComponent<UIElement>(ElementCategory, ElementName);
    const Vector2 mid{0.5f, 0.5f};
    // Dims the menu behind and takes every press that misses the card.
    UIBuilder::CreateImage(panel->transform(), "Backdrop", mid, {0.0f, 0.0f}, {4000.0f, 4000.0f},
                           Color{0.02f, 0.03f, 0.08f, 0.72f});
    Image* card = UIBuilder::CreateImage(panel->transform(), "Card", mid, {0.0f, 20.0f}, {620.0f, 920.0f},
                                         UIStyle::Panel, 36.0f);
    Transform* c = card->transform();
    // Top-anchored pieces are placed by their top edge, bottom-anchored ones by their bottom edge.
    const Vector2 top{0.5f, 1.0f};
    UIBuilder::CreateText(c, "Title", "ABOUT", top, {0.0f, -36.0f}, {560.0f, 90.0f}, 64.0f)->bold = true;
    Text* name = UIBuilder::CreateText(c, "Name", "LoopBurst", top, {0.0f, -140.0f}, {560.0f, 84.0f}, 66.0f);
    name->bold = true;
    name->shadowColor = UIStyle::Shadow;
    name->shadowOffset = {3.0f, -4.0f};
    UIBuilder::CreateText(c, "Kana", "ループバースト", top, {0.0f, -222.0f}, {560.0f, 48.0f}, 32.0f,
                          Color::Hex(0xffc37a))
        ->bold = true;
    UIBuilder::CreateText(c, "HowToPlay",
                          "Slide a row or a column.\nLine up three of a colour to burst them.\n"
                          "Chain combos for bonus time!",
                          top, {0.0f, -296.0f}, {580.0f, 120.0f}, 27.0f, UIStyle::TextMuted);
    Text* version = UIBuilder::CreateText(c, "TextVersion", "", top, {0.0f, -432.0f}, {560.0f, 44.0f}, 32.0f,
                                          UIStyle::TextLight);

    Parts parts;
    parts.textVersion = version;
    const Vector2 bottom{0.5f, 0.0f};
    const Color link = Color::Hex(0x3f4a86);  // quieter than the main action
    parts.buttonLink = UIBuilder::CreateButton(c, "ButtonLink", "Website", bottom, {0.0f, 320.0f},
                                               {440.0f, 92.0f}, link, 38.0f);
    parts.buttonPolicy = UIBuilder::CreateButton(c, "ButtonPolicy", "Privacy Policy", bottom, {0.0f, 206.0f},
                                                 {440.0f, 92.0f}, link, 36.0f);
    parts.buttonBack = UIBuilder::CreateButton(c, "ButtonBack", "Back", bottom, {0.0f, 70.0f},
                                               {380.0f, 104.0f}, UIStyle::Secondary, 44.0f);
    view->SetParts(parts);
    SceneManager::EndBatch();
    return view;
}
