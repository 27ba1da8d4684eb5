#include "game/PopupScore.h"

#include <string>

#include "effects/ObjectPool.h"
#include "platform/app/Application.h"
#include "platform/math/Camera.h"
#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

void PopupScore::Awake() {
    _text = GetComponent<Text>();
    _rectTransform = GetComponent<RectTransform>();
}

void PopupScore::Setup(int32_t point, const Camera* camera, Vector3 worldPos) {
    _time = LifeTime;
    if (_text) {
        _text->SetText("+" + std::to_string(point));
        _text->color.a = 1.0f;
    }
    // Where it stands only shows in a picture: no projection for a run that draws nothing.
    if (Application::drawing()) {
        const Vector3 screen = camera ? camera->WorldToScreenPoint(worldPos) : worldPos;
        _pos = Vector3{screen.x, screen.y, 0.0f};
    }
    Place();
}

void PopupScore::Update() {
    _time -= Time::deltaTime();
    // The rise is counted in drawn frames, the life in game time.
    _pos.y += RisePerFrame;
    Place();
    // Fades out over the second half of its life, as it rises.
    if (_text) _text->color.a = Mathf::Clamp01(_time / (LifeTime * FadeShare));
    if (_time <= 0.0f) ObjectPool::Return(gameObject());
}

void PopupScore::Place() {
    // Where it stands only shows in a picture.
    if (_rectTransform && Application::drawing()) _rectTransform->SetScreenPosition({_pos.x, _pos.y});
}
