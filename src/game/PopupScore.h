#pragma once
// One score pop-up: "+points" placed where the points were scored, rising a little each drawn frame for
// half a second of game time and fading out over the second half of it, then handed back to its pool.
#include <cstdint>

#include "platform/math/Math.h"
#include "platform/objects/Component.h"

class Camera;
class RectTransform;
class Text;

class PopupScore : public Component {
public:
    static constexpr float LifeTime = 0.5f;
    static constexpr float RisePerFrame = 0.15f;
    static constexpr float FadeShare = 0.5f;  // the part of its life over which it fades out

    void Setup(int32_t point, const Camera* camera, Vector3 worldPos);
    Vector3 GetScreenPosition() const { return _pos; }
    const Text* GetText() const { return _text; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Place();
    float _time = 0.0f;
    Vector3 _pos{};
    Text* _text = nullptr;
    RectTransform* _rectTransform = nullptr;
};
