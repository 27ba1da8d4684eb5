#pragma once
// A short celebration of a new best score, on the result view's new-record mark: each time the mark
// comes on, it pops in and a ring of sparks in the six piece colours bursts out of it and fades, over
// Duration seconds. The sparks are made once, when the component is created, as children of the mark.
#include <vector>

#include "platform/objects/Component.h"

class Image;
class RectTransform;

class RecordCelebration : public Component {
public:
    static constexpr float Duration = 1.1f;
    static constexpr int SparkCount = 18;

    bool IsRunning() const { return _running; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void Apply();
    std::vector<Image*> _sparks;
    RectTransform* _rect = nullptr;
    float _time = 0.0f;
    bool _running = false;
};
