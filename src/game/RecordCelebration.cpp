#include "game/RecordCelebration.h"

#include <cmath>

#include "pieces/PieceLook.h"
#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"
#include "platform/time/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIBuilder.h"
#include "rules/PuzzleConst.h"

void RecordCelebration::Awake() {
    _rect = GetComponent<RectTransform>();
    for (int i = 0; i < SparkCount; ++i) {
        Image* spark =
            UIBuilder::CreateImage(transform(), "Spark", {0.5f, 0.5f}, {0.0f, 0.0f}, {18.0f, 18.0f},
                                   PieceLook::PatternColors[i % PuzzleConst::PatternMax], 5.0f);
        spark->raycastTarget = false;
        spark->color.a = 0.0f;
        _sparks.push_back(spark);
    }
}

void RecordCelebration::OnEnable() {
    _time = 0.0f;
    _running = true;
    // Applied at once, so the mark does not show its old scale before the first Update.
    Apply();
}

void RecordCelebration::Update() {
    if (!_running) return;
    // Unscaled: the result view stands on its own clock.
    _time += Time::unscaledDeltaTime();
    if (_time >= Duration) {
        // Pinned to the end so the last Apply settles at full scale, with _running false hiding
        // the sparks.
        _time = Duration;
        _running = false;
    }
    Apply();
}

void RecordCelebration::Apply() {
    const float k = Mathf::Clamp01(_time / Duration);
    // The mark pops in over the first quarter, overshooting a little.
    const float pop = Easing::Evaluate(Ease::OutBack, Mathf::Clamp01(k * 4.0f));
    if (_rect) _rect->transform()->SetLocalScale({pop, pop, 1.0f});
    const float spread = Easing::Evaluate(Ease::OutQuad, k);
    for (size_t i = 0; i < _sparks.size(); ++i) {
        const float angle = static_cast<float>(i) * (2.0f * Mathf::PI / static_cast<float>(_sparks.size()));
        // Even sparks travel from 40 to 340, odd ones to 250, giving two rings.
        const float radius = 40.0f + 300.0f * spread * (i % 2 == 0 ? 1.0f : 0.7f);
        RectTransform* rt = _sparks[i]->GetComponent<RectTransform>();
        rt->anchoredPosition = {std::cos(angle) * radius, std::sin(angle) * radius * 0.55f};
        _sparks[i]->color.a = _running ? 1.0f - k : 0.0f;
    }
}
