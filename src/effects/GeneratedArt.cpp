#include "effects/GeneratedArt.h"

#include <algorithm>
#include <cmath>

#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralSprite.h"
#include "platform/render/Sprite.h"

namespace {

constexpr float Pi = 3.14159265f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float SmoothStep(float e0, float e1, float x) {
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
// A Gaussian bump around `center` of width `sigma`.
float Bump(float x, float center, float sigma) {
    float d = (x - center) / sigma;
    return std::exp(-d * d);
}

void ShadeImpact(float nx, float ny, float* out) {
    float r = std::sqrt(nx * nx + ny * ny);
    float ring = Bump(r, 0.60f, 0.085f);         // the bright ring
    float halo = 0.30f * Bump(r, 0.58f, 0.20f);  // its soft glow
    float core = 0.22f * Bump(r, 0.0f, 0.35f);   // a faint flash inside
    float a = Clamp01(ring + halo + core);
    // The glow is blue: as it fades on the dark board it reads as light, where white would turn to grey haze.
    float cool = a > 0.0f ? Clamp01((halo + core) / a) : 0.0f;
    out[0] = 0.92f - 0.50f * cool;
    out[1] = 0.97f - 0.22f * cool;
    out[2] = 1.0f;
    out[3] = a;
}

void ShadeBomber(float nx, float ny, float* out) {
    float r = std::sqrt(nx * nx + ny * ny);
    float ang = std::atan2(ny, nx);
    // Eleven tapering rays of uneven length and spacing: a regular star reads as a wheel.
    constexpr int RayCount = 11;
    static const float jitter[RayCount] = {0.10f,  -0.20f, 0.05f, 0.25f,  -0.10f, 0.15f,
                                           -0.25f, 0.00f,  0.20f, -0.15f, 0.08f};
    static const float length[RayCount] = {0.95f, 0.70f, 0.88f, 0.62f, 0.92f, 0.74f,
                                           0.85f, 0.66f, 0.96f, 0.72f, 0.80f};
    float rays = 0.0f;
    for (int i = 0; i < RayCount; ++i) {
        float a = (static_cast<float>(i) + jitter[i]) / static_cast<float>(RayCount) * 2.0f * Pi;
        float d = ang - a;
        float c = std::cos(d);
        if (c <= 0.0f) continue;
        float lateral = std::fabs(std::sin(d)) * r;
        float len = length[i];
        float width = 0.14f * (1.0f - Clamp01(r / len)) + 0.012f;
        float along = 1.0f - SmoothStep(0.35f * len, len, r);
        rays = std::max(rays, std::exp(-(lateral / width) * (lateral / width)) * along);
    }
    float core = Bump(r, 0.0f, 0.24f);                                           // white-hot centre
    float fire = 0.75f * Bump(r, 0.0f, 0.48f);                                   // the fireball round it
    float shock = 0.45f * Bump(r, 0.80f, 0.07f) + 0.2f * Bump(r, 0.78f, 0.16f);  // the outer shock ring
    float a = Clamp01(core + fire + rays + shock);
    // Heat: a white-hot core, yellow rays, orange fire outwards.
    float heat = Clamp01(core * 1.3f + rays * (1.0f - r) * 0.9f);
    float warm = Clamp01(1.0f - r * 1.1f);
    out[0] = 1.0f;
    out[1] = Clamp01(0.45f + 0.35f * warm + 0.55f * heat + 0.25f * shock);
    out[2] = Clamp01(0.10f + 0.05f * warm + 0.80f * heat * heat + 0.30f * shock);
    out[3] = a;
}

}  // namespace

namespace GeneratedArt {

const Sprite* ImpactSprite() {
    static Sprite sprite;
    return ProceduralSprite::Get(sprite, "fx_impact", 128, 1.4f, ShadeImpact);
}

const Sprite* BomberSprite() {
    static Sprite sprite;
    return ProceduralSprite::Get(sprite, "fx_bomber", 192, 2.6f, ShadeBomber);
}

const Sprite* ParticleSprite() { return ParticleSystem::DefaultSprite(); }

}  // namespace GeneratedArt
