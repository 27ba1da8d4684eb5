#pragma once
// The drawable block of a piece: a tinted cube, an optional spinning bomb mark and the burst into fragments.
// The board's single wrap-round mirror is a view of its own that the board drives directly.
#include <cstdint>

#include "platform/math/Math.h"
#include "platform/objects/Component.h"
#include "rules/PieceAttribute.h"

class Material;
class MeshBurst;
class MeshRenderer;
class SpriteRenderer;
class Transform;

class PuzzlePieceView : public Component {
public:
    // Template wiring: the bomb-mark decal drawn on the block. Wiring after creation works too.
    void SetDecalSprite(SpriteRenderer* decal);

    // A fresh, whole block of `pattern`, marked when it is a bomb.
    void Initialize(int32_t pattern, PieceAttribute attribute);
    // Spins the bomb mark; called once per frame by the owner.
    void ManagedUpdate();
    void UpdatePosition(Vector3 pos);
    void UpdateAttribute(PieceAttribute attribute);
    // Colour only; the block keeps its size. The decal keeps its own colour and takes the alpha.
    void UpdateMaterialColor(Color color);
    // Pattern colour at `alpha`, and the block scaled by `alpha` too, so a fading block also shrinks.
    void UpdateMaterialAlpha(int32_t pattern, float alpha);
    void Explode(float timeout);
    bool IsExploded() const { return _exploded; }

    // Read access for tests, the trace and the debug overlay.
    Color GetMaterialColor() const;
    SpriteRenderer* GetDecalSprite() const { return _decalSprite; }
    MeshRenderer* GetRenderer() const { return _renderer; }

protected:
    void Awake() override;

private:
    void CacheComponents();

    SpriteRenderer* _decalSprite = nullptr;
    bool _exploded = false;
    Transform* _transform = nullptr;
    MeshRenderer* _renderer = nullptr;
    Material* _material = nullptr;
    Transform* _spriteTransform = nullptr;
    MeshBurst* _meshBurst = nullptr;
};
