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

private:
    // The size the text was drawn at last. A size that holds is drawn with its own glyphs; while it changes
    // (a scale animation) the glyphs of the next of a few sizes per octave above it are scaled down, so an
    // animation makes a handful of glyph sets instead of one per frame.
    float _lastPixels = 0.0f;
};
