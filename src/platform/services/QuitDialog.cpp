/*
 * Runs a modal two-button dialog that lives in a single object. Show creates the object and keeps
 * a weak reference to it, Update plays the opening animation, and Press records the answer and
 * hides the canvas. LateUpdate then destroys the object and runs the chosen handler. The answer
 * field ties these steps together: once it is set, further presses, the animation and the teardown
 * path in OnDestroy do nothing.
 */
#include "platform/services/QuitDialog.h"

#include <algorithm>

#include "platform/app/Log.h"
#include "platform/io/Trace.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace {
WeakRef<QuitDialog>& CurrentRef() {
    static WeakRef<QuitDialog> current;
    return current;
}

QuitDialog::Layout& LayoutRef() {
    static QuitDialog::Layout layout = nullptr;
    return layout;
}

constexpr float StartScale = 0.9f;  // the panel grows from this to its full size as it opens
}  // namespace

void QuitDialog::SetLayout(Layout layout) { LayoutRef() = layout; }

QuitDialog* QuitDialog::Show(const Texts& texts, std::function<void()> onPositive,
                             std::function<void()> onNegative) {
    const Layout layout = LayoutRef();
    if (!layout) {
        Log::Warning("the quit dialog has no layout; it was not shown");
        return nullptr;
    }
    SceneManager::BeginBatch();
    GameObject* root = GameObject::Create("QuitDialog");
    auto* dialog = root->AddComponent<QuitDialog>();
    // The texts must be in place before Build, which passes them to the layout.
    dialog->_texts = texts;
    dialog->_onPositive = std::move(onPositive);
    dialog->_onNegative = std::move(onNegative);
    dialog->Build(layout);
    SceneManager::EndBatch();
    GameObject::DontDestroyOnLoad(root);
    CurrentRef() = WeakRef<QuitDialog>(dialog);
    if (Trace::enabled()) Trace::Write("quit_dialog", {{"state", "open"}, {"title", texts.title}});
    return dialog;
}

QuitDialog* QuitDialog::Current() {
    // The answer is checked as well, because between Press and LateUpdate the object still exists
    // but no longer counts as open.
    QuitDialog* d = CurrentRef().Get();
    return d && d->_answer == Answer::None ? d : nullptr;
}

void QuitDialog::Build(Layout layout) {
    _parts = layout(transform(), _texts);
    // A layout may leave a piece out: that piece then neither animates nor answers.
    if (_parts.group) _parts.group->alpha = 0.0f;
    if (_parts.panel) _parts.panel->displayScale = {StartScale, StartScale};
    if (_parts.negative) _parts.negative->AddOnClick([this] { Press(Answer::Negative); });
    if (_parts.positive) _parts.positive->AddOnClick([this] { Press(Answer::Positive); });
}

void QuitDialog::Press(Answer answer) {
    if (_answer != Answer::None || answer == Answer::None) return;
    _answer = answer;
    if (_parts.canvas) _parts.canvas->SetActive(false);
    if (Trace::enabled())
        Trace::Write("quit_dialog",
                     {{"state", "answer"}, {"answer", answer == Answer::Positive ? "positive" : "negative"}});
}

void QuitDialog::Update() {
    if (_answer != Answer::None || _shown >= ShowDuration) return;
    // Real time: the dialog opens the same way whatever the game's time scale.
    _shown = std::min(ShowDuration, _shown + Time::unscaledDeltaTime());
    // After 0.075 s of the 0.15 s, t is 0.5 and OutQuad gives an alpha of 0.75.
    float t = _shown / ShowDuration;
    if (_parts.group) _parts.group->alpha = Easing::Evaluate(Ease::OutQuad, t);
    // OutBack rises above 1 before it settles, so the panel briefly grows past its full size.
    float s = StartScale + (1.0f - StartScale) * Easing::Evaluate(Ease::OutBack, t);
    if (_parts.panel) _parts.panel->displayScale = {s, s};
}

void QuitDialog::LateUpdate() {
    if (_answer == Answer::None) return;
    // Taken out first: the handler may open the next dialog.
    std::function<void()> handler = std::move(_answer == Answer::Positive ? _onPositive : _onNegative);
    _onPositive = nullptr;
    _onNegative = nullptr;
    // The answer is already set, so the OnDestroy this leads to calls no second handler.
    GameObject::Destroy(gameObject());
    if (handler) handler();
}

void QuitDialog::OnDestroy() {
    if (_answer != Answer::None) return;
    // Set before the handler runs, so that Press and Current already treat the dialog as closed.
    _answer = Answer::Negative;
    std::function<void()> handler = std::move(_onNegative);
    _onPositive = nullptr;
    if (handler) handler();
}
