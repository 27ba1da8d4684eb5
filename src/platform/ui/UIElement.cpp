/*
 * Drives each panel from two values, a progress between 0 and 1 and a direction, and keeps the
 * list through which panels are found by name. Show and Hide set the direction, Update moves the
 * progress along it, and Apply turns the result into alpha, pointer blocking and scale. The object
 * is activated before a show begins and deactivated after a hide has ended, since Update has to
 * run in between.
 */
#include "platform/ui/UIElement.h"

#include <algorithm>
#include <vector>

#include "platform/io/Trace.h"
#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIElementManager.h"

namespace {
std::vector<UIElement*>& Elements() {
    // Never destroyed: elements may unregister while the program's statics are going away.
    static auto* e = new std::vector<UIElement*>();
    return *e;
}
}  // namespace

UIElement::UIElement(std::string cat, std::string name)
    : category(std::move(cat)), elementName(std::move(name)) {
    UIElementManager::Register(this);
    _registered = true;
}

// Unregistering an element that OnDestroy already took out changes nothing, so both may run.
UIElement::~UIElement() { UIElementManager::Unregister(this); }

void UIElement::Awake() {
    // A default-constructed element joins the list here; its name and category are read at each
    // lookup, so they may be set later.
    if (!_registered) {
        UIElementManager::Register(this);
        _registered = true;
    }
    Group();
    if (hideOnStart && !_touched) {
        // Invisible and out of the pointer's way until its first frame takes it out properly.
        _progress = 0.0f;
        Apply();
    }
}

void UIElement::Start() {
    if (hideOnStart && !_touched) {
        _progress = 0.0f;
        _direction = 0;
        Apply();
        gameObject()->SetActive(false);
    }
}

void UIElement::OnDestroy() {
    UIElementManager::Unregister(this);
    _registered = false;
}

CanvasGroup* UIElement::Group() {
    if (!gameObject()) return nullptr;
    auto* g = GetComponent<CanvasGroup>();
    return g ? g : gameObject()->AddComponent<CanvasGroup>();
}

void UIElement::Show(bool immediate) {
    // Set before the activation below, so that an Awake or Start it leads to does not hide the
    // element again.
    _touched = true;
    if (Trace::enabled())
        Trace::Write("ui_element", {{"category", category}, {"name", elementName}, {"shown", true}});
    gameObject()->SetActive(true);
    if (immediate) {
        _progress = 1.0f;
        _direction = 0;
    } else {
        _direction = _progress < 1.0f ? 1 : 0;
    }
    Apply();
}

void UIElement::Hide(bool immediate) {
    _touched = true;
    if (Trace::enabled())
        Trace::Write("ui_element", {{"category", category}, {"name", elementName}, {"shown", false}});
    // An inactive object gets no Update to finish an animation, so the hide jumps straight to its
    // end.
    if (immediate || !gameObject()->activeInHierarchy() || _progress <= 0.0f) {
        _progress = 0.0f;
        _direction = 0;
        Apply();
        gameObject()->SetActive(false);
        return;
    }
    _direction = -1;
    Apply();
}

// A hiding element counts as not shown from the moment Hide is called, while one just starting to
// show counts even at progress 0. An inactive parent makes no difference, as activeSelf looks at
// this object alone.
bool UIElement::IsShown() const {
    return gameObject() && gameObject()->activeSelf() && _direction >= 0 &&
           (_progress > 0.0f || _direction > 0);
}

void UIElement::Update() {
    if (_direction == 0) return;
    float dt = Time::unscaledDeltaTime();
    float d = _direction > 0 ? showDuration : hideDuration;
    // A 0.05 s frame with a showDuration of 0.2 adds 0.25. A duration of zero or less finishes in
    // one step, which also avoids the division.
    _progress += static_cast<float>(_direction) * (d > 0.0f ? dt / d : 1.0f);
    if (_progress >= 1.0f) {
        _progress = 1.0f;
        _direction = 0;
    } else if (_progress <= 0.0f) {
        _progress = 0.0f;
        _direction = 0;
        // The hidden look is written before the object goes inactive, so the next show starts from
        // it.
        Apply();
        gameObject()->SetActive(false);
        return;
    }
    Apply();
}

void UIElement::Apply() {
    if (CanvasGroup* g = Group()) {
        g->alpha = Easing::Evaluate(Ease::OutQuad, _progress);
        g->blocksRaycasts = _direction >= 0 && _progress > 0.0f;
    }
    if (auto* rt = GetComponent<RectTransform>()) {
        // Progress 0 gives showScale and 1 gives full size. OutBack passes 1 on the way: a value
        // of 1.1 with showScale 0.92 gives 1.008.
        float s = showScale + (1.0f - showScale) * Easing::Evaluate(Ease::OutBack, _progress);
        rt->displayScale = {s, s};
    }
}

void UIElementManager::Register(UIElement* element) {
    auto& e = Elements();
    // A second registration keeps the element's place in the list, which Find relies on for age.
    if (std::find(e.begin(), e.end(), element) == e.end()) e.push_back(element);
}

void UIElementManager::Unregister(UIElement* element) {
    auto& e = Elements();
    e.erase(std::remove(e.begin(), e.end(), element), e.end());
}

UIElement* UIElementManager::Find(std::string_view name, std::string_view category) {
    auto& e = Elements();
    // Newest first: a reloaded scene's element wins over one that is on its way out.
    for (size_t i = e.size(); i-- > 0;) {
        UIElement* el = e[i];
        if (el->IsDestroyed() || !el->gameObject() || el->gameObject()->IsDestroyed()) continue;
        if (el->elementName == name && el->category == category) return el;
    }
    return nullptr;
}

bool UIElementManager::Show(std::string_view name, std::string_view category, bool immediate) {
    UIElement* el = Find(name, category);
    if (!el) return false;
    el->Show(immediate);
    return true;
}

bool UIElementManager::Hide(std::string_view name, std::string_view category, bool immediate) {
    UIElement* el = Find(name, category);
    if (!el) return false;
    el->Hide(immediate);
    return true;
}

bool UIElementManager::IsShown(std::string_view name, std::string_view category) {
    UIElement* el = Find(name, category);
    return el && el->IsShown();
}
