/*
 * Draws an image as a tinted texture or, without one, as a flat shape put together from plain
 * fills and quarters of a white disc. DrawAt picks the path: a textured image ignores the corner
 * radius and the shadow, an untextured one sends first the shadow and then the face through
 * DrawRoundedRect. The disc is built on first need and shared by later calls.
 */
#include "platform/ui/Image.h"

#include <cmath>
#include <vector>

#include "platform/render/Draw2D.h"
#include "platform/render/Texture.h"

namespace {
// A white disc with a soft edge; its four quarters are the corners of rounded rectangles.
const Texture* Disc() {
    static const Texture* cached = nullptr;
    static uint32_t generation = 0;
    // A changed texture generation makes the next call build the disc again instead of returning
    // the old pointer.
    if (cached && generation == Textures::generation()) return cached;
    constexpr int N = 128;
    std::vector<uint32_t> px(static_cast<size_t>(N * N));
    const float c = N * 0.5f;
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
            // The edge fades over one pixel: with c = 64, a pixel centre 63.5 from the middle gets
            // 1, at 64 it gets 0.5 and at 64.5 it gets 0.
            float a = c - std::sqrt(dx * dx + dy * dy) + 0.5f;
            a = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
            auto alpha = static_cast<uint32_t>(std::lround(a * 255.0f));
            px[static_cast<size_t>(y * N + x)] = (alpha << 24) | 0x00ffffffu;
        }
    cached = Textures::Create("ui.disc", N, N, std::move(px));
    generation = Textures::generation();
    return cached;
}
}  // namespace

void Image::DrawRoundedRect(Rect r, float radius, Color c) {
    if (r.width <= 0.0f || r.height <= 0.0f || c.a <= 0.0f) return;
    float rad = radius;
    // The radius is cut to half the shorter side, or the bands would get negative sizes: 40 on a
    // 100 x 60 rectangle becomes 30.
    if (rad > r.width * 0.5f) rad = r.width * 0.5f;
    if (rad > r.height * 0.5f) rad = r.height * 0.5f;
    if (rad < 0.5f) {
        Draw2D::FillRect(r, c);
        return;
    }
    const Texture* disc = Disc();
    // Three bands that do not overlap (so translucent colours stay even), then the four corners.
    Draw2D::FillRect({r.x + rad, r.y, r.width - 2.0f * rad, r.height}, c);
    Draw2D::FillRect({r.x, r.y + rad, rad, r.height - 2.0f * rad}, c);
    Draw2D::FillRect({r.xMax() - rad, r.y + rad, rad, r.height - 2.0f * rad}, c);
    // Screen y grows upwards but uv y grows downwards, so the disc's first quarter goes to the
    // top-left corner at yMax.
    Draw2D::Image({r.x, r.yMax() - rad, rad, rad}, disc, c, {0.0f, 0.0f, 0.5f, 0.5f});
    Draw2D::Image({r.xMax() - rad, r.yMax() - rad, rad, rad}, disc, c, {0.5f, 0.0f, 0.5f, 0.5f});
    Draw2D::Image({r.x, r.y, rad, rad}, disc, c, {0.0f, 0.5f, 0.5f, 0.5f});
    Draw2D::Image({r.xMax() - rad, r.y, rad, rad}, disc, c, {0.5f, 0.5f, 0.5f, 0.5f});
}

void Image::DrawAt(const Rect& sr, const UIMapping& map, Color factor) {
    Color c = Multiply(color, factor);
    if (c.a <= 0.0f || sr.width <= 0.0f || sr.height <= 0.0f) return;
    if (texture) {
        Draw2D::Image(sr, texture, c, uv);
        return;
    }
    // The smaller axis scale sets the radius, so corners stay circular under uneven scaling.
    float scale = std::fabs(map.sx) < std::fabs(map.sy) ? std::fabs(map.sx) : std::fabs(map.sy);
    if (shadowColor.a > 0.0f) {
        Rect s{sr.x + shadowOffset.x * std::fabs(map.sx), sr.y + shadowOffset.y * std::fabs(map.sy), sr.width,
               sr.height};
        DrawRoundedRect(s, cornerRadius * scale, Multiply(shadowColor, factor));
    }
    DrawRoundedRect(sr, cornerRadius * scale, c);
}
