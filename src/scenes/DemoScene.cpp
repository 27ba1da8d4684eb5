/*
 * Setup paints a glow texture on the CPU, wraps it in a sprite and builds the camera, backdrop,
 * pulsing glow, ring of cubes and text overlay. The movement comes from small components that
 * write to their own transform in Update, without calling one another. Where two motions are
 * combined, they sit on a parent and its child. The overlay reuses the glow texture for its
 * turning markers.
 */
#include "scenes/DemoScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/app/Screen.h"
#include "platform/math/Camera.h"
#include "platform/objects/GameObject.h"
#include "platform/render/Draw2D.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ScreenDrawable.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/time/Time.h"

namespace {
// Turns its object at a steady rate (scaled time).
class DemoSpinner : public Component {
public:
    Vector3 degreesPerSecond{};

protected:
    // Takes over the angles given in Setup, so the cubes keep their different starting tilts. From
    // here on _angles is the source: a rotation set on the transform later is overwritten by the
    // next Update.
    void Start() override { _angles = transform()->localEulerAngles(); }
    void Update() override {
        _angles += degreesPerSecond * Time::deltaTime();
        transform()->SetLocalEulerAngles(_angles);
    }

private:
    Vector3 _angles{};
};

// Breathes the sprite's size and glow.
class DemoPulse : public Component {
protected:
    void Update() override {
        float s = 1.0f + 0.08f * std::sin(Time::time() * 2.2f);
        // Replaces the object's scale with a value between 0.92 and 1.08, about 2.9 s per cycle. A
        // base size set on the same object would be lost, which is why Setup puts the sprite's 4.2
        // on a child.
        transform()->SetLocalScale({s, s, 1.0f});
    }
};

class DemoOverlay : public ScreenDrawable {
public:
    const Texture* glow = nullptr;

    // Screen y runs upwards from the bottom edge, so the title band is placed by subtracting from
    // h. Sizes are multiplied by u: on a screen 1600 pixels high u is 2 and the 150-unit band
    // takes 300 pixels. Bands are filled before their text so that the text lies on top.
    void DrawScreen() override {
        float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
        float u = h / 800.0f;  // laid out for 800 pixels of height
        Draw2D::FillRect({0, h - 150 * u, w, 150 * u}, Color{0.04f, 0.03f, 0.12f, 0.55f});
        Draw2D::FillRect({0, h - 152 * u, w, 2 * u}, Color{1.0f, 0.78f, 0.35f, 0.9f});
        Draw2D::Text("LoopBurst", {0, h - 92 * u, w, 60 * u}, 46 * u, Color::white(), TextAlign::MiddleCenter,
                     true);
        Draw2D::Text("ループバースト", {0, h - 140 * u, w, 44 * u}, 30 * u, Color{1.0f, 0.86f, 0.55f, 1.0f},
                     TextAlign::MiddleCenter, true);

        Rect bar{0, 0, w, 86 * u};
        Draw2D::FillRect(bar, Color{0.04f, 0.03f, 0.12f, 0.55f});
        Draw2D::Text("LoopBurst ループバースト  —  renderer demo", {16 * u, 44 * u, w - 32 * u, 30 * u},
                     17 * u, Color{0.92f, 0.94f, 1.0f, 1.0f}, TextAlign::MiddleCenter);
        Draw2D::Text("press, drag and burst — 押して、ずらして、消す", {16 * u, 14 * u, w - 32 * u, 28 * u},
                     15 * u, Color{0.7f, 0.78f, 0.95f, 1.0f}, TextAlign::MiddleCenter);
        // A pair of small markers, turning, to show images and triangles.
        float t = Time::time();
        // The markers sit at the middle height of the 150-unit band and turn in opposite
        // directions, a full turn in 4 s.
        Draw2D::RotatedImage({40 * u, h - 75 * u}, {44 * u, 44 * u}, t * 90.0f, glow,
                             Color{1.0f, 0.8f, 0.4f, 1.0f});
        Draw2D::RotatedImage({w - 40 * u, h - 75 * u}, {44 * u, 44 * u}, -t * 90.0f, glow,
                             Color{0.5f, 0.8f, 1.0f, 1.0f});
        Draw2D::Triangle({w * 0.5f - 9 * u, 92 * u}, {w * 0.5f + 9 * u, 92 * u}, {w * 0.5f, 104 * u},
                         Color{1.0f, 0.78f, 0.35f, 0.9f});
    }
};

// A soft round glow with a four-pointed sparkle, white on transparent; tinted when drawn.
Texture* MakeGlow() {
    constexpr int N = 256;
    std::vector<uint32_t> px(static_cast<size_t>(N) * N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            // The half samples at the pixel's centre, so the picture is symmetric: x = 0 gives
            // -0.996 and x = 255 gives +0.996.
            float dx = (static_cast<float>(x) + 0.5f) / N * 2.0f - 1.0f;
            float dy = (static_cast<float>(y) + 0.5f) / N * 2.0f - 1.0f;
            float r = std::sqrt(dx * dx + dy * dy);
            // Falls to zero at the inscribed circle; the clamp keeps the corners, where r exceeds
            // 1, from going negative and then being squared into a glow.
            float disc = std::max(0.0f, 1.0f - r);
            float glow = disc * disc * 0.8f;
            // Sum of a vertical and a horizontal arm. An arm vanishes 1/14 (about 0.07) away from
            // its axis and tapers towards the texture's edge: halfway up the vertical axis it is 1
            // * 0.5 = 0.5.
            float spark =
                std::max(0.0f, 1.0f - std::fabs(dx) * 14.0f) * std::max(0.0f, 1.0f - std::fabs(dy)) +
                std::max(0.0f, 1.0f - std::fabs(dy) * 14.0f) * std::max(0.0f, 1.0f - std::fabs(dx));
            float core = std::max(0.0f, 1.0f - r / 0.22f);
            // Smoothstep, which levels off the bright centre and its rim: at r = 0.11 the value
            // stays 0.5, at r = 0.055 it rises from 0.75 to about 0.84.
            core = core * core * (3.0f - 2.0f * core);
            // Near the centre the three parts add up to well over 1. Without the limit alpha would
            // pass 255 and lose its high bits in the shift below.
            float a = std::min(1.0f, glow + spark * 0.9f + core);
            uint32_t alpha = static_cast<uint32_t>(std::lround(a * 255.0f));
            // Colour stays white even where alpha is 0, so blending between neighbouring pixels
            // brings no dark fringe.
            px[static_cast<size_t>(y) * N + static_cast<size_t>(x)] = (alpha << 24) | 0x00ffffffu;
        }
    return Textures::Create("DemoGlow", N, N, std::move(px));
}

// One colour per cube of the ring; the loop in Setup indexes it with 0 to 5.
const Color kPalette[6] = {Color::Hex(0xf25c6e), Color::Hex(0xffa53d), Color::Hex(0xf7df4f),
                           Color::Hex(0x5cd67a), Color::Hex(0x4d9bff), Color::Hex(0xb57cf5)};
}  // namespace

void DemoScene::Setup(Scene&) {
    // Static because the sprite renderer keeps a pointer to it after Setup has returned.
    static Sprite glowSprite;
    glowSprite.name = "DemoGlow";
    glowSprite.texture = MakeGlow();
    glowSprite.size = {1.0f, 1.0f};

    GameObject* camObj = GameObject::Create("Main Camera");
    camObj->transform()->SetLocalPosition({0.0f, 0.0f, -10.0f});
    auto* cam = camObj->AddComponent<Camera>();
    cam->fieldOfView = 50.0f;
    cam->backgroundColor = Color::Hex(0x0b0a1e);

    GameObject* back = GameObject::Create("Backdrop");
    back->transform()->SetLocalPosition({0.0f, 0.0f, 12.0f});
    back->transform()->SetLocalScale({24.0f, 26.0f, 1.0f});
    auto* backRenderer = back->AddComponent<MeshRenderer>();
    backRenderer->mesh = MeshShape::Quad;
    backRenderer->lit = false;
    backRenderer->material()->color = Color::Hex(0x1a1140);
    backRenderer->material()->SetColor("_BottomColor", Color::Hex(0x0f5c73));

    // At z = 1.5 it lies behind the ring at z = 0, as seen from the camera at z = -10.
    GameObject* glow = GameObject::Create("Glow");
    glow->transform()->SetLocalPosition({0.0f, 0.2f, 1.5f});
    glow->AddComponent<DemoPulse>();
    GameObject* glowSpriteObj = GameObject::Create("GlowSprite", glow->transform());
    glowSpriteObj->transform()->SetLocalScale({4.2f, 4.2f, 1.0f});
    auto* sr = glowSpriteObj->AddComponent<SpriteRenderer>();
    sr->sprite = &glowSprite;
    sr->color = Color{1.0f, 0.75f, 0.45f, 0.85f};
    sr->additive = true;
    glowSpriteObj->AddComponent<DemoSpinner>()->degreesPerSecond = {0.0f, 0.0f, -20.0f};

    GameObject* ring = GameObject::Create("Ring");
    ring->transform()->SetLocalPosition({0.0f, 0.2f, 0.0f});
    ring->AddComponent<DemoSpinner>()->degreesPerSecond = {0.0f, 0.0f, 14.0f};
    for (int i = 0; i < 6; ++i) {
        // Steps of 60 degrees starting at 30. On a circle of radius 1.75 neighbours are also 1.75
        // apart, more than the 1.56 diagonal of a cube with 0.9 edges, so the turning cubes do not
        // touch.
        float a = static_cast<float>(i) * (Mathf::PI / 3.0f) + Mathf::PI / 6.0f;
        GameObject* cube = GameObject::Create("Cube", ring->transform());
        cube->transform()->SetLocalPosition({std::cos(a) * 1.75f, std::sin(a) * 1.75f, 0.0f});
        cube->transform()->SetLocalScale({0.9f, 0.9f, 0.9f});
        cube->transform()->SetLocalEulerAngles(
            {20.0f + 11.0f * static_cast<float>(i), 30.0f * static_cast<float>(i), 0.0f});
        auto* mr = cube->AddComponent<MeshRenderer>();
        mr->material()->color = kPalette[i];
        auto* spin = cube->AddComponent<DemoSpinner>();
        // Speeds differ along the ring, from (25, 40) degrees per second for the first cube to
        // (55, 15) for the last, on top of the ring's own turn.
        spin->degreesPerSecond = {25.0f + 6.0f * static_cast<float>(i), 40.0f - 5.0f * static_cast<float>(i),
                                  0.0f};
    }

    GameObject* overlay = GameObject::Create("Overlay");
    overlay->AddComponent<DemoOverlay>()->glow = glowSprite.texture;
}
