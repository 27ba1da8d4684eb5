/*
 * Paints a square texture by calling a shading function once for each texel, fades its rim, and
 * hands it out through a sprite that the caller owns.
 */
#include "platform/render/ProceduralSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/app/Application.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float SmoothStep(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// Channels are clamped before rounding, so a shade outside 0..1 cannot spill into its neighbour.
// The word is laid out as alpha, red, green, blue from the top byte down: opaque red becomes
// 0xFFFF0000.
uint32_t Pack(float r, float g, float b, float a) {
    auto c = [](float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255.0f)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

std::vector<uint32_t> Render(int size, ProceduralSprite::Shade shade) {
    std::vector<uint32_t> px(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Sampled at texel centres: for 32 texels the first lies at -0.96875 and the last at
            // 0.96875, so the shade is symmetric about 0.
            float nx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            float ny = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            float rgba[4];
            shade(nx, ny, rgba);
            float r = std::sqrt(nx * nx + ny * ny);
            // Full strength up to radius 0.92 and nothing from radius 1, which clears the corners
            // as well.
            float edge = 1.0f - SmoothStep(0.92f, 1.0f, r);
            px[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
                Pack(rgba[0], rgba[1], rgba[2], rgba[3] * edge);
        }
    }
    return px;
}
}  // namespace

const Sprite* ProceduralSprite::Get(Sprite& sprite, const char* name, int size, float worldSize,
                                    Shade shade) {
    Texture* tex = Textures::Find(name);
    // Shading takes a while and only shows in a picture; a run that never draws keeps no texels.
    const int texels = Application::drawing() ? size : 0;
    // A texture already registered under the name is used as it is, whatever size or shade this
    // call passes.
    if (!tex)
        tex = Textures::Create(name, texels, texels, texels ? Render(size, shade) : std::vector<uint32_t>());
    sprite.name = name;
    sprite.texture = tex;
    sprite.size = Vector2{worldSize, worldSize};
    return &sprite;
}
