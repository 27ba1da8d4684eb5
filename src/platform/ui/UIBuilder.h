#pragma once
// Small helpers that build common UI trees in code, the way a scene editor would lay them out, with the
// game's palette as defaults. Sizes and positions are design pixels.
#include <string>

#include "platform/math/Math.h"
#include "platform/render/Draw2D.h"

class Button;
class Canvas;
class GameObject;
class Image;
class RectTransform;
class Slider;
class Text;
class Toggle;
class Transform;

namespace UIStyle {
constexpr Color Background = Color::Hex(0x1d2340);  // deep navy
constexpr Color Panel = Color::Hex(0x2b3360);       // raised panel
constexpr Color Primary = Color::Hex(0xff8a3d);     // warm orange: main actions
constexpr Color Secondary = Color::Hex(0x4fc3c8);   // teal: other actions, slider fill
constexpr Color Track = Color::Hex(0x141830);       // slider track, wells
constexpr Color TextLight = Color::Hex(0xf7f3ea);   // text on dark and on buttons
constexpr Color TextMuted = Color::Hex(0xa9b0d6);   // captions, secondary text
constexpr Color Shadow = Color(0.0f, 0.0f, 0.0f, 0.35f);
constexpr float ButtonRadius = 28.0f;
constexpr float ButtonLabelInset = 18.0f;  // a button's words keep this far from its left and right edges
constexpr float ButtonBaseDepth = 8.0f;    // how far the darker base shows below a button's face
constexpr float ButtonBaseShade = 0.62f;   // the base's colour: the face's, this much darker
constexpr Color LabelDark = Color::Hex(0x141830);  // text on light faces

// The contrast ratio of two opaque colours (1 to 21), from their relative luminance in sRGB.
float ContrastRatio(Color a, Color b);
// The label colour for a button face: the light text or the dark one, whichever stands out more.
Color LabelOn(Color face);
}  // namespace UIStyle

namespace UIBuilder {
// A root object with a Canvas (and a RectTransform covering the screen).
Canvas* CreateCanvas(const std::string& name, int drawOrder, Transform* parent = nullptr);
// An object with a RectTransform under `parent`, placed at `position` from `anchor` (also the pivot).
RectTransform* CreateRect(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                          Vector2 size);
// A rectangle filling its parent, inset by the given margins.
RectTransform* CreateStretched(Transform* parent, const std::string& name, float left = 0.0f,
                               float bottom = 0.0f, float right = 0.0f, float top = 0.0f);
Image* CreateImage(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                   Color color, float cornerRadius = 0.0f);
Text* CreateText(Transform* parent, const std::string& name, const std::string& text, Vector2 anchor,
                 Vector2 position, Vector2 size, float fontSize, Color color = UIStyle::TextLight,
                 TextAlign align = TextAlign::MiddleCenter);
// A rounded button with a darker base below its face, a centred label (child "Label") and press feedback.
Button* CreateButton(Transform* parent, const std::string& name, const std::string& label, Vector2 anchor,
                     Vector2 position, Vector2 size, Color color = UIStyle::Primary, float fontSize = 40.0f);
// A slider with a track, a fill (child "Fill Area/Fill") and a round handle (child "Handle Slide
// Area/Handle").
Slider* CreateSlider(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                     Vector2 size, Color fill = UIStyle::Secondary);
// An on/off switch: a rounded track (the toggle's own object, coloured by the state) with a round knob
// (child "Knob Area/Knob") that rides to the right end when on.
Toggle* CreateToggle(Transform* parent, const std::string& name, Vector2 anchor, Vector2 position,
                     Vector2 size, Color on = UIStyle::Secondary);
}  // namespace UIBuilder
