#include "pieces/PuzzlePieceView.h"

#include "pieces/PatternSymbol.h"
#include "pieces/PieceLook.h"
#include "platform/app/Application.h"
#include "platform/objects/GameObject.h"
#include "platform/render/MeshBurst.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/time/Time.h"
#include "rules/PuzzleConst.h"
#include "services/PlayerOptions.h"

namespace {
constexpr float DecalSpinSpeed = -100.0f;  // degrees per second; negative turns clockwise
// The symbol in the block's middle, or small in its upper-left corner beside a bomb's mark.
constexpr float SymbolSize = 0.56f;
constexpr float SymbolCornerSize = 0.36f;
constexpr float SymbolCornerOffset = 0.29f;

// Switches on the object and then each descendant, so a child that was switched off on its own
// comes back too.
void ActivateTree(GameObject* obj) {
    obj->SetActive(true);
    for (Transform* child : obj->transform()->children()) ActivateTree(child->gameObject());
}
}  // namespace

void PuzzlePieceView::Awake() { CacheComponents(); }

void PuzzlePieceView::CacheComponents() {
    _transform = transform();
    _renderer = GetComponent<MeshRenderer>();
    _material = _renderer ? _renderer->material() : nullptr;
    _spriteTransform = _decalSprite ? _decalSprite->transform() : nullptr;
    _meshBurst = GetComponent<MeshBurst>();
    _symbolTransform = _symbolSprite ? _symbolSprite->transform() : nullptr;
}

void PuzzlePieceView::SetSymbolSprite(SpriteRenderer* symbol) {
    _symbolSprite = symbol;
    _symbolTransform = symbol ? symbol->transform() : nullptr;
    // -1 matches no pattern index, so the next SetSymbolPattern looks the sprite up for the new
    // renderer.
    _symbolPattern = -1;
}

void PuzzlePieceView::SetSymbolPattern(int32_t pattern) {
    // A fading block comes through here at every alpha change; the lookup runs only when the
    // pattern differs.
    if (!_symbolSprite || pattern == _symbolPattern) return;
    _symbolPattern = pattern;
    _symbolSprite->sprite = PatternSymbol::ForPattern(pattern);
}

void PuzzlePieceView::PlaceSymbol(PieceAttribute attribute) {
    if (!_symbolTransform) return;
    const Vector3 at = _symbolTransform->localPosition();
    const bool bomb = attribute == PieceAttribute::Bomb;
    const float size = bomb ? SymbolCornerSize : SymbolSize;
    const float offset = bomb ? SymbolCornerOffset : 0.0f;
    // Position and size are written for both cases, so a reused block that was a bomb gets its
    // symbol back in the middle; z is kept because it sets the layering.
    _symbolTransform->SetLocalPosition(Vector3{-offset, offset, at.z});
    _symbolTransform->SetLocalScale(Vector3{size, size, 1.0f});
}

void PuzzlePieceView::SetDecalSprite(SpriteRenderer* decal) {
    _decalSprite = decal;
    _spriteTransform = decal ? decal->transform() : nullptr;
}

void PuzzlePieceView::Initialize(int32_t pattern, PieceAttribute attribute) {
    UpdateAttribute(attribute);
    // Must come before the symbol is enabled below: this call picks the symbol's sprite, and that
    // test reads it.
    UpdateMaterialAlpha(pattern, 1.0f);
    _exploded = false;
    if (_symbolSprite)
        _symbolSprite->SetEnabled(PlayerOptions::Instance().ColorSymbols() && _symbolSprite->sprite);
    // A burst takes the block out of the scene; bring it and everything under it back.
    ActivateTree(gameObject());
    if (_renderer) _renderer->SetEnabled(true);
}

void PuzzlePieceView::ManagedUpdate() {
    // Whether the symbol shows and how the bomb's decal turns only matter to a picture.
    if (!Application::drawing()) return;
    if (_symbolSprite) {
        const bool shown = PlayerOptions::Instance().ColorSymbols() && _symbolSprite->sprite;
        if (_symbolSprite->enabled() != shown) _symbolSprite->SetEnabled(shown);
    }
    if (!_decalSprite || !_decalSprite->enabled() || !_spriteTransform) return;
    // Game time, so every bomb turns in step and stands still while paused.
    _spriteTransform->SetRotation(Quaternion::Euler(0.0f, 0.0f, DecalSpinSpeed * Time::time()));
}

void PuzzlePieceView::UpdatePosition(Vector3 pos) { _transform->SetLocalPosition(pos); }

void PuzzlePieceView::UpdateAttribute(PieceAttribute attribute) {
    if (_decalSprite) _decalSprite->SetEnabled(attribute == PieceAttribute::Bomb);
    PlaceSymbol(attribute);
}

void PuzzlePieceView::UpdateMaterialColor(Color color) {
    if (_material) _material->color = color;
    if (_decalSprite) _decalSprite->color.a = color.a;
    if (_symbolSprite) _symbolSprite->color.a = color.a;
}

void PuzzlePieceView::UpdateMaterialAlpha(int32_t pattern, float alpha) {
    // An out-of-range pattern has no colour; keep the current one rather than read past the table.
    if (_material && pattern >= 0 && pattern < PuzzleConst::PatternMax) {
        Color c = PieceLook::PatternColors[pattern];
        c.a = alpha;
        _material->color = c;
    }
    if (_decalSprite) _decalSprite->color.a = alpha;
    SetSymbolPattern(pattern);
    if (_symbolSprite) _symbolSprite->color.a = alpha;
    _transform->SetLocalScale(Vector3{alpha, alpha, alpha});
}

void PuzzlePieceView::Explode(float timeout) {
    // The whole cube gives way to the fragments. Without a MeshBurst it simply vanishes; _exploded
    // stays set until Initialize.
    if (_renderer) _renderer->SetEnabled(false);
    if (_meshBurst) {
        _meshBurst->SetLifetime(timeout);
        _meshBurst->Burst();
    }
    _exploded = true;
}

Color PuzzlePieceView::GetMaterialColor() const { return _material ? _material->color : Color{}; }
