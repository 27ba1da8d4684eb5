#include "platform/ui/Canvas.h"

#include <algorithm>
#include <vector>

#include "platform/app/Screen.h"
#include "platform/input/Input.h"
#include "platform/objects/GameObject.h"
#include "platform/render/Draw2D.h"
#include "platform/services/AdsService.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIPicture.h"

namespace {
struct Registry {
    std::vector<Canvas*> canvases;  // enabled canvases, in the order they were enabled
    std::vector<Canvas*> sorted;    // scratch: topmost first
    int lastFrame = -1;
    WeakRef<Selectable> press;
};
Registry& R() {
    // Never destroyed: canvases may disable while the program's statics are going away.
    static auto* r = new Registry();
    return *r;
}

// An object's rectangle and mapping under its parent's; false when it is not drawn or hit from here (off,
// going away, or a nested canvas, which is handled as a root of its own).
bool NodeLayout(GameObject* o, const Rect& pr, const UIMapping& pm, bool root, Rect& r, UIMapping& m) {
    if (!o->activeSelf() || o->IsDestroyed()) return false;
    if (!root && o->GetComponent<Canvas>()) return false;
    auto* rt = o->GetComponent<RectTransform>();
    if (root)
        Canvas::RootLayout(r, m);
    else if (rt)
        rt->ComputeLayout(pr, pm, r, m);
    else {
        r = pr;
        m = pm;
    }
    return true;
}

void DrawNode(GameObject* o, const Rect& pr, const UIMapping& pm, Color factor, bool root) {
    Rect r;
    UIMapping m;
    if (!NodeLayout(o, pr, pm, root, r, m)) return;
    const auto& comps = o->components();
    for (const auto& c : comps) {
        if (!c->enabled() || c->IsDestroyed()) continue;
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()))
            factor.a *= g->alpha;
        else if (auto* s = dynamic_cast<Selectable*>(c.get()))
            factor = Graphic::Multiply(factor, s->CurrentTint());
    }
    if (factor.a <= 0.0f) return;
    const UIPicture* picture = nullptr;
    for (const auto& c : comps)
        if (auto* p = dynamic_cast<UIPicture*>(c.get()); p && p->enabled() && !p->IsDestroyed()) picture = p;
    if (picture) {
        if (picture->live)
            Draw2D::BeginLive();
        else
            Draw2D::BeginPicture(picture);
    }
    Rect sr = m.Apply(r);
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->enabled() || c->IsDestroyed()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c)) g->DrawAt(sr, m, factor);
    }
    const auto& children = o->transform()->children();
    for (size_t i = 0; i < children.size(); ++i) DrawNode(children[i]->gameObject(), r, m, factor, false);
    if (picture) {
        if (picture->live)
            Draw2D::EndLive();
        else
            Draw2D::EndPicture(picture);
    }
}

// Reverse draw order: children last to first (each with its own subtree first), then the object itself.
GameObject* HitNode(GameObject* o, const Rect& pr, const UIMapping& pm, Vector2 p, bool root) {
    Rect r;
    UIMapping m;
    if (!NodeLayout(o, pr, pm, root, r, m)) return nullptr;
    bool target = false;
    for (const auto& c : o->components()) {
        if (!c->enabled() || c->IsDestroyed()) continue;
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && !g->blocksRaycasts) return nullptr;
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget)
            target = true;
        else if (dynamic_cast<Selectable*>(c.get()))
            target = true;
    }
    const auto& children = o->transform()->children();
    for (size_t i = children.size(); i-- > 0;)
        if (GameObject* hit = HitNode(children[i]->gameObject(), r, m, p, false)) return hit;
    if (target && m.Apply(r).Contains(p)) return o;
    return nullptr;
}

void SortTopmostFirst() {
    auto& reg = R();
    reg.sorted = reg.canvases;
    // Later-enabled canvases draw over earlier ones of the same order, so they are hit first.
    std::reverse(reg.sorted.begin(), reg.sorted.end());
    // A stable insertion sort: a handful of canvases, and unlike std::stable_sort no buffer for a press.
    auto& v = reg.sorted;
    for (size_t i = 1; i < v.size(); ++i) {
        Canvas* c = v[i];
        size_t j = i;
        for (; j > 0 && v[j - 1]->drawOrder < c->drawOrder; --j) v[j] = v[j - 1];
        v[j] = c;
    }
}
}  // namespace

void Canvas::RootLayout(Rect& rect, UIMapping& map) {
    RootLayout(Screen::width(), Screen::height(), rect, map);
}

void Canvas::RootLayout(int w, int h, Rect& rect, UIMapping& map) {
    float W = static_cast<float>(w), H = static_cast<float>(h);
    if (W <= 0.0f || H <= 0.0f) {
        rect = {0.0f, 0.0f, ReferenceWidth, ReferenceHeight};
        map = {};
        return;
    }
    const float designAspect = ReferenceWidth / ReferenceHeight;
    float s = W / H;
    float r = s / designAspect;
    float scale;
    if (designAspect >= s) {
        rect = {0.0f, 0.0f, ReferenceWidth, ReferenceHeight / r};
        scale = W / ReferenceWidth;
    } else {
        rect = {0.0f, 0.0f, ReferenceWidth * r, ReferenceHeight};
        scale = H / ReferenceHeight;
    }
    map = {0.0f, 0.0f, scale, scale};
}

void Canvas::DrawScreen() { DrawNode(gameObject(), Rect{}, UIMapping{}, Color::white(), true); }

void Canvas::OnEnable() {
    auto& c = R().canvases;
    if (std::find(c.begin(), c.end(), this) == c.end()) c.push_back(this);
}

void Canvas::OnDisable() {
    auto& reg = R();
    reg.canvases.erase(std::remove(reg.canvases.begin(), reg.canvases.end(), this), reg.canvases.end());
    // With no canvas left (a test or a run tearing down), forget the frame bookkeeping too.
    if (reg.canvases.empty()) {
        reg.lastFrame = -1;
        reg.press = WeakRef<Selectable>();
    }
}

void Canvas::Update() { UIEventSystem::Process(); }

GameObject* Canvas::RaycastObject(Vector2 p) {
    SortTopmostFirst();
    for (Canvas* c : R().sorted) {
        if (!c->isActiveAndEnabled()) continue;
        if (GameObject* hit = HitNode(c->gameObject(), Rect{}, UIMapping{}, p, true)) return hit;
    }
    return nullptr;
}

Selectable* Canvas::RaycastSelectable(Vector2 p) {
    GameObject* hit = RaycastObject(p);
    for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent()) {
        GameObject* o = t->gameObject();
        for (const auto& c : o->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isActiveAndEnabled()) return s;
        if (o->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

Selectable* UIEventSystem::pressed() { return R().press.Get(); }

void UIEventSystem::Process() {
    auto& reg = R();
    if (reg.lastFrame == Time::frameCount()) return;
    reg.lastFrame = Time::frameCount();
    // A full-screen ad in front takes the pointer: a press held from before is lost without a click.
    if (AdsServices::InputTaken()) {
        if (Selectable* s = reg.press.Get()) {
            s->_pressed = false;
            s->_pointerInside = false;
        }
        reg.press = WeakRef<Selectable>();
        return;
    }
    Vector3 mp = Input::mousePosition();
    Vector2 p{mp.x, mp.y};
    if (Input::GetMouseButtonDown(0)) {
        reg.press = WeakRef<Selectable>();
        Selectable* s = Canvas::RaycastSelectable(p);
        if (s && s->IsInteractable()) {
            reg.press = WeakRef<Selectable>(s);
            s->_pressed = true;
            s->_pointerInside = true;
            s->OnPointerDown(p);
        }
        return;
    }
    Selectable* s = reg.press.Get();
    if (Input::GetMouseButton(0)) {
        if (!s) return;
        if (!s->isActiveAndEnabled()) {
            reg.press = WeakRef<Selectable>();
            return;
        }
        s->_pointerInside = Canvas::RaycastSelectable(p) == s;
        s->OnDrag(p);
        return;
    }
    // Released (or the press was lost between frames).
    reg.press = WeakRef<Selectable>();
    if (!s) return;
    bool over = Canvas::RaycastSelectable(p) == s;
    bool click = over && s->_pressed && s->IsInteractable();
    s->_pressed = false;
    s->_pointerInside = false;
    s->OnPointerUp(p, click);
}
