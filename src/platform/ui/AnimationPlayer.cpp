/*
 * Stores clips in a vector and tracks the playing one by index, with -1 for none. Play sets the
 * index and rewinds the clock, then LateUpdate advances the clock, calls the clip's pose function
 * and clears the index at the end. PoseClip builds such a function from two poses, which it blends
 * and hands to ApplyPose.
 */
#include "platform/ui/AnimationPlayer.h"

#include "platform/objects/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/CanvasGroup.h"

void AnimationPlayer::AddClip(AnimationClip clip) {
    for (auto& c : _clips)
        if (c.name == clip.name) {
            // Replacing in place keeps every index valid, so a clip that is playing carries on
            // from its current time with the new function.
            c = std::move(clip);
            return;
        }
    _clips.push_back(std::move(clip));
}

const AnimationClip* AnimationPlayer::FindClip(std::string_view name) const {
    for (auto& c : _clips)
        if (c.name == name) return &c;
    return nullptr;
}

bool AnimationPlayer::Play(std::string_view name) {
    for (size_t i = 0; i < _clips.size(); ++i)
        if (_clips[i].name == name) {
            _current = static_cast<int>(i);
            _time = 0.0f;
            if (_clips[i].apply) _clips[i].apply(*gameObject(), 0.0f);
            return true;
        }
    return false;
}

bool AnimationPlayer::IsPlaying(std::string_view name) const {
    return _current >= 0 && _clips[static_cast<size_t>(_current)].name == name;
}

void AnimationPlayer::LateUpdate() {
    if (_current < 0) return;
    _time += useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    int playing = _current;
    const AnimationClip& clip = _clips[static_cast<size_t>(playing)];
    bool done = _time >= clip.duration;
    // Clamping makes the last pose exact: with duration 0.5, a step from 0.49 to 0.51 poses at
    // 0.5.
    if (done) _time = clip.duration;
    if (clip.apply) clip.apply(*gameObject(), _time);
    // The pose function may have started another clip; only end the one that finished.
    if (done && _current == playing) _current = -1;
}

void AnimationPlayer::ApplyPose(GameObject& target, const UIPose& pose) {
    Transform* t = target.transform();
    Vector3 p = t->localPosition();
    t->SetLocalPosition({pose.offset.x, pose.offset.y, p.z});
    t->SetLocalScale({pose.scale, pose.scale, 1.0f});
    auto* g = target.GetComponent<CanvasGroup>();
    if (!g) g = target.AddComponent<CanvasGroup>();
    g->alpha = pose.alpha;
}

AnimationClip AnimationPlayer::PoseClip(std::string name, float duration, UIPose from, UIPose to, Ease ease,
                                        float moveStart, float moveEnd) {
    const float end = moveEnd < 0.0f ? duration : moveEnd;
    auto apply = [from, to, moveStart, end, ease](GameObject& target, float time) {
        // With a move from 0.2 to 0.6, time 0.3 gives 0.25 before easing. An empty or reversed
        // window would break the division, so it becomes a jump at its end.
        float k = end > moveStart
                      ? Easing::Evaluate(ease, Mathf::Clamp01((time - moveStart) / (end - moveStart)))
                      : (time >= end ? 1.0f : 0.0f);
        UIPose p;
        p.offset = {from.offset.x + (to.offset.x - from.offset.x) * k,
                    from.offset.y + (to.offset.y - from.offset.y) * k};
        p.scale = from.scale + (to.scale - from.scale) * k;
        // Back and Elastic eases can push k outside 0..1; offset and scale may overshoot, but
        // alpha may not.
        p.alpha = Mathf::Clamp01(from.alpha + (to.alpha - from.alpha) * k);
        ApplyPose(target, p);
    };
    return AnimationClip{std::move(name), duration, std::move(apply)};
}
