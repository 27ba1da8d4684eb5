#include "pieces/PatternSymbol.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/math/Math.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "rules/PuzzleConst.h"

namespace {
constexpr float Half = PatternSymbol::TextureSize * 0.5f;
constexpr float Rim = 5.0f;  // dark outline, pixels

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Signed distance in pixels from (x, y), relative to the centre, to each shape: negative inside.
float Disc(float x, float y) { return Length(x, y) - 23.0f; }
float Ring(float x, float y) { return std::fabs(Length(x, y) - 27.0f) - 8.0f; }
// Taller than wide, so that its points stand well clear of the disc's outline.
float Diamond(float x, float y) {
    constexpr float W = 27.0f, H = 42.0f;
    return (std::fabs(x) * H + std::fabs(y) * W - W * H) / std::sqrt(W * W + H * H);
}
float Box(float x, float y, float hw, float hh) {
    const float dx = std::fabs(x) - hw, dy = std::fabs(y) - hh;
    return Length(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}
float Plus(float x, float y) { return std::min(Box(x, y, 34.0f, 10.0f), Box(x, y, 10.0f, 34.0f)); }
// Equilateral triangle pointing up (y grows downwards in the texture).
float Triangle(float x, float y) {
    const float r = 30.0f, k = std::sqrt(3.0f);
    float px = std::fabs(x), py = -(y - 6.0f);
    px -= r;
    py += r / k;
    if (px + k * py > 0.0f) {
        const float nx = (px - k * py) * 0.5f, ny = (-k * px - py) * 0.5f;
        px = nx;
        py = ny;
    }
    px -= std::clamp(px, -2.0f * r, 0.0f);
    return -Length(px, py) * (py < 0.0f ? -1.0f : 1.0f);
}
// Five-pointed star: inside when the point is within the polygon of its ten corners.
float Star(float x, float y) {
    constexpr int Points = 10;
    float corners[Points][2];
    for (int i = 0; i < Points; ++i) {
        const float a = -Mathf::PI * 0.5f + static_cast<float>(i) * Mathf::PI / 5.0f;
        const float r = i % 2 == 0 ? 38.0f : 16.0f;
        corners[i][0] = r * std::cos(a);
        corners[i][1] = r * std::sin(a) + 3.0f;
    }
    float d = 1e9f;
    bool inside = false;
    for (int i = 0, j = Points - 1; i < Points; j = i++) {
        const float ax = corners[j][0], ay = corners[j][1], bx = corners[i][0], by = corners[i][1];
        const float vx = bx - ax, vy = by - ay;
        const float t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
        d = std::min(d, Length(x - ax - vx * t, y - ay - vy * t));
        if ((ay > y) != (by > y) && x < ax + (y - ay) * vx / vy) inside = !inside;
    }
    return inside ? -d : d;
}

float Distance(int32_t pattern, float x, float y) {
    switch (pattern) {
        case 0:
            return Disc(x, y);
        case 1:
            return Diamond(x, y);
        case 2:
            return Triangle(x, y);
        case 3:
            return Plus(x, y);
        case 4:
            return Ring(x, y);
        default:
            return Star(x, y);
    }
}

uint32_t Argb(float a, float r, float g, float b) {
    auto c = [](float v) { return static_cast<uint32_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}
}  // namespace

std::vector<uint32_t> PatternSymbol::Pixels(int32_t pattern) {
    if (pattern < 0 || pattern >= PuzzleConst::PatternMax) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(TextureSize * TextureSize));
    for (int py = 0; py < TextureSize; ++py) {
        for (int px = 0; px < TextureSize; ++px) {
            const float d =
                Distance(pattern, static_cast<float>(px) + 0.5f - Half, static_cast<float>(py) + 0.5f - Half);
            const float fill = Mathf::Clamp01(0.5f - d);
            const float rim = Mathf::Clamp01(Rim + 0.5f - d);
            // White face over a dark rim; the rim's alpha carries the shape's outer edge.
            const float shade = 0.1f + 0.9f * fill;
            pixels[static_cast<size_t>(py * TextureSize + px)] =
                Argb(rim * 0.92f + fill * 0.08f, shade, shade, shade * 0.98f + 0.02f);
        }
    }
    return pixels;
}

const Sprite* PatternSymbol::ForPattern(int32_t pattern) {
    if (pattern < 0 || pattern >= PuzzleConst::PatternMax) return nullptr;
    static Sprite sprites[PuzzleConst::PatternMax];
    static uint32_t madeIn[PuzzleConst::PatternMax] = {};
    Sprite& sprite = sprites[pattern];
    // Made again after the texture registry was reset; otherwise nothing to look up (pieces ask during play).
    if (sprite.texture && madeIn[pattern] == Textures::generation()) return &sprite;
    const std::string name = "PatternSymbol" + std::to_string(pattern);
    Texture* texture = Textures::Find(name);
    if (!texture) texture = Textures::Create(name, TextureSize, TextureSize, Pixels(pattern));
    sprite.name = name;
    sprite.texture = texture;
    sprite.size = {1.0f, 1.0f};
    madeIn[pattern] = Textures::generation();
    return &sprite;
}
