#include "game/CubeAnimation.h"

#include <cmath>

#include "pieces/PieceLook.h"
#include "platform/app/Application.h"
#include "platform/math/Random.h"
#include "platform/objects/GameObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/time/Time.h"
#include "rules/PuzzleConst.h"

void CubeAnimation::Awake() {
    _transform = transform();
    _offsetPosition = _transform->localPosition();
    if (auto* renderer = GetComponent<MeshRenderer>())
        if (_pattern >= 0 && _pattern < PuzzleConst::PatternMax)
            renderer->material()->color = PieceLook::PatternColors[_pattern];
    // Out of step with the other cubes.
    _cycle = Random::Range(0.0f, 100.0f);
}

void CubeAnimation::Update() {
    // Bobbing and spinning only show in a picture: in a run that draws nothing the cube owns up to an
    // empty step, as the default does, and the frame loop stops calling it.
    if (!Application::drawing()) return Component::Update();
    _cycle += Time::deltaTime();
    _transform->SetLocalPosition(
        {_offsetPosition.x, _offsetPosition.y + std::sin(_cycle) * 0.5f, _offsetPosition.z});
    _transform->SetEulerAngles({-50.0f * _cycle, 0.0f, -50.0f * _cycle});
}
