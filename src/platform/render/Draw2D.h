#pragma once
// Immediate screen-space drawing for ScreenDrawable::DrawScreen. Coordinates are the game Screen's pixels,
// origin at the bottom-left (the renderer maps them onto the window or the screenshot surface). With no
// drawing target every call returns at once.
#include <string>

#include "platform/math/Math.h"

struct Texture;

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

namespace Draw2D {
bool Active();  // a target exists this frame
void FillRect(Rect r, Color c);
void Image(Rect r, const Texture* tex, Color tint, Rect uv = {0, 0, 1, 1});
// A quad of `size` centred at `center`, turned by `degrees` counter-clockwise.
void RotatedImage(Vector2 center, Vector2 size, float degrees, const Texture* tex, Color tint);
void Triangle(Vector2 a, Vector2 b, Vector2 c, Color col);
// UTF-8 text in `box`, aligned; `pixelSize` is the font height in screen pixels. Japanese glyphs included.
// With a `rasterSize` (screen pixels) other than 0 or `pixelSize`, the glyphs are those of that size,
// scaled to `pixelSize`: a text whose size animates reuses its glyphs instead of making new ones every
// frame.
void Text(const std::string& utf8, Rect box, float pixelSize, Color c,
          TextAlign align = TextAlign::MiddleCenter, bool bold = false, float rasterSize = 0.0f);
Vector2 MeasureText(const std::string& utf8, float pixelSize, bool bold = false);
// The pixels the glyphs of Text(utf8, box, pixelSize, ..., align, bold) cover, in the same screen
// coordinates as `box` (an empty rectangle when nothing would be drawn). Measured with the font at the
// game's own pixel size, like MeasureText, so it never depends on the output.
Rect TextInk(const std::string& utf8, Rect box, float pixelSize, TextAlign align = TextAlign::MiddleCenter,
             bool bold = false);
// Clip rectangle for following calls (screen pixels); ClearClip restores the whole screen.
void SetClip(Rect r);
void ClearClip();
// What is drawn between BeginPicture and EndPicture of one owner may be kept as a picture and copied in
// later frames while that drawing and what lies below it stay the same (the renderer checks both, and
// draws it anew otherwise); what is drawn between BeginLive and EndLive inside it is drawn every frame.
void BeginPicture(const void* owner);
void EndPicture(const void* owner);
void BeginLive();
void EndLive();
}  // namespace Draw2D
