#pragma once
// Plays named clips on its object. A clip is a duration and a function of the time since the clip
// started (seconds, 0..duration) that poses the object. Play(name) poses the object at time 0 at once;
// from then on the clip advances after the frame's Update pass (in LateUpdate, scaled time unless told
// otherwise) and ends with the pose at its full duration, after which IsPlaying is false. Playing a clip
// replaces the one playing. An inactive object's player stands still.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Math.h"
#include "platform/objects/Component.h"
#include "platform/time/Tween.h"

class GameObject;

struct AnimationClip {
    std::string name;
    float duration = 0.0f;
    std::function<void(GameObject& target, float time)> apply;
};

// A simple pose for UI objects: displacement of the pivot (Transform localPosition x, y), uniform local
// scale and alpha (through a CanvasGroup on the object, added when missing).
struct UIPose {
    Vector2 offset{};
    float scale = 1.0f;
    float alpha = 1.0f;
};

class AnimationPlayer : public Component {
public:
    bool useUnscaledTime = false;

    void AddClip(AnimationClip clip);
    void AddClip(std::string name, float duration, std::function<void(GameObject&, float)> apply) {
        AddClip(AnimationClip{std::move(name), duration, std::move(apply)});
    }
    const AnimationClip* FindClip(std::string_view name) const;
    // False (and nothing changes) when there is no clip of that name.
    bool Play(std::string_view name);
    void Stop() { _current = -1; }
    bool IsPlaying() const { return _current >= 0; }
    bool IsPlaying(std::string_view name) const;
    float time() const { return _time; }

    // A clip from one pose to another with an ease. The move may take only part of the clip: it holds
    // `from` until `moveStart` and reaches `to` at `moveEnd` (negative: the clip's end), then holds it.
    static AnimationClip PoseClip(std::string name, float duration, UIPose from, UIPose to,
                                  Ease ease = Ease::OutQuad, float moveStart = 0.0f, float moveEnd = -1.0f);
    static void ApplyPose(GameObject& target, const UIPose& pose);

protected:
    void LateUpdate() override;

private:
    std::vector<AnimationClip> _clips;
    int _current = -1;
    float _time = 0.0f;
};
