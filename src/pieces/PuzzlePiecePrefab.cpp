#include "pieces/PuzzlePiecePrefab.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pieces/PuzzlePiece.h"
#include "pieces/PuzzlePieceView.h"
#include "platform/app/Application.h"
#include "platform/objects/GameObject.h"
#include "platform/objects/SceneManager.h"
#include "platform/render/MeshBurst.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "rules/PuzzleConst.h"

namespace {
constexpr int MarkSize = 64;
constexpr float MarkWorldSize = 0.8f;
// Just in front of the cube's face towards the camera (the camera looks along +z).
constexpr float DecalZ = -0.5f * PuzzleConst::PieceBlockSize - 0.01f;
static_assert(PuzzleConst::PieceBlockSize == 1.0f, "the view's scale is the block size; it must start at 1");

uint32_t Argb(float a, float r, float g, float b) {
    auto c = [](float v) { return static_cast<uint32_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); };
    return (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
}

// Coverage of a disc at pixel (px, py), softened over one pixel at the rim.
float Disc(float px, float py, float cx, float cy, float radius) {
    const float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
    return Mathf::Clamp01(radius - d + 0.5f);
}

// Distance from p to the segment ab.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float vx = bx - ax, vy = by - ay;
    const float t = Mathf::Clamp01(((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy));
    const float dx = px - (ax + vx * t), dy = py - (ay + vy * t);
    return std::sqrt(dx * dx + dy * dy);
}

std::vector<uint32_t> BombMarkPixels() {
    std::vector<uint32_t> pixels(static_cast<size_t>(MarkSize * MarkSize));
    const float cx = 30.0f, cy = 35.0f, radius = 20.0f;  // body, slightly low so the spark fits
    for (int y = 0; y < MarkSize; ++y) {
        for (int x = 0; x < MarkSize; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float a = 0.0f, r = 0.0f, g = 0.0f, b = 0.0f;
            auto over = [&](float cover, float cr, float cg, float cb) {
                if (cover <= 0.0f) return;
                r = r * (1.0f - cover) + cr * cover;
                g = g * (1.0f - cover) + cg * cover;
                b = b * (1.0f - cover) + cb * cover;
                a = a + (1.0f - a) * cover;
            };
            // A pale outline keeps the mark readable on the dark blue piece.
            over(Disc(px, py, cx, cy, radius + 2.0f), 0.95f, 0.95f, 0.9f);
            over(Disc(px, py, cx, cy, radius), 0.12f, 0.12f, 0.16f);
            over(Disc(px, py, cx - 7.0f, cy - 7.0f, 5.0f) * 0.55f, 0.6f, 0.6f, 0.7f);  // highlight
            // Fuse cap and fuse towards the upper right.
            const float cap = Mathf::Clamp01(4.5f - SegmentDistance(px, py, 41.0f, 21.0f, 45.0f, 17.0f));
            over(cap, 0.3f, 0.3f, 0.34f);
            const float fuse = Mathf::Clamp01(2.0f - SegmentDistance(px, py, 45.0f, 17.0f, 51.0f, 11.0f));
            over(fuse, 0.75f, 0.6f, 0.4f);
            // Spark: a glow and a four-pointed star.
            const float sx = 53.0f, sy = 9.0f;
            over(Disc(px, py, sx, sy, 5.0f) * 0.8f, 1.0f, 0.55f, 0.1f);
            const float star = std::fmin(std::fabs(px - sx), std::fabs(py - sy));
            const float reach = std::fmax(std::fabs(px - sx), std::fabs(py - sy));
            if (reach < 9.0f) over(Mathf::Clamp01(1.5f - star) * (1.0f - reach / 9.0f), 1.0f, 0.95f, 0.6f);
            pixels[static_cast<size_t>(y * MarkSize + x)] = Argb(a, r, g, b);
        }
    }
    return pixels;
}

constexpr int FaceSize = 96;
constexpr float BlockBevel = 0.12f;
constexpr float BlockShine = 0.18f;

// Signed distance from (px, py) to a rounded square of half size `half` and corner radius `radius`,
// centred at the origin; negative inside.
float RoundedSquareDistance(float px, float py, float half, float radius) {
    const float qx = std::fabs(px) - (half - radius), qy = std::fabs(py) - (half - radius);
    const float ox = std::fmax(qx, 0.0f), oy = std::fmax(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::fmin(std::fmax(qx, qy), 0.0f) - radius;
}

std::vector<uint32_t> BlockFacePixels(float brightness) {
    std::vector<uint32_t> pixels(static_cast<size_t>(FaceSize * FaceSize));
    const float n = static_cast<float>(FaceSize);
    const float half = n * 0.5f - 0.5f, radius = n * 0.14f, bevel = n * 0.13f;
    for (int y = 0; y < FaceSize; ++y) {
        for (int x = 0; x < FaceSize; ++x) {
            // Centred, y up (row 0 is the top of the face).
            const float px = static_cast<float>(x) + 0.5f - n * 0.5f,
                        py = n * 0.5f - (static_cast<float>(y) + 0.5f);
            const float d = RoundedSquareDistance(px, py, half, radius);
            const float cover = Mathf::Clamp01(0.5f - d / 1.5f);
            // Outward direction of the rim from the distance field's slope.
            const float e = 0.5f;
            float gx = RoundedSquareDistance(px + e, py, half, radius) -
                       RoundedSquareDistance(px - e, py, half, radius);
            float gy = RoundedSquareDistance(px, py + e, half, radius) -
                       RoundedSquareDistance(px, py - e, half, radius);
            const float gl = std::sqrt(gx * gx + gy * gy);
            if (gl > 0.0f) {
                gx /= gl;
                gy /= gl;
            }
            // The rim is lit from the upper left: bright there, in shadow at the lower right.
            const float rim = Mathf::Clamp01(1.0f + d / bevel);  // 1 at the edge, 0 inside the bevel
            const float lightOnRim = (-gx * 0.6f + gy * 0.8f);   // -1..1
            float shade = 0.84f + 0.06f * (py / half);           // the face: a little lighter at the top
            shade += rim * rim * lightOnRim * 0.22f;
            // A soft gloss across the upper part of the face.
            const float gloss = std::exp(-((px + n * 0.1f) * (px + n * 0.1f)) / (n * n * 0.09f) -
                                         ((py - n * 0.24f) * (py - n * 0.24f)) / (n * n * 0.012f));
            shade += gloss * 0.14f * (1.0f - rim);
            shade = Mathf::Clamp01(shade) * brightness;
            pixels[static_cast<size_t>(y * FaceSize + x)] = Argb(cover, shade, shade, shade);
        }
    }
    return pixels;
}

SpriteRenderer* AddBombMark(Transform* viewTransform) {
    GameObject* decal = GameObject::Create("BombMark", viewTransform);
    decal->transform()->SetLocalPosition(Vector3{0.0f, 0.0f, DecalZ});
    auto* sprite = decal->AddComponent<SpriteRenderer>();
    sprite->sprite = PuzzleBombMarkSprite();
    sprite->sortingOrder = 2;
    sprite->SetEnabled(false);
    return sprite;
}

// The pattern symbol, just in front of the face and below the bomb mark; hidden until the view shows it.
SpriteRenderer* AddSymbol(Transform* viewTransform) {
    GameObject* symbol = GameObject::Create("Symbol", viewTransform);
    symbol->transform()->SetLocalPosition(Vector3{0.0f, 0.0f, DecalZ + 0.005f});
    auto* sprite = symbol->AddComponent<SpriteRenderer>();
    sprite->sortingOrder = 1;
    sprite->SetEnabled(false);
    return sprite;
}

GameObject* AddBlock(const char* name, Transform* parent) {
    GameObject* view = GameObject::Create(name, parent);
    auto* block = view->AddComponent<MeshRenderer>();
    block->mesh = MeshShape::Cube;
    // Bevelled rims and a soft shine: the block reads as a solid, lit piece.
    block->bevel = BlockBevel;
    block->shine = BlockShine;
    return view;
}
}  // namespace

const Sprite* PuzzleBombMarkSprite() {
    static Sprite sprite;
    // Looked up every time: the texture registry may have been reset since the last call.
    Texture* texture = Textures::Find("PieceBombMark");
    // The art only shows in a picture: a run that never draws keeps no texels.
    const int texels = Application::drawing() ? MarkSize : 0;
    if (!texture)
        texture = Textures::Create("PieceBombMark", texels, texels,
                                   texels ? BombMarkPixels() : std::vector<uint32_t>());
    sprite.name = "PieceBombMark";
    sprite.texture = texture;
    sprite.size = Vector2{MarkWorldSize, MarkWorldSize};
    return &sprite;
}

Texture* PuzzleBlockFaceTexture(float brightness) {
    const std::string name = "BlockFace" + std::to_string(std::lround(brightness * 100.0f));
    // Looked up every time: the texture registry may have been reset since the last call.
    Texture* texture = Textures::Find(name);
    const int texels = Application::drawing() ? FaceSize : 0;
    if (!texture)
        texture = Textures::Create(name, texels, texels,
                                   texels ? BlockFacePixels(brightness) : std::vector<uint32_t>());
    return texture;
}

Prefab PuzzlePiecePrefab() {
    return Prefab{"PuzzlePiece", [](GameObject& root) {
                      auto* piece = root.AddComponent<PuzzlePiece>();
                      GameObject* viewObject = AddBlock("View", root.transform());
                      viewObject->AddComponent<MeshBurst>();
                      SpriteRenderer* symbol = AddSymbol(viewObject->transform());
                      SpriteRenderer* mark = AddBombMark(viewObject->transform());
                      auto* view = viewObject->AddComponent<PuzzlePieceView>();
                      view->SetDecalSprite(mark);
                      view->SetSymbolSprite(symbol);
                      piece->SetView(view);
                  }};
}

PuzzlePieceView* CreatePuzzlePieceMirrorView(Transform* parent) {
    SceneManager::BeginBatch();
    GameObject* viewObject = AddBlock("PuzzlePieceMirror", parent);
    SpriteRenderer* symbol = AddSymbol(viewObject->transform());
    SpriteRenderer* mark = AddBombMark(viewObject->transform());
    auto* view = viewObject->AddComponent<PuzzlePieceView>();
    view->SetDecalSprite(mark);
    view->SetSymbolSprite(symbol);
    SceneManager::EndBatch();
    viewObject->SetActive(false);
    return view;
}
