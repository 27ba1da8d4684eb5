#include "platform/services/QuitDialog.h"

#include <algorithm>

#include "platform/io/Trace.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIBuilder.h"

namespace {
WeakRef<QuitDialog>& CurrentRef() {
    static WeakRef<QuitDialog> current;
    return current;
}

constexpr Color Dim{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Vector2 PanelSize{620.0f, 420.0f};
constexpr Vector2 ButtonSize{250.0f, 100.0f};
constexpr float PanelRadius = 36.0f;
constexpr float StartScale = 0.9f;
}  // namespace

QuitDialog* QuitDialog::Show(const Texts& texts, std::function<void()> onPositive,
                             std::function<void()> onNegative) {
    SceneManager::BeginBatch();
    GameObject* root = GameObject::Create("QuitDialog");
    auto* dialog = root->AddComponent<QuitDialog>();
    dialog->_texts = texts;
    dialog->_onPositive = std::move(onPositive);
    dialog->_onNegative = std::move(onNegative);
    dialog->Build();
    SceneManager::EndBatch();
    GameObject::DontDestroyOnLoad(root);
    CurrentRef() = WeakRef<QuitDialog>(dialog);
    if (Trace::enabled()) Trace::Write("quit_dialog", {{"state", "open"}, {"title", texts.title}});
    return dialog;
}

QuitDialog* QuitDialog::Current() {
    QuitDialog* d = CurrentRef().Get();
    return d && d->_answer == Answer::None ? d : nullptr;
}

void QuitDialog::Build() {
    Canvas* canvas = UIBuilder::CreateCanvas("QuitDialogCanvas", DrawOrder, transform());
    _canvasObject = canvas->gameObject();
    _group = _canvasObject->AddComponent<CanvasGroup>();
    _group->alpha = 0.0f;

    // The dim covers the whole screen and takes the pointer, so nothing under the dialog can be pressed.
    RectTransform* dim = UIBuilder::CreateStretched(canvas->transform(), "Dim");
    auto* dimImage = dim->gameObject()->AddComponent<Image>();
    dimImage->color = Dim;
    dimImage->raycastTarget = true;

    Image* panel = UIBuilder::CreateImage(canvas->transform(), "Panel", {0.5f, 0.5f}, {0.0f, 0.0f}, PanelSize,
                                          UIStyle::Panel, PanelRadius);
    _panel = panel->gameObject()->GetComponent<RectTransform>();
    _panel->displayScale = {StartScale, StartScale};
    Transform* p = panel->transform();
    _title = UIBuilder::CreateText(p, "Title", _texts.title, {0.5f, 1.0f}, {0.0f, -40.0f},
                                   {PanelSize.x - 60.0f, 64.0f}, 44.0f, UIStyle::TextLight);
    _title->bold = true;
    _message = UIBuilder::CreateText(p, "Message", _texts.message, {0.5f, 0.5f}, {0.0f, 30.0f},
                                     {PanelSize.x - 60.0f, 90.0f}, 32.0f, UIStyle::TextMuted);
    // Negative on the left, positive on the right, as the phone lays them out.
    _negative = UIBuilder::CreateButton(p, "Negative", _texts.negative, {0.25f, 0.0f}, {10.0f, 40.0f},
                                        ButtonSize, UIStyle::Secondary, 40.0f);
    _positive = UIBuilder::CreateButton(p, "Positive", _texts.positive, {0.75f, 0.0f}, {-10.0f, 40.0f},
                                        ButtonSize, UIStyle::Primary, 40.0f);
    for (Button* b : {_negative, _positive}) b->GetComponent<RectTransform>()->pivot = {0.5f, 0.0f};
    _negative->AddOnClick([this] { Press(Answer::Negative); });
    _positive->AddOnClick([this] { Press(Answer::Positive); });
}

void QuitDialog::Press(Answer answer) {
    if (_answer != Answer::None || answer == Answer::None) return;
    _answer = answer;
    if (_canvasObject) _canvasObject->SetActive(false);
    if (Trace::enabled())
        Trace::Write("quit_dialog",
                     {{"state", "answer"}, {"answer", answer == Answer::Positive ? "positive" : "negative"}});
}

void QuitDialog::Update() {
    if (_answer != Answer::None || _shown >= ShowDuration) return;
    // Real time: the dialog opens the same way whatever the game's time scale.
    _shown = std::min(ShowDuration, _shown + Time::unscaledDeltaTime());
    float t = _shown / ShowDuration;
    _group->alpha = Easing::Evaluate(Ease::OutQuad, t);
    float s = StartScale + (1.0f - StartScale) * Easing::Evaluate(Ease::OutBack, t);
    _panel->displayScale = {s, s};
}

void QuitDialog::LateUpdate() {
    if (_answer == Answer::None) return;
    // Taken out first: the handler may open the next dialog.
    std::function<void()> handler = std::move(_answer == Answer::Positive ? _onPositive : _onNegative);
    _onPositive = nullptr;
    _onNegative = nullptr;
    GameObject::Destroy(gameObject());
    if (handler) handler();
}

void QuitDialog::OnDestroy() {
    if (_answer != Answer::None) return;
    _answer = Answer::Negative;
    std::function<void()> handler = std::move(_onNegative);
    _onPositive = nullptr;
    if (handler) handler();
}
