#pragma once
// A sprite effect that grows from half to one and a half times its size while fading out (OutQuad):
// the flash where a piece starts to break (Impact) or the blast of a bomb (Bomber). It ends itself from the
// completion of its tween; a killed tween leaves it where it stopped, still active.
#include <cstdint>

#include "effects/EffectTask.h"
#include "platform/math/Math.h"

struct Sprite;
class SpriteRenderer;
class Transform;

class BombEffectTask final : public EffectTask {
public:
    enum class Mode : int32_t { Impact = 0, Bomber = 1 };

    // The two looks, set by the template.
    void SetSprites(const Sprite* impact, const Sprite* bomber) {
        _spriteImpact = impact;
        _spriteBomber = bomber;
    }

    // Places the sprite at `position` (the manager's local space), picks the sprite for `mode` and runs the
    // grow-and-fade over `duration` seconds of scaled time.
    void Play(Mode mode, Vector3 position, float duration);

protected:
    void Awake() override;

private:
    void UpdateAnimation(float ratio);

    const Sprite* _spriteImpact = nullptr;
    const Sprite* _spriteBomber = nullptr;
    Transform* _transform = nullptr;
    SpriteRenderer* _spriteRenderer = nullptr;
};
