/*
 * Draws the keyboard's cursor as a sprite whose pixels are computed at run time, not loaded.
 * Create hangs a hidden frame under the board, and LateUpdate then copies KeyFeeder's state onto
 * it: shown or hidden, position and colour. The sprite is one static object that FrameSprite fills
 * and refills in place, so its address stays valid for the renderer.
 */
#include "game/BoardCursor.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "board/KeyFeeder.h"
#include "platform/objects/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "platform/ui/UIBuilder.h"
#include "rules/PuzzleConst.h"

namespace {
constexpr int TextureSize = 96;
// In front of the blocks' faces and their marks (the camera looks along +z).
constexpr float CursorZ = -0.5f * PuzzleConst::PieceBlockSize - 0.05f;

const Sprite* FrameSprite() {
    static Sprite sprite;
    static uint32_t madeIn = 0;
    // The pixels are built again only when the textures' generation has moved on, since the cached
    // texture pointer belongs to the old one.
    if (sprite.texture && madeIn == Textures::generation()) return &sprite;
    std::vector<uint32_t> pixels(static_cast<size_t>(TextureSize * TextureSize));
    const float half = TextureSize * 0.5f, box = half - 6.0f, radius = 16.0f;
    for (int y = 0; y < TextureSize; ++y)
        for (int x = 0; x < TextureSize; ++x) {
            // Distance to the rounded square's outline; a white band with a dark rim on both sides.
            const float px = std::fabs(static_cast<float>(x) + 0.5f - half) - (box - radius);
            const float py = std::fabs(static_cast<float>(y) + 0.5f - half) - (box - radius);
            const float outside = std::sqrt(std::fmax(px, 0.0f) * std::fmax(px, 0.0f) +
                                            std::fmax(py, 0.0f) * std::fmax(py, 0.0f)) +
                                  std::fmin(std::fmax(px, py), 0.0f) - radius;
            // The band's middle runs 4 pixels inside the outline: it is fully white up to 3.5
            // pixels from there, dark from 4.5, and fully clear from 7. The rim thus ends 3 pixels
            // outside the outline, within the 6-pixel margin.
            const float d = std::fabs(outside + 4.0f);
            const float band = std::fmin(1.0f, std::fmax(0.0f, 4.5f - d));
            const float rim = std::fmin(1.0f, std::fmax(0.0f, 7.0f - d));
            const auto a = static_cast<uint32_t>(std::lround(rim * 255.0f));
            const auto v = static_cast<uint32_t>(std::lround((0.15f + 0.85f * band) * 255.0f));
            pixels[static_cast<size_t>(y * TextureSize + x)] = (a << 24) | (v << 16) | (v << 8) | v;
        }
    Texture* texture = Textures::Create("BoardCursor", TextureSize, TextureSize, std::move(pixels));
    sprite.name = "BoardCursor";
    sprite.texture = texture;
    sprite.size = {PuzzleConst::PiecePlaceSize * 1.04f, PuzzleConst::PiecePlaceSize * 1.04f};
    madeIn = Textures::generation();
    return &sprite;
}
}  // namespace

BoardCursor* BoardCursor::Create(Transform* board) {
    GameObject* root = GameObject::Create("BoardCursor", board);
    auto* cursor = root->AddComponent<BoardCursor>();
    GameObject* frame = GameObject::Create("Frame", root->transform());
    cursor->_frame = frame->AddComponent<SpriteRenderer>();
    cursor->_frame->sprite = FrameSprite();
    cursor->_frame->sortingOrder = 5;
    // Stays hidden until LateUpdate sees that keys are in use.
    cursor->_frame->SetEnabled(false);
    return cursor;
}

void BoardCursor::LateUpdate() {
    if (!_frame) return;
    const KeyFeeder& keys = KeyFeeder::Instance();
    if (_frame->enabled() != keys.IsUsed()) _frame->SetEnabled(keys.IsUsed());
    if (!keys.IsUsed()) return;
    // Asked for again on each shown frame, so a new texture generation is picked up here.
    _frame->sprite = FrameSprite();
    Vector3 at = keys.CursorPoint();
    at.z = CursorZ;
    _frame->transform()->SetLocalPosition(at);
    _frame->color = keys.IsGrabbed() ? UIStyle::Primary : Color::white();
}
