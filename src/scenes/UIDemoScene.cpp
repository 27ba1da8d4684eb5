/*
 * Builds a demo screen of interface parts in code and runs its buttons. Setup creates the camera
 * and backdrop, the controls card and the pop-up, then links them through click handlers and the
 * fields of DemoController. Clicks on the card go to the controller or to DemoPanelView, while the
 * controller's Update polls AdManager and FadeManager for work that finishes in a later frame.
 * Those services are reached through their Instance calls and checked for null, so a missing one
 * turns its action into nothing.
 */
#include "scenes/UIDemoScene.h"

#include <cmath>
#include <string>

#include "ads/AdManager.h"
#include "platform/math/Camera.h"
#include "platform/objects/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIElement.h"
#include "platform/ui/UIElementManager.h"
#include "services/FadeManager.h"
#include "services/GameConfig.h"
#include "services/ScreenMonitor.h"
#include "services/SimpleSoundManager.h"
#include "services/UISafeAreaBounds.h"
#include "services/UISafeControl.h"
#include "services/ViewBehaviour.h"

namespace {
constexpr Vector2 Mid{0.5f, 0.5f};
constexpr Vector2 Top{0.5f, 1.0f};
constexpr Color CardColor = Color::Hex(0x262d55);
constexpr Color CardEdge = Color::Hex(0x3a4478);
constexpr Color Dim{0.02f, 0.03f, 0.08f, 0.62f};

// Shared click sound of the demo's buttons. Without a sound manager the click still does its work,
// silently.
void PlayDecide() {
    if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->PlaySe(SeId::Decide, 1.0f);
}

// The pop-up panel: a view like the game's own, shown and hidden through its UI element.
class DemoPanelView : public ViewBehaviour {
public:
    // Must be set before Awake runs, since the click handler is attached only there.
    Button* closeButton = nullptr;

protected:
    void Awake() override {
        ViewBehaviour::Awake();
        if (closeButton)
            closeButton->AddOnClick([this] {
                Hide();
                PlayDecide();
            });
        // The panel starts hidden, so its button stays off until OnShow switches it on.
        AcceptControl(false);
    }
    // Finds the panel by name and category instead of holding a pointer, so both constants must
    // match those CreatePanel puts on the UIElement.
    void OnShow() override {
        UIElementManager::Show(UIDemoScene::PanelElementName, UIDemoScene::ElementCategory);
        AcceptControl(true);
    }
    void OnHide() override {
        UIElementManager::Hide(UIDemoScene::PanelElementName, UIDemoScene::ElementCategory);
        AcceptControl(false);
    }
    // The back key takes the same path as the close button, sound included; returning true marks
    // the key as consumed.
    bool OnBackButtonPressed() override {
        Hide();
        PlayDecide();
        return true;
    }

private:
    void AcceptControl(bool enable) { UISafeControl::SetButtonEnable(closeButton, enable); }
};

// Stands in for the application object (drives the services in its order) and runs the demo's buttons.
class DemoController : public Component {
public:
    DemoPanelView* panel = nullptr;
    Slider* slider = nullptr;
    Text* sliderValue = nullptr;
    Text* adStatus = nullptr;
    Text* rectangleLabel = nullptr;

    // Swaps the banner and the rectangle, hiding one before showing the other. The flag flips only
    // once the ad manager is known to exist, so it stays in step with what was requested.
    void ToggleRectangle() {
        AdManager* ads = AdManager::Instance();
        if (!ads) return;
        _rectangleShown = !_rectangleShown;
        if (_rectangleShown) {
            ads->HideBanner();
            ads->ShowBannerRectangle();
        } else {
            ads->HideBannerRectangle();
            ads->ShowBanner();
        }
        // The label names what the next press will bring, not what is on screen: while the
        // rectangle shows, it offers the banner.
        if (rectangleLabel) rectangleLabel->SetText(_rectangleShown ? "Banner 320x50" : "Rect 300x250");
    }
    void RunFade() {
        FadeManager* fade = FadeManager::Instance();
        // The lock holds from the start of the fade-out until the fade-in begins, so a second
        // press in that span cannot restart the round trip.
        if (!fade || fade->IsOperate()) return;
        fade->Out(GameConfig::FadeTime, Color::black());
        // Leaves the second half to Update, which starts the fade-in once the cover is complete.
        _fadeRoundTrip = true;
    }
    void ShowFullScreenAd() {
        AdManager* ads = AdManager::Instance();
        // A press while the ad is still loading shows nothing; UpdateAdStatus does the loading, so
        // this only has to check for readiness.
        if (ads && ads->IsInterstitialLoaded()) ads->ShowInterstitial();
    }

protected:
    void Start() override {
        if (slider) {
            slider->AddOnValueChanged([this](float v) { ShowSliderValue(v); });
            // Setup places the slider without notifying anyone, so the first value is applied by
            // hand here; otherwise volume and read-out would wait for the first drag.
            ShowSliderValue(slider->value());
        }
    }
    // The application object drives the services; this only reacts to them.
    void Update() override {
        AdManager* ads = AdManager::Instance();
        // Runs in the first frame that finds an ad manager, and the flag keeps later frames from
        // asking again. The rectangle is loaded in advance but stays unshown until
        // ToggleRectangle.
        if (ads && !_adsRequested) {
            _adsRequested = true;
            ads->LoadBanner();
            ads->LoadBannerRectangle();
            ads->ShowBanner();
        }
        // Covered: come back, as a scene change would under the cover.
        FadeManager* fade = FadeManager::Instance();
        // IsProgress turns false when the fade-out reaches full cover. Clearing the flag first
        // makes the fade-in start once per round trip.
        if (fade && _fadeRoundTrip && !fade->IsProgress()) {
            _fadeRoundTrip = false;
            fade->In(GameConfig::FadeTime);
        }
        UpdateAdStatus();
    }

private:
    void ShowSliderValue(float v) {
        if (SimpleSoundManager* sound = SimpleSoundManager::Instance()) sound->Volume().SetBgmVolume(v);
        // Rounds instead of truncating: 0.756 becomes 75.6 and reads "76%", where a plain cast
        // would give 75.
        if (sliderValue)
            sliderValue->SetText(std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%");
    }
    // Called every frame. It both keeps a full-screen ad on order and reports its state, so
    // without a status text no ad is requested either.
    void UpdateAdStatus() {
        AdManager* ads = AdManager::Instance();
        if (!adStatus || !ads) return;
        // Closing the full-screen ad destroys it; the next one is asked for straight away.
        if (ads->InterstitialState() == AdManager::PlacementState::Idle) ads->LoadInterstitial();
        const char* text =
            ads->IsInterstitialLoaded() ? "全画面広告: 準備完了 ready" : "全画面広告: 読み込み中 loading";
        // Sets the text only when it differs, so an unchanged status costs a comparison per frame
        // and no text update.
        if (adStatus->text != text) adStatus->SetText(text);
    }

    bool _adsRequested = false;
    // True from RunFade until Update has started the fade-in.
    bool _fadeRoundTrip = false;
    bool _rectangleShown = false;
};

// One cell of the two-column button grid. Centres at -150 and 150 with a width of 286 leave a gap
// of 14 and span 586 in all, the width of the disabled button and the slider below.
Button* SmallButton(Transform* parent, const char* name, const char* label, Vector2 pos, Color color) {
    return UIBuilder::CreateButton(parent, name, label, Mid, pos, {286.0f, 96.0f}, color, 32.0f);
}

void CreateBackdrop() {
    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->transform()->SetLocalPosition({0.0f, 0.0f, -10.0f});
    auto* cam = camObj->AddComponent<Camera>();
    cam->orthographic = true;
    // The orthographic size is half the visible height, so the backdrop's factor of 3.2 makes it
    // 1.6 times as tall as this view.
    cam->orthographicSize = ScreenMonitor::DesignOrthographicSize;
    cam->backgroundColor = UIStyle::Background;
    GameObject* back = GameObject::Create("Backdrop");
    back->transform()->SetLocalPosition({0.0f, 0.0f, 20.0f});
    back->transform()->SetLocalScale({40.0f, ScreenMonitor::DesignOrthographicSize * 3.2f, 1.0f});
    auto* mr = back->AddComponent<MeshRenderer>();
    mr->mesh = MeshShape::Quad;
    // Unlit, so the backdrop's colours do not depend on the scene's lights.
    mr->lit = false;
    mr->material()->color = Color::Hex(0x2a2150);
    mr->material()->SetColor("_BottomColor", Color::Hex(0x0e2a3f));
}

// The pop-up: a dim backdrop that takes the pointer, and a card with texts and a close button.
DemoPanelView* CreatePanel(Transform* canvas) {
    // The view sits beside the panel element, not under it, so hiding the panel does not disable
    // the view that has to show it again.
    GameObject* viewObj = GameObject::Create("DemoPanelView", canvas);
    viewObj->AddComponent<RectTransform>()->Stretch();

    RectTransform* element = UIBuilder::CreateStretched(canvas, "Panel");
    // These two values are the address that OnShow and OnHide use; a mismatch would leave the view
    // switching an element that isn't this one.
    auto* el = element->gameObject()->AddComponent<UIElement>();
    el->category = UIDemoScene::ElementCategory;
    el->elementName = UIDemoScene::PanelElementName;
    element->gameObject()->AddComponent<Image>()->color = Dim;

    Transform* p = element->transform();
    Image* card = UIBuilder::CreateImage(p, "Card", Mid, {0.0f, 150.0f}, {620.0f, 620.0f}, CardEdge, 40.0f);
    // The border is made of two images: a face of 612 inside a card of 620 leaves an edge of 4 on
    // each side, and the corner radius shrinks by the same 4, from 40 to 36.
    UIBuilder::CreateImage(card->transform(), "Face", Mid, {0.0f, 0.0f}, {612.0f, 612.0f}, UIStyle::Panel,
                           36.0f);
    Transform* c = card->transform();
    Text* title =
        UIBuilder::CreateText(c, "Title", "パネル  Panel", Top, {0.0f, -80.0f}, {560.0f, 70.0f}, 52.0f);
    title->bold = true;
    UIBuilder::CreateText(c, "Line1", "ビューの表示と非表示", Top, {0.0f, -180.0f}, {560.0f, 50.0f}, 34.0f,
                          UIStyle::TextMuted);
    UIBuilder::CreateText(c, "Line2", "shown and hidden with an animation", Top, {0.0f, -235.0f},
                          {560.0f, 44.0f}, 28.0f, UIStyle::TextMuted);
    UIBuilder::CreateText(c, "Line3", "Backspace で閉じる / closes it", Top, {0.0f, -300.0f}, {560.0f, 44.0f},
                          30.0f, Color::Hex(0xffc37a));
    Button* close = UIBuilder::CreateButton(c, "ButtonClose", "閉じる  Close", {0.5f, 0.0f}, {0.0f, 110.0f},
                                            {440.0f, 110.0f}, UIStyle::Primary, 40.0f);

    // Built inactive so its creation hook sees the wiring.
    viewObj->SetActive(false);
    auto* view = viewObj->AddComponent<DemoPanelView>();
    view->closeButton = close;
    // Activation runs Awake, which reads closeButton once; a button assigned after this line would
    // get no click handler.
    viewObj->SetActive(true);
    return view;
}
}  // namespace

// Creates the parts first and connects them last, because the handlers and the controller need
// pointers to finished objects. The handlers keep raw pointers, so the panel and the controller
// must live as long as the buttons.
void UIDemoScene::Setup(Scene&) {
    CreateBackdrop();

    Canvas* canvas = UIBuilder::CreateCanvas("DemoCanvas", 0);
    // Headings and controls hang under this safe-area root; the pop-up goes directly on the canvas
    // so that its dimming is not cut to the safe area.
    RectTransform* safe = UIBuilder::CreateStretched(canvas->transform(), "SafeArea");
    safe->gameObject()->AddComponent<UISafeAreaBounds>();
    Transform* root = safe->transform();

    Text* heading =
        UIBuilder::CreateText(root, "Heading", "LoopBurst UI", Top, {0.0f, -80.0f}, {700.0f, 90.0f}, 72.0f);
    heading->bold = true;
    heading->shadowColor = UIStyle::Shadow;
    heading->shadowOffset = {3.0f, -4.0f};
    UIBuilder::CreateText(root, "Kana", "ループバースト  部品の見本", Top, {0.0f, -162.0f}, {700.0f, 50.0f},
                          36.0f, Color::Hex(0xffc37a))
        ->bold = true;

    // The card with the controls, kept above the bottom where the ads sit.
    Image* cardEdge =
        UIBuilder::CreateImage(root, "CardEdge", Top, {0.0f, -215.0f}, {678.0f, 590.0f}, CardEdge, 44.0f);
    // With the pivot on the top edge, the offset of -215 places that edge, and the card reaches
    // from 215 to 805 units below the top of the safe area.
    cardEdge->GetComponent<RectTransform>()->pivot = {0.5f, 1.0f};
    Image* card = UIBuilder::CreateImage(cardEdge->transform(), "Card", Mid, {0.0f, 0.0f}, {670.0f, 582.0f},
                                         CardColor, 40.0f);
    Transform* c = card->transform();
    // Created ahead of the buttons so their handlers can capture it; its fields are filled at the
    // end of Setup, before its Start needs them.
    auto* controller = GameObject::Create("DemoController")->AddComponent<DemoController>();

    Button* show = SmallButton(c, "ButtonShow", "パネル Panel", {-150.0f, 205.0f}, UIStyle::Primary);
    Button* fade = SmallButton(c, "ButtonFade", "フェード Fade", {150.0f, 205.0f}, UIStyle::Secondary);
    Button* rect = SmallButton(c, "ButtonRect", "Rect 300x250", {-150.0f, 92.0f}, Color::Hex(0x8a6cf0));
    Button* full = SmallButton(c, "ButtonFull", "全画面 Full ad", {150.0f, 92.0f}, Color::Hex(0x8a6cf0));
    Button* off = UIBuilder::CreateButton(c, "ButtonDisabled", "無効  Disabled", Mid, {0.0f, -21.0f},
                                          {586.0f, 96.0f}, Color::Hex(0x7a83b8), 32.0f);
    // Shows the disabled look only, so it gets no click handler.
    off->interactable = false;

    UIBuilder::CreateText(c, "SliderLabel", "BGM 音量", Mid, {-170.0f, -112.0f}, {240.0f, 50.0f}, 34.0f,
                          UIStyle::TextLight, TextAlign::MiddleLeft)
        ->bold = true;
    Text* value = UIBuilder::CreateText(c, "SliderValue", "75%", Mid, {230.0f, -112.0f}, {120.0f, 50.0f},
                                        34.0f, UIStyle::TextLight, TextAlign::MiddleRight);
    Slider* slider = UIBuilder::CreateSlider(c, "SliderBgm", Mid, {0.0f, -172.0f}, {586.0f, 64.0f});
    // Agrees with the "75%" placeholder above. The controller's Start later reads this value back
    // and applies it as the volume.
    slider->SetValueWithoutNotify(0.75f);
    Text* status = UIBuilder::CreateText(c, "AdStatus", "", Mid, {0.0f, -248.0f}, {600.0f, 44.0f}, 28.0f,
                                         UIStyle::TextMuted);
    UIBuilder::CreateText(root, "Tagline", "押して、ずらして、消す！  press · slide · burst", {0.5f, 0.0f},
                          {0.0f, 420.0f}, {720.0f, 44.0f}, 30.0f, UIStyle::TextMuted);

    // Added after the safe-area root so that it draws over the controls.
    DemoPanelView* panel = CreatePanel(canvas->transform());

    show->AddOnClick([panel] {
        panel->Show();
        PlayDecide();
    });
    fade->AddOnClick([controller] {
        controller->RunFade();
        PlayDecide();
    });
    rect->AddOnClick([controller] {
        controller->ToggleRectangle();
        PlayDecide();
    });
    full->AddOnClick([controller] {
        controller->ShowFullScreenAd();
        PlayDecide();
    });

    controller->panel = panel;
    controller->slider = slider;
    controller->sliderValue = value;
    controller->adStatus = status;
    // The label is the text CreateButton placed under the button, so it is looked up among the
    // children.
    controller->rectangleLabel = rect->GetComponentInChildren<Text>();
}
