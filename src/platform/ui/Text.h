#pragma once
// A line of UTF-8 text (Japanese included) drawn in its object's rectangle. fontSize is the glyph height
// in the object's local units (design pixels under a canvas) and scales with the layout. Texts are not
// raycast targets by default, so a label never steals the pointer from what lies below it.
#include <string>

#include "platform/render/Draw2D.h"
#include "platform/ui/Graphic.h"

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 32.0f;
    TextAlign alignment = TextAlign::MiddleCenter;
    bool bold = false;
    // A drop shadow, drawn first, offset in local units (none when the colour's alpha is 0).
    Color shadowColor = Color::clear();
    Vector2 shadowOffset{2.0f, -2.0f};
    // An outline all round the glyphs, `outlineWidth` local units thick (none when the colour's alpha is 0):
    // the words read on any background.
    Color outlineColor = Color::clear();
    float outlineWidth = 0.0f;

    void SetText(const std::string& s) { text = s; }
    void DrawAt(const Rect& screenRect, const UIMapping& map, Color factor) override;

    // The glyph height the words are drawn at in `screenRect` (laid out with `map`) for a wanted
    // `pixels`: that size, or a smaller one when the words, their shadow and outline included, would
    // be wider or taller than the rectangle -- a longer translation, a larger number. Never below 1.
    float FitPixels(const Rect& screenRect, const UIMapping& map, float pixels);
    // Where the glyphs land as the object is laid out now, with or without their shadow and outline:
    // screen pixels from the bottom-left (tests and tools measure the drawn words against their boxes).
    Rect DrawnRect(bool decorations = true);

private:
    // The glyphs' rectangle at `pixels` in `screenRect`, grown by the shadow and the outline.
    Rect InkAt(const Rect& screenRect, float pixels, const UIMapping& map) const;
    // The last fit, kept while the words, the size and the rectangle stay (most frames).
    struct Fit {
        std::string text;
        float pixels = 0.0f, width = 0.0f, height = 0.0f, fitted = 0.0f;
    } _fit;

    // The size the text was drawn at last. A size that holds is drawn with its own glyphs; while it changes
    // (a scale animation) the glyphs of the next of a few sizes per octave above it are scaled down, so an
    // animation makes a handful of glyph sets instead of one per frame.
    float _lastPixels = 0.0f;
};
