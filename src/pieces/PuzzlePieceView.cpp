#include "pieces/PuzzlePieceView.h"

#include "platform/objects/GameObject.h"
#include "platform/render/MeshBurst.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/time/Time.h"
#include "rules/PuzzleConst.h"

namespace {
constexpr float DecalSpinSpeed = -100.0f;  // degrees per second; negative turns clockwise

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
}

void PuzzlePieceView::SetDecalSprite(SpriteRenderer* decal) {
    _decalSprite = decal;
    _spriteTransform = decal ? decal->transform() : nullptr;
}

void PuzzlePieceView::Initialize(int32_t pattern, PieceAttribute attribute) {
    UpdateAttribute(attribute);
    UpdateMaterialAlpha(pattern, 1.0f);
    _exploded = false;
    // A burst takes the block out of the scene; bring it and everything under it back.
    ActivateTree(gameObject());
    if (_renderer) _renderer->SetEnabled(true);
}

void PuzzlePieceView::ManagedUpdate() {
    if (!_decalSprite || !_decalSprite->enabled() || !_spriteTransform) return;
    // Game time, so every bomb turns in step and stands still while paused.
    _spriteTransform->SetRotation(Quaternion::Euler(0.0f, 0.0f, DecalSpinSpeed * Time::time()));
}

void PuzzlePieceView::UpdatePosition(Vector3 pos) { _transform->SetLocalPosition(pos); }

void PuzzlePieceView::UpdateAttribute(PieceAttribute attribute) {
    if (_decalSprite) _decalSprite->SetEnabled(attribute == PieceAttribute::Bomb);
}

void PuzzlePieceView::UpdateMaterialColor(Color color) {
    if (_material) _material->color = color;
    if (_decalSprite) _decalSprite->color.a = color.a;
}

void PuzzlePieceView::UpdateMaterialAlpha(int32_t pattern, float alpha) {
    // An out-of-range pattern has no colour; keep the current one rather than read past the table.
    if (_material && pattern >= 0 && pattern < PuzzleConst::PatternMax) {
        Color c = PuzzleConst::PatternColors[pattern];
        c.a = alpha;
        _material->color = c;
    }
    if (_decalSprite) _decalSprite->color.a = alpha;
    _transform->SetLocalScale(Vector3{alpha, alpha, alpha});
}

void PuzzlePieceView::Explode(float timeout) {
    if (_renderer) _renderer->SetEnabled(false);
    if (_meshBurst) {
        _meshBurst->SetLifetime(timeout);
        _meshBurst->Burst();
    }
    _exploded = true;
}

Color PuzzlePieceView::GetMaterialColor() const { return _material ? _material->color : Color{}; }
