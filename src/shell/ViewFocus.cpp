#include "shell/ViewFocus.h"

#include <algorithm>
#include <cmath>

#include "game/GameScene.h"
#include "platform/input/Input.h"
#include "platform/objects/FindObject.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/Draw2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace {
bool Down(KeyCode key, KeyCode pad) { return Input::GetKeyDown(key) || Input::GetKeyDown(pad); }

// The nearest canvas wins, starting at the object itself and going up through its parents; without
// one the order is 0.
int CanvasOrder(GameObject& o) {
    for (Transform* t = o.transform(); t; t = t->parent())
        if (auto* canvas = t->gameObject()->GetComponent<Canvas>()) return canvas->drawOrder;
    return 0;
}

Rect ScreenRect(const Selectable& s) {
    const auto* rt = s.gameObject()->GetComponent<RectTransform>();
    return rt ? rt->GetScreenRect() : Rect{};
}
}  // namespace

// Two passes: the first gathers active, interactable controls of all scenes with their canvas
// order, the second keeps those of the highest order. A canvas whose controls are all disabled
// adds nothing, so it does not take the keys from the canvas below.
std::vector<Selectable*> ViewFocus::Reachable() {
    std::vector<std::pair<int, Selectable*>> found;
    for (int s = 0; s < SceneManager::SceneCount(); ++s)
        for (auto& o : SceneManager::ObjectsOf(*SceneManager::SceneAt(s))) {
            if (!o || o->IsDestroyed() || !o->activeInHierarchy()) continue;
            auto* control = o->GetComponent<Selectable>();
            if (!control || !control->IsInteractable()) continue;
            found.emplace_back(CanvasOrder(*o), control);
        }
    int top = 0;
    for (const auto& [order, control] : found) top = std::max(top, order);
    std::vector<Selectable*> out;
    for (const auto& [order, control] : found)
        if (order == top) out.push_back(control);
    // Reading order: rows from the top (a few pixels either way count as one row), then left to right.
    std::stable_sort(out.begin(), out.end(), [](Selectable* a, Selectable* b) {
        const Rect ra = ScreenRect(*a), rb = ScreenRect(*b);
        // Centres are compared, not edges, so a tall and a short control side by side still share
        // a row.
        const float ya = ra.y + ra.height * 0.5f, yb = rb.y + rb.height * 0.5f;
        if (std::fabs(ya - yb) > 8.0f) return ya > yb;
        return ra.x < rb.x;
    });
    return out;
}

void ViewFocus::Update() {
    if (Input::GetMouseButtonDown(0)) _shown = false;
    if (!Input::AnyKeyDown()) return;  // most frames: nothing to move or press
    const bool up = Down(KeyCode::Up, KeyCode::PadUp), down = Down(KeyCode::Down, KeyCode::PadDown);
    const bool left = Down(KeyCode::Left, KeyCode::PadLeft), right = Down(KeyCode::Right, KeyCode::PadRight);
    const bool press = Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space) ||
                       Input::GetKeyDown(KeyCode::PadA);
    if (!(up || down || left || right || press)) return;
    // While a round is played the keys move the board's cursor instead.
    if (GameScene* game = FindFirstActive<GameScene>(); game && game->GetState() == GameScene::State::Play) {
        _shown = false;
        return;
    }
    const std::vector<Selectable*> controls = Reachable();
    if (controls.empty()) {
        _focus = {};
        return;
    }
    Selectable* current = _focus.Get();
    auto at = std::find(controls.begin(), controls.end(), current);
    // The first key shows where the focus is; it presses or moves nothing yet.
    if (at == controls.end() || !_shown) {
        if (at == controls.end()) {
            auto first =
                std::find_if(controls.begin(), controls.end(), [](Selectable* s) { return s->focusFirst; });
            _focus = WeakRef<Selectable>(first != controls.end() ? *first : controls.front());
        }
        _shown = true;
        return;
    }
    if (press) {
        if (auto* button = dynamic_cast<Button*>(current))
            button->InvokeClick();
        else if (auto* toggle = dynamic_cast<Toggle*>(current))
            toggle->InvokeToggle();
        return;
    }
    if (auto* slider = dynamic_cast<Slider*>(current); slider && (left || right)) {
        const float step = (slider->maxValue - slider->minValue) * SliderStep;
        slider->SetValue(slider->value() + (right ? step : -step));
        return;
    }
    const auto n = static_cast<std::ptrdiff_t>(controls.size());
    std::ptrdiff_t i = at - controls.begin();
    i = (up || left) ? (i + n - 1) % n : (i + 1) % n;
    _focus = WeakRef<Selectable>(controls[static_cast<size_t>(i)]);
}

void ViewFocus::DrawScreen() {
    Selectable* current = _focus.Get();
    // The control may have been destroyed or switched off since the last key, so this is checked
    // at each draw.
    if (!_shown || !current || !current->gameObject()->activeInHierarchy()) return;
    const Rect r = ScreenRect(*current);
    // A dark line outside a bright one reads on light and dark faces alike.
    auto frame = [](Rect box, float width, Color c) {
        Draw2D::FillRect({box.x, box.y, box.width, width}, c);
        Draw2D::FillRect({box.x, box.y + box.height - width, box.width, width}, c);
        Draw2D::FillRect({box.x, box.y, width, box.height}, c);
        Draw2D::FillRect({box.x + box.width - width, box.y, width, box.height}, c);
    };
    const float pad = 6.0f;
    // The dark line starts 9 out and is 3 thick, so it ends where the bright one begins, 6 out. A
    // control at {100, 200, 80, 40} gets {91, 191, 98, 58} and {94, 194, 92, 52}.
    frame({r.x - pad - 3.0f, r.y - pad - 3.0f, r.width + 2.0f * pad + 6.0f, r.height + 2.0f * pad + 6.0f},
          3.0f, Color{0.05f, 0.06f, 0.12f, 0.9f});
    frame({r.x - pad, r.y - pad, r.width + 2.0f * pad, r.height + 2.0f * pad}, 4.0f, Color::Hex(0xfff3b0));
}
