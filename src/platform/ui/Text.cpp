/*
 * Draws the same string in layers, shadow, outline ring and face, so that later passes cover
 * earlier ones. All passes share one pixel size and one glyph raster size.
 */
#include "platform/ui/Text.h"

#include <cmath>

void Text::DrawAt(const Rect& sr, const UIMapping& map, Color factor) {
    if (text.empty()) return;
    Color c = Multiply(color, factor);
    if (c.a <= 0.0f) return;
    float px = fontSize * std::fabs(map.sy);
    if (px < 1.0f) return;
    // The first draw counts as held, so a new label gets glyphs of its own size.
    const bool held = px == _lastPixels || _lastPixels <= 0.0f;
    _lastPixels = px;
    // Rounds up to the next quarter octave: 40 pixels gives a raster size of about 45.3.
    const float raster = held ? px : std::exp2(std::ceil(std::log2(px) * 4.0f) / 4.0f);
    if (shadowColor.a > 0.0f) {
        Rect s{sr.x + shadowOffset.x * std::fabs(map.sx), sr.y + shadowOffset.y * std::fabs(map.sy), sr.width,
               sr.height};
        // Only the alpha of the text and factor is passed on, so a pressed tint leaves the
        // shadow's hue alone.
        Color sc = Multiply(shadowColor, Color{1.0f, 1.0f, 1.0f, factor.a * color.a});
        Draw2D::Text(text, s, px, sc, alignment, bold, raster);
    }
    if (outlineColor.a > 0.0f && outlineWidth > 0.0f) {
        const float ox = outlineWidth * std::fabs(map.sx), oy = outlineWidth * std::fabs(map.sy);
        const Color oc = Multiply(outlineColor, Color{1.0f, 1.0f, 1.0f, factor.a * color.a});
        // Eight copies round the glyphs: the four sides and the four corners (a little closer in).
        static constexpr float Ring[8][2] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                                             {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
        for (const auto& d : Ring)
            Draw2D::Text(text, Rect{sr.x + d[0] * ox, sr.y + d[1] * oy, sr.width, sr.height}, px, oc,
                         alignment, bold, raster);
    }
    Draw2D::Text(text, sr, px, c, alignment, bold, raster);
}
