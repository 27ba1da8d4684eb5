#pragma once
// Where every view's layout starts: the view on an object of its own, stretched over the canvas, and
// beside it the panel that is the view's UI element. The view stays outside its panel, because a hidden
// panel disables everything under it and the view must still hear the back key.
#include "platform/objects/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIBuilder.h"
#include "platform/ui/UIElement.h"

class ViewLayout {
public:
    template <class View>
    static View* CreateView(Transform* canvas, const char* name) {
        GameObject* viewObj = GameObject::Create(name, canvas);
        viewObj->AddComponent<RectTransform>()->Stretch();
        return viewObj->AddComponent<View>();
    }

    template <class View>
    static RectTransform* CreatePanel(Transform* canvas, const char* name) {
        RectTransform* panel = UIBuilder::CreateStretched(canvas, name);
        panel->gameObject()->AddComponent<UIElement>(View::ElementCategory, View::ElementName);
        return panel;
    }

    // Dims the scene behind the panel's card and takes every press that misses the card.
    // (A panel that has one adds it first, so it draws under the card.)
    static void AddBackdrop(RectTransform* panel) {
        UIBuilder::CreateImage(panel->transform(), "Backdrop", {0.5f, 0.5f}, {0.0f, 0.0f}, {4000.0f, 4000.0f},
                               Color{0.02f, 0.03f, 0.08f, 0.72f});
    }

    // The card that holds a view's controls, `position` from the middle of the screen; returns where its
    // controls go.
    static Transform* AddCard(RectTransform* panel, Vector2 position, Vector2 size) {
        return UIBuilder::CreateImage(panel->transform(), "Card", {0.5f, 0.5f}, position, size,
                                      UIStyle::Panel, CardRadius)
            ->transform();
    }
    static constexpr float CardRadius = 36.0f;
};
