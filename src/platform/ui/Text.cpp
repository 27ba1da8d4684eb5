#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "platform/objects/GameObject.h"
#include "platform/ui/RectTransform.h"

Rect Text::InkAt(const Rect& sr, float px, const UIMapping& map) const {
    Rect ink = Draw2D::TextInk(text, sr, px, alignment, bold);
    if (ink.width <= 0.0f) return ink;
    const float sx = std::fabs(map.sx), sy = std::fabs(map.sy);
    if (outlineColor.a > 0.0f && outlineWidth > 0.0f)
        ink = {ink.x - outlineWidth * sx, ink.y - outlineWidth * sy, ink.width + 2.0f * outlineWidth * sx,
               ink.height + 2.0f * outlineWidth * sy};
    if (shadowColor.a > 0.0f) {
        const float dx = shadowOffset.x * sx, dy = shadowOffset.y * sy;
        const float x0 = std::min(ink.x, ink.x + dx), y0 = std::min(ink.y, ink.y + dy);
        ink = {x0, y0, std::max(ink.xMax(), ink.xMax() + dx) - x0,
               std::max(ink.yMax(), ink.yMax() + dy) - y0};
    }
    return ink;
}

float Text::FitPixels(const Rect& sr, const UIMapping& map, float px) {
    if (text == _fit.text && px == _fit.pixels && sr.width == _fit.width && sr.height == _fit.height)
        return _fit.fitted;
    // The glyphs stay inside the box on the sides away from the alignment (a glyph's bearing may reach
    // a pixel past the edge the words are aligned to, which no smaller size changes), and with their
    // shadow and outline they are no wider and no taller than the box; half a pixel is rounding.
    constexpr float Slack = 0.5f;
    const int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    auto fits = [&](float p) {
        const Rect g = Draw2D::TextInk(text, sr, p, alignment, bold);
        if (g.width <= 0.0f) return true;
        const Rect ink = InkAt(sr, p, map);
        const bool left = col == 0 || g.x >= sr.x - Slack, right = col == 2 || g.xMax() <= sr.xMax() + Slack;
        const bool top = row == 0 || g.yMax() <= sr.yMax() + Slack, bottom = row == 2 || g.y >= sr.y - Slack;
        return left && right && top && bottom && ink.width <= sr.width + Slack &&
               ink.height <= sr.height + Slack;
    };
    float fitted = px;
    if (!fits(fitted)) {
        // A first guess from the sizes, then small steps down for hinting and rounding.
        const Rect ink = InkAt(sr, px, map);
        const float wide = std::max(ink.width, Draw2D::MeasureText(text, px, bold).x);
        const float ratio =
            std::min(wide > 0.0f ? sr.width / wide : 1.0f, ink.height > 0.0f ? sr.height / ink.height : 1.0f);
        fitted = std::max(1.0f, std::floor(px * std::min(1.0f, ratio)));
        for (int step = 0; step < 12 && fitted > 1.0f && !fits(fitted); ++step)
            fitted = std::max(1.0f, std::floor(fitted * 0.96f));
    }
    _fit = Fit{text, px, sr.width, sr.height, fitted};
    return fitted;
}

Rect Text::DrawnRect(bool decorations) {
    const auto* rt = GetComponent<RectTransform>();
    if (!rt || text.empty()) return {};
    const UIMapping map = rt->GetScreenMapping();
    const Rect sr = rt->GetScreenRect();
    const float px = fontSize * std::fabs(map.sy);
    if (px < 1.0f) return {};
    const float fitted = FitPixels(sr, map, px);
    return decorations ? InkAt(sr, fitted, map) : Draw2D::TextInk(text, sr, fitted, alignment, bold);
}

void Text::DrawAt(const Rect& sr, const UIMapping& map, Color factor) {
    if (text.empty()) return;
    Color c = Multiply(color, factor);
    if (c.a <= 0.0f) return;
    float px = fontSize * std::fabs(map.sy);
    if (px < 1.0f) return;
    px = FitPixels(sr, map, px);
    const bool held = px == _lastPixels || _lastPixels <= 0.0f;
    _lastPixels = px;
    const float raster = held ? px : std::exp2(std::ceil(std::log2(px) * 4.0f) / 4.0f);
    if (shadowColor.a > 0.0f) {
        Rect s{sr.x + shadowOffset.x * std::fabs(map.sx), sr.y + shadowOffset.y * std::fabs(map.sy), sr.width,
               sr.height};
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
