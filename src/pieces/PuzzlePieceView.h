#pragma once
// The drawable block of a piece: a tinted cube, an optional spinning bomb mark, the pattern's symbol while
// the player has colour symbols on (it fades with the block and leaves with it when it bursts; a bomb
// carries it small in a corner) and the burst into fragments.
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
    // Template wiring: the pattern symbol drawn on the block.
    void SetSymbolSprite(SpriteRenderer* symbol);

    // A fresh, whole block of `pattern`, marked when it is a bomb.
    void Initialize(int32_t pattern, PieceAttribute attribute);
    // Spins the bomb mark and shows or hides the symbol as the option says; called once per frame by the
    // owner.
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
    SpriteRenderer* GetSymbolSprite() const { return _symbolSprite; }
    MeshRenderer* GetRenderer() const { return _renderer; }

protected:
    void Awake() override;

private:
    void CacheComponents();
    void SetSymbolPattern(int32_t pattern);
    void PlaceSymbol(PieceAttribute attribute);

    SpriteRenderer* _decalSprite = nullptr;
    bool _exploded = false;
    Transform* _transform = nullptr;
    MeshRenderer* _renderer = nullptr;
    Material* _material = nullptr;
    Transform* _spriteTransform = nullptr;
    MeshBurst* _meshBurst = nullptr;
    SpriteRenderer* _symbolSprite = nullptr;
    Transform* _symbolTransform = nullptr;
    int32_t _symbolPattern = -1;
};
