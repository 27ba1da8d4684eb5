#include "effects/BombEffectTask.h"

#include "platform/objects/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/time/Tween.h"

void BombEffectTask::Awake() {
    _transform = transform();
    _spriteRenderer = GetComponent<SpriteRenderer>();
}

void BombEffectTask::Play(Mode mode, Vector3 position, float duration) {
    _transform->SetLocalPosition(position);
    _transform->SetLocalScale(Vector3{0.0f, 0.0f, 0.0f});
    if (_spriteRenderer) {
        _spriteRenderer->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
        if (mode == Mode::Bomber)
            _spriteRenderer->sprite = _spriteBomber;
        else if (mode == Mode::Impact)
            _spriteRenderer->sprite = _spriteImpact;
    }
    // Scaled time on purpose: the effect stands still while the game is paused. The tween belongs to this
    // effect, not to whichever component asked for it, so it never writes into a task that has gone with
    // its scene, and an effect is never left half-played because its caller went away.
    Tweens::To([] { return 0.0f; }, [this](float v) { UpdateAnimation(v); }, 1.0f, duration)
        ->SetEase(Ease::OutQuad)
        ->SetUpdate(false)
        ->SetLink(this)
        ->OnComplete([this] { Kill(); });
}

void BombEffectTask::UpdateAnimation(float ratio) {
    _transform->SetLocalScale(Vector3{ratio + 0.5f, ratio + 0.5f, 1.0f});
    if (_spriteRenderer) _spriteRenderer->color = Color{1.0f, 1.0f, 1.0f, 1.0f - ratio};
}
