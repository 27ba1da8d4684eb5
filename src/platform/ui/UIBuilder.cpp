#include "platform/ui/UIBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/objects/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIButtonEffect.h"

namespace UIBuilder {

Canvas* CreateCanvas(const std::string& name, int drawOrder, Transform* parent) {
    GameObject* o = GameObject::Create(name, parent);
    // Left at its defaults, because a canvas takes its rectangle from the root layout and not from
    // its anchors.
    o->AddComponent<RectTransform>();
    auto* c = o->AddComponent<Canvas>();
    c->drawOrder = drawOrder;
    return c;
}

RectTransform* CreateRect(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                          Vector2 size) {
    GameObject* o = GameObject::Create(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    // The anchor is also the pivot: {0, 1} with position {20, -20} puts the top-left corner 20
    // units inside the parent's top-left corner.
    rt->Place(anchor, position, size);
    return rt;
}

RectTransform* CreateStretched(Transform* parent, const std::string& name, float left, float bottom,
                               float right, float top) {
    GameObject* o = GameObject::Create(name, parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->Stretch(left, bottom, right, top);
    return rt;
}

Image* CreateImage(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                   Color color, float cornerRadius) {
    RectTransform* rt = CreateRect(parent, name, anchor, position, size);
    auto* img = rt->gameObject()->AddComponent<Image>();
    // The image keeps raycastTarget on, so even a decoration takes the pointer until the caller
    // turns it off.
    img->color = color;
    img->cornerRadius = cornerRadius;
    return img;
}

Text* CreateText(Transform* parent, const std::string& name, const std::string& text, Vector2 anchor,
                 Vector2 position, Vector2 size, float fontSize, Color color, TextAlign align) {
    RectTransform* rt = CreateRect(parent, name, anchor, position, size);
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->color = color;
    t->alignment = align;
    return t;
}

}  // namespace UIBuilder

namespace UIStyle {
namespace {
// Undoes the sRGB curve, since luminance must be summed from linear light: 0.5 becomes about
// 0.214.
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }
}  // namespace

// The order of the colours does not matter and alpha is ignored. The result runs from 1 for equal
// luminance to 21 for black on white (1.05 / 0.05); the added 0.05 also keeps black from dividing
// by zero.
float ContrastRatio(Color a, Color b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color LabelOn(Color face) {
    // A tie goes to TextLight.
    return ContrastRatio(TextLight, face) >= ContrastRatio(LabelDark, face) ? TextLight : LabelDark;
}
}  // namespace UIStyle

namespace UIBuilder {
Button* CreateButton(Transform* parent, const std::string& name, const std::string& label, Vector2 anchor,
                     Vector2 position, Vector2 size, Color color, float fontSize) {
    Image* bg = CreateImage(parent, name, anchor, position, size, color, UIStyle::ButtonRadius);
    // A darker base under the face makes it read as a key that can be pushed.
    bg->shadowColor = Color{color.r * UIStyle::ButtonBaseShade, color.g * UIStyle::ButtonBaseShade,
                            color.b * UIStyle::ButtonBaseShade, color.a};
    bg->shadowOffset = {0.0f, -UIStyle::ButtonBaseDepth};
    GameObject* o = bg->gameObject();
    auto* b = o->AddComponent<Button>();
    o->AddComponent<UIButtonEffect>();
    // The words keep clear of the rounded corners: a label that has to shrink stops short of the edge.
    const float inset = std::min(UIStyle::ButtonLabelInset, size.x * 0.15f);
    RectTransform* lr = CreateStretched(o->transform(), "Label", inset, 0.0f, inset, 0.0f);
    auto* t = lr->gameObject()->AddComponent<Text>();
    t->text = label;
    t->fontSize = fontSize;
    t->color = UIStyle::LabelOn(color);
    t->bold = true;
    // A drop shadow sets light words off the face; dark words need none.
    t->shadowColor = t->color == UIStyle::TextLight ? UIStyle::Shadow : Color::clear();
    return b;
}

Slider* CreateSlider(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                     Vector2 size, Color fill) {
    RectTransform* root = CreateRect(parent, name, anchor, position, size);
    GameObject* o = root->gameObject();
    // For a slider 300 x 50 the track is 18 high with a radius of 9.
    float trackH = size.y * 0.36f;
    float radius = trackH * 0.5f;
    // Track, as wide as the slider, vertically centred.
    Image* track = CreateImage(o->transform(), "Background", {0.5f, 0.5f}, {0.0f, 0.0f}, {size.x, trackH},
                               UIStyle::Track, radius);
    // The slider's root has no graphic, so a press beside the handle is caught by the track and
    // passed up to the control.
    track->raycastTarget = true;
    // Fill: stretched from the left of its area to the value.
    RectTransform* fillArea =
        CreateRect(o->transform(), "Fill Area", {0.5f, 0.5f}, {0.0f, 0.0f}, {size.x, trackH});
    // With no insets the fill's width is exactly its anchor span: at a quarter of a 300 wide area
    // it is 75.
    RectTransform* fillRt = CreateStretched(fillArea->transform(), "Fill");
    auto* fillImg = fillRt->gameObject()->AddComponent<Image>();
    fillImg->color = fill;
    fillImg->cornerRadius = radius;
    fillImg->raycastTarget = false;
    // Handle: a disc riding on the value; its area is inset so the disc stays over the track's ends.
    float handle = size.y;
    // On that 300 x 50 slider the insets are 9, so the handle's centre runs from 9 to 291, the
    // centres of the track's round ends.
    RectTransform* slide =
        CreateStretched(o->transform(), "Handle Slide Area", trackH * 0.5f, 0.0f, trackH * 0.5f, 0.0f);
    RectTransform* handleRt =
        CreateRect(slide->transform(), "Handle", {0.0f, 0.5f}, {0.0f, 0.0f}, {handle, handle});
    // CreateRect made the pivot the left edge; centring it puts the middle of the disc on the
    // value. The slider then has to move just the anchors.
    handleRt->pivot = {0.5f, 0.5f};
    auto* handleImg = handleRt->gameObject()->AddComponent<Image>();
    handleImg->color = UIStyle::TextLight;
    handleImg->cornerRadius = handle * 0.5f;
    auto* s = o->AddComponent<Slider>();
    s->fillRect = fillRt;
    s->handleRect = handleRt;
    // Must follow the two links, since UpdateVisuals skips null parts. It brings the fill, created
    // at full width, back to the starting value.
    s->UpdateVisuals();
    return s;
}

Toggle* CreateToggle(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                     Vector2 size, Color on) {
    // The track is the toggle's own object and the knob ignores the pointer, so a click anywhere
    // on the switch lands on the track.
    Image* track = CreateImage(parent, name, anchor, position, size, UIStyle::Track, size.y * 0.5f);
    GameObject* o = track->gameObject();
    // The knob's centre travels between the two round ends of the track.
    const float knob = size.y - 12.0f;
    // For a 100 x 60 toggle the knob is 48 and the insets are 30: its centre moves from 30 to 70,
    // which leaves a margin of 6 at either end.
    RectTransform* area =
        CreateStretched(o->transform(), "Knob Area", size.y * 0.5f, 0.0f, size.y * 0.5f, 0.0f);
    RectTransform* knobRt = CreateRect(area->transform(), "Knob", {0.0f, 0.5f}, {0.0f, 0.0f}, {knob, knob});
    knobRt->pivot = {0.5f, 0.5f};
    auto* knobImg = knobRt->gameObject()->AddComponent<Image>();
    knobImg->color = UIStyle::TextLight;
    knobImg->cornerRadius = knob * 0.5f;
    knobImg->raycastTarget = false;
    auto* t = o->AddComponent<Toggle>();
    t->trackImage = track;
    t->knobRect = knobRt;
    t->onColor = on;
    t->offColor = UIStyle::Track;
    // Comes after the parts and both colours are set, because it copies the colour for the current
    // state into the track.
    t->UpdateVisuals();
    return t;
}

}  // namespace UIBuilder
